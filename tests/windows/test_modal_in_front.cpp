// A modal window blocks every other window of the program, so it must stand in front of them all while
// it is shown, whoever its owner: the windows that stay on top (the families, the remedy list, the
// browser, the patient window, the synthetic materia medica) and the splash at start would otherwise
// cover a question that Enter answers unseen, or leave a program that looks frozen. Afterwards the
// windows that stay on top lie over the main window again. Which window lies on top is the window
// manager's to decide, so each row runs in a child process on an X server of its own (Xvfb) with
// openbox, presses the keys through the server and asks it how the frames are stacked.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTableWidget>
#include <QToolBar>
#include <QWindow>

#include "app/program.h"
#include "materia_medica/demo/mmdemo.h"
#include "materia_medica/ui/mainmmform.h"
#include "modal_watch.h"
#include "patients/ui/patmanform.h"
#include "toolkit/splashform.h"
#include "windows/mainform_fixture.h"
#include "windows/x_server.h"
#include "workspace/structures/demo_structures.h"
#include "workspace/windows/familyform.h"
#include "workspace/windows/materiaform.h"
#include "workspace/windows/remedyform.h"
#include "workspace/windows/repeditform.h"

using namespace galv;
using namespace galvtest;

namespace {

const char* const kChildDirVar = "GALV_MODAL_IN_FRONT_DIR";
const char* const kChildRowVar = "GALV_MODAL_IN_FRONT_ROW";
constexpr uint32_t kEscape = 0xff1b;

// The program's windows the window manager frames: no menu, tooltip or note.
std::vector<QWidget*> ProgramWindows() {
    std::vector<QWidget*> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip && XFramed(w)) windows.push_back(w);
    return windows;
}

QString Title(const QWidget* w) {
    if (!w) return QStringLiteral("none");
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), w->windowTitle());
}

QPoint CentreOf(const QWidget* w) { return w->mapToGlobal(w->rect().center()); }

// What went wrong in one row, each fault with the cell it belongs to.
struct TFaults {
    QStringList list;
    QString cell;
    void Add(const QString& fault) { list << cell + QStringLiteral(": ") + fault; }
};

// The modal window m, once the window manager has framed it, stands over every window of the program.
bool CheckInFront(QWidget* m, TFaults& faults) {
    if (!WaitFor([&] { return XFramed(m); }, 10000)) {
        faults.Add(Title(m) + QStringLiteral(" was never framed"));
        return false;
    }
    if (WaitFor([&] { return XTopmost(ProgramWindows()) == m; }, 3000)) return true;
    faults.Add(QStringLiteral("%1 stays under %2").arg(Title(m), Title(XTopmost(ProgramWindows()))));
    return false;
}

// Esc, as the user ends a message box, a question (its answer "Nie") or a dialog; a window that the
// key does not reach is ended so that the row goes on.
void Dismiss(QWidget* m, TFaults& faults) {
    WaitFor([&] { return QApplication::activeWindow() == m; });  // the keyboard comes back from a question
    XKeys({kEscape});
    if (WaitFor([&] { return !m->isVisible(); }, 3000)) return;
    faults.Add(Title(m) + QStringLiteral(" did not take Esc"));
    if (auto* d = qobject_cast<QDialog*>(m)) d->done(QDialog::Rejected);
    else m->close();
}

// A command of the main window's menu: a click on the menu's title, then on the item.
void MenuCommand(TMainForm& form, const char* item) {
    QAction* action = form.findChild<QAction*>(QString::fromLatin1(item));
    ASSERT_TRUE(action) << item;
    QMenu* menu = nullptr;
    for (QMenu* m : form.findChildren<QMenu*>())
        if (m->actions().contains(action)) menu = m;
    ASSERT_TRUE(menu);
    QMenuBar* bar = form.menuBar();
    const QPoint title = bar->mapToGlobal(bar->actionGeometry(menu->menuAction()).center());
    ASSERT_EQ(XTopLevelOf(&form), (XMovePointer(title), XWindowUnderPointer())) << "the menu's title is covered";
    // Right after a click elsewhere on the bar Qt may take the title's click for none; the user clicks again.
    const auto open = [&] { return menu->isVisible() && menu->windowHandle()->isExposed(); };
    for (int click = 0; click < 3 && !open(); ++click) {
        XClick(title);
        WaitFor(open, 2000);
    }
    ASSERT_TRUE(open()) << "the menu did not open";
    XClick(menu->mapToGlobal(menu->actionGeometry(action).center()));
}

// The structure editor (Ctrl+Alt+E, maximised and modal), the user's structure "Poradie vyšetrení"
// chosen and the red delete button: the question is asked, and Esc answers it "Nie". Where the editor
// is not seen, the user's clicks would reach the window over it; the row is chosen without them then.
void DeleteStructure(TRepEditForm* editor, bool seen, TFaults& faults) {
    QTableWidget* grid = editor->DimensionGrid;
    int row = 0;
    while (row < grid->rowCount() && grid->item(row, 0)->text() != QString::fromUtf8("Poradie vyšetrení")) ++row;
    ASSERT_LT(row, grid->rowCount());
    QWidget* deleteButton = editor->DimToolBar->widgetForAction(editor->DeleteButton);
    ASSERT_TRUE(deleteButton);
    int asked = 0;
    const TModalWatch watch([&](QWidget* m) {
        if (m == editor) return;  // it is the modal window in front until the question comes
        auto* box = qobject_cast<QMessageBox*>(m);
        if (!box) return CloseUnexpectedModal(m);
        ++asked;
        EXPECT_EQ(box->text(), QString::fromUtf8("Naozaj chcete odstrániť štruktúru \"Poradie vyšetrení\"?"));
        CheckInFront(box, faults);
        Dismiss(box, faults);
    });
    if (seen) {
        XClick(grid->viewport()->mapToGlobal(grid->visualItemRect(grid->item(row, 0)).center()));
        ASSERT_TRUE(WaitFor([&] { return grid->currentRow() == row; }));
        XClick(CentreOf(deleteButton));
    } else {
        grid->setCurrentCell(row, 0);
        editor->DeleteButton->trigger();
    }
    ASSERT_TRUE(WaitFor([&] { return asked == 1 && QApplication::activeModalWidget() == editor; }, 20000))
        << "the delete question did not come and go";
    EXPECT_EQ(grid->item(row, 0)->text(), QString::fromUtf8("Poradie vyšetrení")) << "\"Nie\" deleted it";
}

// A window that stays on top, the command that shows it.
struct TOnTop {
    const char* what;
    std::function<QWidget*(TMainForm&)> window;
    std::function<void()> press;
};

const TOnTop kOnTop[] = {
    {"the families (Ctrl+G)", [](TMainForm& f) -> QWidget* { return f.FamilyForm; }, [] { XKeys({kControl, 'g'}); }},
    {"the remedy list (Ctrl+L)", [](TMainForm& f) -> QWidget* { return f.RemedyForm; }, [] { XKeys({kControl, 'l'}); }},
    {"the browser (Ctrl+M)", [](TMainForm& f) -> QWidget* { return f.MainMMForm; }, [] { XKeys({kControl, 'm'}); }},
    {"the patient window (Ctrl+P)", [](TMainForm& f) -> QWidget* { return f.PatManForm; }, [] { XKeys({kControl, 'p'}); }},
    {"the synthetic materia medica (Ctrl+Alt+M)", [](TMainForm& f) -> QWidget* { return f.MateriaForm; },
     [] { XKeys({kControl, kAlt, 'm'}); }},
};

// A modal window the user opens from the main window: the command, and the class of the modal window
// it shows (the structure editor asks its question itself).
struct TModal {
    const char* what;
    std::function<void(TMainForm&)> open;
    const char* modalClass;
};

const TModal kModals[] = {
    {"the structure editor's delete question", [](TMainForm&) { XKeys({kControl, kAlt, 'e'}); },
     "galv::TRepEditForm"},
    {"the options (Nastavenia, Nastavenie...)", [](TMainForm& f) { MenuCommand(f, "Nastavenie1"); },
     "galv::TOptionsForm"},
    {"About (Pomoc, O aplikácii...)", [](TMainForm& f) { MenuCommand(f, "Oprogram1"); }, "galv::TAboutForm"},
    {"the main window's message box (Pomoc, Pomoc: no help page)", [](TMainForm& f) { MenuCommand(f, "Pomoc1"); },
     "QMessageBox"},
};

}  // namespace

// The flag that keeps a modal window in front is the native window's only, and while it is shown only:
// a window that stays on top of its own keeps it, menus, tooltips, the splash and windows that are not
// modal get none, and the native window is the same throughout (made anew, it would jump elsewhere).
TEST(ModalInFront, OnTopWhileModalOnlyAndAsBeforeAfterwards) {
    App();
    struct Case {
        const char* what;
        Qt::WindowFlags flags;
        Qt::WindowModality modality;
        bool onTopWhileShown;
        bool onTopAfterwards;
    };
    const Case cases[] = {
        {"an application-modal dialog", Qt::Dialog, Qt::ApplicationModal, true, false},
        {"a window-modal dialog (open())", Qt::Dialog, Qt::WindowModal, true, false},
        {"a modal window that is no dialog", Qt::Window, Qt::ApplicationModal, true, false},
        {"a modal dialog that stays on top of its own", Qt::Dialog | Qt::WindowStaysOnTopHint, Qt::ApplicationModal, true,
         true},
        {"a dialog that is not modal", Qt::Dialog, Qt::NonModal, false, false},
        {"a modal tooltip window", Qt::ToolTip, Qt::ApplicationModal, false, false},
        {"a modal splash", Qt::SplashScreen, Qt::ApplicationModal, false, false},
        {"a modal popup", Qt::Popup, Qt::ApplicationModal, false, false},
    };
    QWidget owner;
    owner.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget w(c.flags.testFlag(Qt::Dialog) ? &owner : nullptr, c.flags);
        w.setWindowModality(c.modality);
        w.resize(200, 100);
        w.winId();
        QWindow* native = w.windowHandle();
        const Qt::WindowFlags own = w.windowFlags();
        ASSERT_TRUE(native);
        // Shown twice: a dialog is shown again, and is as it was after each time.
        for (int time = 0; time < 2; ++time) {
            w.show();
            Drain();
            EXPECT_EQ(native->flags().testFlag(Qt::WindowStaysOnTopHint), c.onTopWhileShown);
            w.hide();
            Drain();
            EXPECT_EQ(native->flags().testFlag(Qt::WindowStaysOnTopHint), c.onTopAfterwards);
        }
        EXPECT_EQ(w.windowHandle(), native);
        EXPECT_EQ(w.windowFlags(), own) << "the widget's own flags changed";
        // Shown again without being modal, it does not stay on top.
        w.setWindowModality(Qt::NonModal);
        w.show();
        Drain();
        EXPECT_EQ(native->flags().testFlag(Qt::WindowStaysOnTopHint), c.onTopAfterwards);
        w.hide();
    }
}

TEST(ModalInFront, ChildOverAWindowThatStaysOnTop) {
    const QString dir = qEnvironmentVariable(kChildDirVar);
    if (dir.isEmpty()) GTEST_SKIP() << "runs only as the child of the modal windows' stacking test";
    const TOnTop& onTop = kOnTop[qEnvironmentVariableIntValue(kChildRowVar)];
    SCOPED_TRACE(onTop.what);
    App();
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_TRUE(WaitFor(XWindowManagerRunning, 10000)) << "openbox did not come up";
    // The program's own message boxes, not a scripted prompt: they are what must be seen.
    TMainForm form(dir);
    form.SetSymRemForm(new TSymRemForm(&form));
    form.PatManForm->AccessPending = false;
    form.show();
    ASSERT_TRUE(WaitFor([&] { return XFramed(&form); }, 10000)) << "no window manager framed the main window";

    XClickMainWindow(form, {});
    if (HasFatalFailure()) return;
    onTop.press();
    QWidget* w = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (w = onTop.window(form)) && XFramed(w); }, 10000)) << "no window came up";
    ASSERT_TRUE(WaitFor([&] { return XTopmost({&form, w}) == w; })) << "it does not stay over the main window";

    TFaults faults;
    for (const TModal& modal : kModals) {
        SCOPED_TRACE(modal.what);
        faults.cell = QStringLiteral("%1 under %2").arg(QString::fromUtf8(modal.what), QString::fromUtf8(onTop.what));
        XClickMainWindow(form, {w});
        if (HasFatalFailure()) return;
        QStringList shown;
        {
            const TModalWatch watch([&](QWidget* m) {
                shown << QString::fromLatin1(m->metaObject()->className());
                const bool seen = CheckInFront(m, faults);
                if (auto* editor = qobject_cast<TRepEditForm*>(m)) DeleteStructure(editor, seen, faults);
                Dismiss(m, faults);
            });
            modal.open(form);
            if (HasFatalFailure()) return;
            ASSERT_TRUE(WaitFor([&] { return shown.size() == 1 && !QApplication::activeModalWidget(); }, 30000))
                << "the modal window did not come and go";
        }
        EXPECT_EQ(shown.front(), QString::fromLatin1(modal.modalClass));
        if (!WaitFor([&] { return w->isVisible() && XTopmost({&form, w}) == w; }))
            faults.Add(QStringLiteral("afterwards %1 lies under the main window").arg(Title(w)));
    }
    EXPECT_TRUE(faults.list.isEmpty()) << faults.list.join('\n').toStdString();
}

// The start with a damaged category file: the error comes while the main window is being made, and
// the splash says "Čakajte prosím" meanwhile.
TEST(ModalInFront, ChildStartUpErrorOverTheSplash) {
    const QString dir = qEnvironmentVariable(kChildDirVar);
    if (dir.isEmpty()) GTEST_SKIP() << "runs only as the child of the modal windows' stacking test";
    App();
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_TRUE(WaitFor(XWindowManagerRunning, 10000)) << "openbox did not come up";
    TFaults faults;
    faults.cell = QStringLiteral("a start-up error under the splash");
    QStringList texts;
    bool splashSeen = false;
    {
        const TModalWatch watch([&](QWidget* m) {
            auto* box = qobject_cast<QMessageBox*>(m);
            if (!box) return CloseUnexpectedModal(m);
            texts << box->text();
            for (QWidget* top : QApplication::topLevelWidgets())
                if (qobject_cast<TSplashForm*>(top) && WaitFor([&] { return XFramed(top); }, 5000)) splashSeen = true;
            CheckInFront(box, faults);
            Dismiss(box, faults);
        });
        TProgram program(dir);
    }
    EXPECT_TRUE(splashSeen) << "the splash was not up when the error came";
    ASSERT_FALSE(texts.isEmpty()) << "no error at start";
    EXPECT_EQ(texts.front(), QString::fromUtf8("Súbor štatistík pre kategórie je poškodený."));
    EXPECT_TRUE(faults.list.isEmpty()) << faults.list.join('\n').toStdString();
}

TEST(ModalInFront, EveryModalWindowStandsInFrontOfTheWindowsOnTop) {
    App();
    struct Child {
        QString test;
        QTemporaryDir dir;
        TXChild process;
    };
    std::vector<std::unique_ptr<Child>> children;
    for (int row = 0; row <= int(std::size(kOnTop)); ++row) {
        auto c = std::make_unique<Child>();
        ASSERT_TRUE(c->dir.isValid());
        const QString d = c->dir.path();
        CopyDemoWithPacksTo(d);
        ASSERT_TRUE(TPatData::CreateEmptyDatabase(d + QStringLiteral("/patdata.db3")));
        WriteChildStartOptions(d);
        QStringList env{QString::fromLatin1(kChildDirVar) + QLatin1Char('=') + d};
        if (row < int(std::size(kOnTop))) {
            mm::AddDemoPacks(d);
            WriteDemoStructures(d);
            QFile::remove(d + QStringLiteral("/Help/index.html"));
            c->test = QStringLiteral("ModalInFront.ChildOverAWindowThatStaysOnTop");
            env << QString::fromLatin1(kChildRowVar) + QLatin1Char('=') + QString::number(row);
        } else {
            // A category file cut short, as a copy broken off leaves it.
            QFile idx(d + QStringLiteral("/Data/ht_remcats_1000.idx"));
            ASSERT_TRUE(idx.exists());
            ASSERT_TRUE(idx.resize(idx.size() - 8));
            c->test = QStringLiteral("ModalInFront.ChildStartUpErrorOverTheSplash");
        }
        c->process.Start(c->test, env);
        if (HasFatalFailure()) return;
        children.push_back(std::move(c));
    }
    for (auto& c : children) {
        SCOPED_TRACE(c->test.toStdString());
        EXPECT_TRUE(c->process.Passed(180000));
    }
}
