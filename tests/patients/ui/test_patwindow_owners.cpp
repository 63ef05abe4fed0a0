// Every dialog and message opened from the patient window belongs to it and opens in front of it: a
// dialog owned by a window behind it would block it from behind (it stays on top). Driven by real
// clicks, with the program's own message boxes and file dialogs, each of which is closed as it shows.
#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidget>

#include "gui_keys.h"
#include "modal_watch.h"
#include "patients/core/exchange.h"
#include "patients/ui/loginform.h"
#include "patients/ui/objectviewers.h"
#include "patients/ui/patwindow_fixture.h"
#include "patients/ui/exportdataform.h"
#include "toolkit/filedialog.h"
#include "patients/ui/patient_exchange_wiring.h"
#include "patients/ui/searchpmsform.h"

using namespace galv;
using namespace galvtest;

namespace {
// The dialog's owner is shown (a hidden one puts the dialog anywhere) and is the window or in front of it.
bool ownedBy(const QWidget* dialog, const QWidget* window) {
    const QWidget* owner = dialog->parentWidget();
    if (!owner || !owner->isVisible()) return false;
    for (const QWidget* w = owner; w; w = w->parentWidget())
        if (w == window) return true;
    return false;
}

class PatOwnersTest : public PatWindowTest {
protected:
    void SetUp() override {
        PatWindowTest::SetUp();
        // The main window stand-in: shown, and the owner the exchange dialogs were made with.
        mainWindow = std::make_unique<QWidget>();
        mainWindow->resize(300, 200);
        mainWindow->show();
        exportForm = std::make_unique<TExportDataForm>(mainWindow.get());
        searchForm = std::make_unique<TSearchPMSForm>(mainWindow.get());
    }
    void TearDown() override {
        searchForm.reset();
        exportForm.reset();
        mainWindow.reset();
        PatWindowTest::TearDown();
    }
    std::unique_ptr<QWidget> mainWindow;
    std::unique_ptr<TExportDataForm> exportForm;
    std::unique_ptr<TSearchPMSForm> searchForm;
};
}  // namespace

TEST_F(PatOwnersTest, DialogsAndMessagesOpenOverThePatientWindow) {
    Shown();
    WirePatientExchange(*form, *exportForm, *searchForm);
    const QString enciphered = TPatExchange(form->PatData())
                                   .ExportPatients({form->SelectedPersonId()}, false, false, QStringLiteral("tajné"),
                                                   Path("vymena.pms"));
    ASSERT_FALSE(enciphered.isEmpty());
    // From here the program's message boxes and file dialogs; the fixture's chooser names the files to open.
    TPromptScope boxes(nullptr);

    struct Case {
        const char* name;
        std::function<void()> open;
        int dialogs;  // how many show, one after the other
        // Answers a dialog the row drives itself (true: answered); every other one is closed.
        std::function<bool(QWidget*)> answer = [](QWidget*) { return false; };
        QStringList messages = {};  // the texts of the message boxes, when the row names them
    };
    // The export for real: a second person ticked with the mouse, the file named by the file
    // dialog, the dialog's OK pressed once the watch has let go of it, so the result message shows next.
    const auto runExport = [](QWidget* m) {
        auto* dialog = qobject_cast<TExportDataForm*>(m);
        if (!dialog) return false;
        QTreeWidget* tree = dialog->PatientTree;
        QTreeWidgetItem* other = nullptr;
        for (int i = 0; i < tree->topLevelItemCount() && !other; ++i)
            if (tree->topLevelItem(i)->checkState(0) == Qt::Unchecked) other = tree->topLevelItem(i);
        if (!other) return false;
        // A click on the row's check box.
        QStyleOptionViewItem box;
        box.initFrom(tree);
        box.rect = tree->visualItemRect(other);
        box.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay |
                       QStyleOptionViewItem::HasDecoration;
        box.decorationSize = tree->iconSize().isValid() ? tree->iconSize() : QSize(16, 16);
        box.text = other->text(0);
        const QRect check = tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &box, tree);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, check.center());
        EXPECT_EQ(other->checkState(0), Qt::Checked);
        QTimer::singleShot(0, dialog, [dialog] { QTest::mouseClick(dialog->ExportButton, Qt::LeftButton); });
        return true;
    };
    const Case cases[] = {
        {"the object file chooser",
         [&] {
             ASSERT_TRUE(form->SwitchTab(galv::DiagnosisTab));
             QTest::mouseClick(form->Diagnoses().EditStateButton, Qt::LeftButton);
             QTest::mouseClick(form->Diagnoses().AddObjectButton, Qt::LeftButton);
             Press(form->Diagnoses().CancelStateButton);
         },
         1},
        {"a file dialog another window asks for while a case opens",
         [&] {
             // The main window saves its own case first when a stored case is opened.
             form->ObjectViewers().OpenCase = [&](const QString&) {
                 TFileDialogRequest r;
                 r.Save = true;
                 FileDialog().Choose(mainWindow.get(), r);
                 return false;
             };
             ASSERT_TRUE(form->SwitchTab(galv::PatientsTab));
             ClickPerson(QStringLiteral("D'Angelo"));
             ASSERT_TRUE(form->SwitchTab(galv::DiagnosisTab));
             TDiagnosisPage& d = form->Diagnoses();
             ClickRow(d.StatesGrid, 0);
             int caseRow = -1;
             for (int i = 0; i < int(d.StateObjectList().size()); ++i)
                 if (d.StateObjectList()[size_t(i)].FormatId == patformat::Case) caseRow = i;
             ASSERT_GE(caseRow, 0);
             const QRect item = d.ObjectTree->visualItemRect(d.ObjectTree->topLevelItem(caseRow));
             // A click, then the double click the window system reports for the second one.
             QTest::mouseClick(d.ObjectTree->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
             QMouseEvent twice(QEvent::MouseButtonDblClick, item.center(), d.ObjectTree->viewport()->mapToGlobal(item.center()),
                               Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(d.ObjectTree->viewport(), &twice);
         },
         1},
        {"the export dialog", [&] { ChooseTool(form->Exportdajovdosboru1); }, 1},
        {"an export and its result message",
         [&] {
             TScriptedFileDialog files;
             files.Answer(Path("vyber.pms"));
             SetFileDialog(&files);
             ChooseTool(form->Exportdajovdosboru1);
             SetFileDialog(nullptr);
             EXPECT_EQ(files.Requests().size(), 1u);
             EXPECT_TRUE(QFile::exists(Path("vyber.pms")));
         },
         2, runExport, {Msg(MsgId::ExcExportDone)}},
        {"the new database question",
         [&] {
             chooser.Answers = {Path("nova.db3")};
             ChooseTool(form->Uloidatabzuako1);
         },
         1},
        {"the import's password, its question and its message",
         [&] {
             chooser.Answers = {enciphered};
             ChooseTool(form->Importdajovzosboru1);
         },
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(form->SwitchTab(galv::PatientsTab));
        QStringList shown, strangers, texts;
        {
            const TModalWatch watch([&](QWidget* m) {
                shown << QString::fromLatin1(m->metaObject()->className());
                if (!ownedBy(m, form.get())) strangers << shown.last();
                if (c.answer(m)) return;
                if (auto* login = qobject_cast<TGalvLoginForm*>(m)) {
                    login->Heslo1Edit->setText(QStringLiteral("tajné"));
                    login->PrihlasitButton->click();
                } else if (auto* box = qobject_cast<QMessageBox*>(m)) {
                    texts << box->text();
                    box->done(QMessageBox::No);
                } else if (auto* dialog = qobject_cast<QDialog*>(m)) {
                    dialog->reject();
                }
            });
            c.open();
            Drain();
        }
        EXPECT_EQ(shown.size(), c.dialogs) << shown.join(' ').toStdString();
        EXPECT_TRUE(strangers.isEmpty()) << "not owned by the patient window: " << strangers.join(' ').toStdString();
        if (!c.messages.isEmpty()) {
            EXPECT_EQ(texts, c.messages);
        }
    }
    EXPECT_EQ(exportForm->parentWidget(), mainWindow.get()) << "the export dialog goes back to its owner";
}

// At the first entry the patient window is still hidden: its access password is asked over the main
// window, centred on it, wherever the main window stands; a file without a password yet asks for the
// first one in the taller new-password layout, centred as it is shown.
TEST_F(PatOwnersTest, TheFirstAccessPasswordIsAskedCentredOnTheMainWindow) {
    mainWindow->setGeometry(20, 40, 500, 320);  // away from the screen's middle
    Drain();
    struct Case {
        const char* what;
        bool hasPassword;
        TLoginLayout layout;
    };
    const Case cases[] = {
        {"a file with a password: the log-in layout", true, TLoginLayout::LogIn},
        {"a file without one: the new-password layout", false, TLoginLayout::NewPassword},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.hasPassword) {
            ASSERT_TRUE(QFile::remove(Path("patdata.db3")));
            ASSERT_TRUE(TPatData::CreateEmptyDatabase(Path("patdata.db3")));
        }
        form = std::make_unique<TPatManForm>(dir.path(), mainWindow.get());
        ASSERT_TRUE(form->AccessPending);
        QRect dialogAt;
        const QWidget* owner = nullptr;
        {
            const TModalWatch watch([&](QWidget* m) {
                auto* login = qobject_cast<TGalvLoginForm*>(m);
                if (!login) return;
                EXPECT_EQ(login->Layout(), c.layout);
                dialogAt = login->frameGeometry();
                owner = login->parentWidget();
                EXPECT_TRUE(ActivateWindowOf(login));
                ClickInto(login->Heslo1Edit);
                const QString password = c.hasPassword ? QString::fromLatin1(kDemoAccessPassword) : QStringLiteral("nove");
                TypeKeys(login->Heslo1Edit, password);
                if (!c.hasPassword) {
                    ClickInto(login->Heslo2Edit);
                    TypeKeys(login->Heslo2Edit, password);
                }
                QTest::mouseClick(login->PrihlasitButton, Qt::LeftButton);
            });
            EXPECT_TRUE(form->ShowFromMainWindow());
        }
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(owner, mainWindow.get());
        const QPoint off = dialogAt.center() - mainWindow->frameGeometry().center();
        EXPECT_LE(off.manhattanLength(), 4) << "dialog at " << dialogAt.x() << "," << dialogAt.y() << " "
                                            << dialogAt.width() << "x" << dialogAt.height();
        form.reset();  // before its owner goes
    }
}
