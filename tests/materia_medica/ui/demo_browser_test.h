#pragma once
// The browser over the demo's packs (the folder pack registered) with scripted questions, as the
// window tests start it.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QTest>
#include <memory>

#include "ground/messages/prompt.h"
#include "materia_medica/demo/mmdemo.h"
#include "materia_medica/ui/mainmmform.h"
#include "gui_keys.h"
#include "viewer_test_app.h"

namespace viewer_test {

// Types text key by key into the widget that has the focus, which the test names.
inline void Type(QWidget* w, const QString& text) { galvtest::TypeKeys(w, text); }

class DemoBrowserTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    galv::TScriptedPrompt prompt;
    std::unique_ptr<galv::TPromptScope> scope;
    std::unique_ptr<galv::mm::TMainMMForm> form;

    void SetUp() override {
        App();
        scope = std::make_unique<galv::TPromptScope>(&prompt);
        galv::mm::AddDemoPacks(dir.path());
        galv::mm::RegisterDemoPacks(dir.path());
        Open();
    }
    // Creates the window; a second call is the next run of the browser.
    virtual void Open() { OpenWith({}); }
    void OpenWith(galv::mm::TMMBrowserHooks hooks) {
        form.reset();
        form = std::make_unique<galv::mm::TMainMMForm>(dir.path(), std::move(hooks));
        form->FormShow();
        form->show();
    }
    // A button of the browser's toolbar, by its name.
    QToolButton* Button(const char* name) const { return form->MMToolbar->findChild<QToolButton*>(QString::fromLatin1(name)); }
    static void Click(QToolButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    // Clicks into the query box and types text over its text, as the keyboard delivers it (the box holds
    // the focus for its edit).
    void TypeQuery(const QString& text) {
        QComboBox* box = form->SearchComboBox;
        galvtest::ClickInto(box);
        galvtest::KeyClick(box, Qt::Key_A, Qt::ControlModifier);
        galvtest::KeyClick(box, Qt::Key_Backspace);
        Type(box, text);
    }
    // Types the query and presses Enter in the box.
    void Search(const QString& text) {
        TypeQuery(text);
        galvtest::KeyClick(form->SearchComboBox, Qt::Key_Return);
    }
};

}  // namespace viewer_test
