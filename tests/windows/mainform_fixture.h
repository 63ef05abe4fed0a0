#pragma once
// A demo program folder of its own, a scripted prompt and a recording shell for each main-window test,
// and a main window whose save and recovery commands are watched.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <memory>

#include "demo_folder.h"
#include "gui_keys.h"
#include "patients/core/patdata.h"
#include "storage/base/codepage.h"
#include "windows/qt_testapp.h"
#include "workspace/desktop/desktops.h"
#include "workspace/windows/mainform.h"
#include "workspace/windows/symremform.h"
#include "toolkit/prompt.h"
#include "toolkit/shell.h"

namespace galvtest {

// A case as the user sees it: each desktop's caption, then its rubrics with weight and remedy count.
inline QStringList CasePicture(const galv::TDesktops& d) {
    QStringList lines;
    for (int i = 0; i < d.Count(); ++i) {
        lines << d.Desktop(i)->Caption;
        for (const auto& r : d.Desktop(i)->Rubrics)
            lines << QStringLiteral("  %1 | %2 | %3")
                         .arg(galv::cp1250::toUnicode(r->Data.SymName))
                         .arg(r->Data.Weight)
                         .arg(r->ChildCount());
    }
    return lines;
}

class TWatchedMainForm : public galv::TMainForm {
public:
    using TMainForm::TMainForm;
    int saves = 0;
    bool saveClearsMark = false;  // the save went through (no dialog cancelled)
    int recoveries = 0;

protected:
    void Uloi1Click() override {
        ++saves;
        if (saveClearsMark) Workspace().FCaseModified = false;
    }
    void RecoverAutoSavedCase() override { ++recoveries; }
};

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        ASSERT_TRUE(dir.isValid());
        CopyDemoWithPacksTo(dir.path());
        // The patient manager opens the program folder's patient file at start.
        ASSERT_TRUE(galv::TPatData::CreateEmptyDatabase(Path("patdata.db3")));
        // Each test writes the settings and tips it needs.
        QFile::remove(Path("galv.cfg"));
        QFile::remove(Path("Help/tips.txt"));
        galv::SetShell(&shell);
    }
    void TearDown() override {
        galv::SetShell(nullptr);
        Drain();
    }

    QString Path(const QString& name) const { return dir.filePath(name); }
    // galv.cfg is code page 1250 on disk.
    void WriteSettings(const QString& text) {
        const std::string bytes = galv::cp1250::fromUnicode(text);
        WriteFile(Path("galv.cfg"), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    }
    std::unique_ptr<TWatchedMainForm> MakeForm() { return std::make_unique<TWatchedMainForm>(dir.path()); }
    // The window as the program makes it: saving and recovery do their real work.
    std::unique_ptr<galv::TMainForm> MakeRealForm() { return std::make_unique<galv::TMainForm>(dir.path()); }
    // Shows the window and lets the work it posted to itself run.
    void ShowAndSettle(galv::TMainForm& form) {
        form.show();
        Drain();
    }
    // The window as the program makes it, with the symptom-remedy window that the main block adds, shown
    // at a size that holds its panels; its repertory is open.
    std::unique_ptr<galv::TMainForm> ShowWithSymptomRemedies(galv::TSymRemForm*& symRem) {
        auto form = MakeRealForm();
        symRem = new galv::TSymRemForm(form.get());
        form->SetSymRemForm(symRem);
        form->resize(1200, 800);
        ShowAndSettle(*form);
        EXPECT_TRUE(form->Workspace().FRepInfo && form->Workspace().FRepInfo->Opened);
        return form;
    }

    QTemporaryDir dir;
    galv::TScriptedPrompt prompt;
    galv::TPromptScope promptScope{&prompt};
    galv::TRecordingShell shell;
};

}  // namespace galvtest
