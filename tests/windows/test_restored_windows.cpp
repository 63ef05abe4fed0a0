// A window brought back from the taskbar is the window the user left: the work a window does when it
// comes up (centring on the main window, resetting choices, focusing its first field) is not done
// again on a restore.
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "gui_keys.h"
#include "patients/ui/searchpmsform.h"
#include "storage/db/sqlitedb.h"
#include "toolkit/prompt.h"
#include "windows/qt_testapp.h"
#include "workspace/windows/materiaform.h"
#include "workspace/windows/newstrucform.h"
#include "workspace/windows/symremform.h"

using namespace galv;
using namespace galvtest;

TEST(RestoredWindows, ARestoreKeepsWhatTheUserLeft) {
    App();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TScriptedPrompt prompt;
    const TPromptScope scope(&prompt);
    TDISQLite3Database editors((dir.path() + "/editors.db3").toStdString());
    editors.CreateDatabase();
    QWidget owner;  // the main window's stand-in
    owner.setGeometry(100, 80, 600, 400);
    owner.show();

    struct Case {
        const char* name;
        std::function<QWidget*()> make;
        // What the user changes while the window is up, and whether it is still so after the restore.
        std::function<void(QWidget*)> change;
        std::function<bool(QWidget*)> kept;
    };
    QPoint moved;
    const auto moveAway = [&moved](QWidget* w) {
        moved = w->pos() + QPoint(41, 23);
        w->move(moved);
    };
    const auto stayed = [&moved](QWidget* w) { return w->pos() == moved; };
    const Case cases[] = {
        {"rubric remedies", [&]() -> QWidget* { return new TSymRemForm(&owner); }, moveAway, stayed},
        {"synthetic materia medica", [&]() -> QWidget* { return new TMateriaForm(&owner); }, moveAway, stayed},
        {"new structure",
         [&]() -> QWidget* { return new TNewStrucForm(editors, dir.path(), &owner); },
         [](QWidget* w) {
             auto* f = static_cast<TNewStrucForm*>(w);
             ClickInto(f->StrucCombo);
             KeyClick(f->StrucCombo, Qt::Key_End);
             QTest::mouseClick(f->SortingManual, Qt::LeftButton, Qt::NoModifier, QPoint(6, f->SortingManual->height() / 2));
         },
         [](QWidget* w) {
             auto* f = static_cast<TNewStrucForm*>(w);
             return f->StrucCombo->currentIndex() == f->StrucCombo->count() - 1 && f->SortingManual->isChecked();
         }},
        {"patient search",
         [&]() -> QWidget* { return new TSearchPMSForm(&owner); },
         [](QWidget* w) {
             auto* f = static_cast<TSearchPMSForm*>(w);
             QTest::mouseClick(f->DiagnosisCheckBox, Qt::LeftButton, Qt::NoModifier, QPoint(6, f->DiagnosisCheckBox->height() / 2));
         },
         [](QWidget* w) { return w->focusWidget() == static_cast<TSearchPMSForm*>(w)->DiagnosisCheckBox; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> w(c.make());
        w->show();
        Drain();
        c.change(w.get());
        Drain();
        ASSERT_TRUE(c.kept(w.get())) << "the change took";
        w->showMinimized();
        Drain();
        w->showNormal();
        Drain();
        EXPECT_FALSE(w->isMinimized());
        EXPECT_TRUE(c.kept(w.get())) << "the restore undid it";
    }
}
