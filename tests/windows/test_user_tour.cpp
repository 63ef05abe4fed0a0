// A new user's first session, through the program's own windows and real message boxes: the start
// with the tip of the day, a search, rubrics made filters and merged, a family filter, a search list
// holding cross references, and a new case asked for, which asks to save and shows the save dialog.
// Every box and dialog on the way speaks Slovak. Under a window system (scripts/screenshots.sh runs
// it under Xvfb with a window manager) and with GALV_SCREENSHOT_DIR set, it leaves pictures of the
// whole screen at each step.
#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>

#include "patients/core/patdata.h"
#include "demo_folder.h"
#include "storage/base/codepage.h"
#include "workspace/core/workspace.h"
#include "workspace/repertory/searchdata.h"
#include "windows/qt_testapp.h"
#include "windows/user_text.h"
#include "workspace/desktop/desktops.h"
#include "workspace/windows/desktop_model.h"
#include "workspace/windows/desktop_panel.h"
#include "workspace/windows/familyform.h"
#include "toolkit/icons.h"
#include "workspace/windows/mainform.h"
#include "app/program.h"
#include "workspace/windows/remedyform.h"
#include "workspace/windows/search_panel.h"
#include "workspace/windows/termform.h"
#include "toolkit/tipform.h"
#include "toolkit/translations.h"

using namespace galv;
using namespace galvtest;

namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// The whole screen where there is one (window frames included), else the window itself.
void Shot(QWidget* w, const QString& name) {
    const QString dir = qEnvironmentVariable("GALV_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    QTest::qWait(400);  // let the window manager place and paint it
    QPixmap pm;
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        pm = QGuiApplication::primaryScreen()->grabWindow(0);
    if (pm.isNull()) pm = w->window()->grab();
    pm.save(dir + QLatin1Char('/') + name);
}

// Runs handle on the next modal window of type T once it is up, from inside its own event loop.
template <typename T>
void OnNextModal(std::function<void(T*)> handle) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, handle] {
        auto* w = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!w || !w->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        handle(w);
    });
    timer->start(20);
}

// Under a window system: the window stands over the main window, its middle near the main window's
// (the window manager may move it a little for its frame). The offscreen screen is smaller than the
// main window, so there the browse tests check the placement.
bool OnWindowSystem() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

void ExpectCentredOn(const QWidget* w, const QWidget& main) {
    if (!OnWindowSystem()) return;
    const QPoint off = w->frameGeometry().center() - main.frameGeometry().center();
    EXPECT_LE(off.manhattanLength(), 60) << w->objectName().toStdString() << " stands at " << w->frameGeometry().x()
                                         << "," << w->frameGeometry().y();
}

// The query in the search box, then a click into the box and Enter there.
void Search(TMainForm& form, const QString& query) {
    form.KeywordEdit->setEditText(query);
    galvtest::ClickInto(form.KeywordEdit);
    galvtest::KeyClick(form.KeywordEdit, Qt::Key_Return);
    Drain();
}

}  // namespace

TEST(UserTour, FirstSessionInSlovak) {
    App();
    InstallSlovakTranslations(*QCoreApplication::instance());
    TIcons::InstallApplicationIcon(*qApp);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CopyDemoWithPacksTo(dir.path());
    ASSERT_TRUE(galv::TPatData::CreateEmptyDatabase(dir.filePath("patdata.db3")));  // the patient manager opens it
    QFile::remove(dir.filePath("galv.cfg"));  // a new user: no settings yet

    TProgram program(dir.path());
    TMainForm& form = *program.MainForm();

    // The tip of the day comes up after the start.
    bool tipShown = false;
    OnNextModal<TTipForm>([&](TTipForm* tip) {
        tipShown = true;
        Shot(tip, "01-tip-of-the-day.png");
        tip->CloseButton->click();
    });
    form.show();
    ASSERT_TRUE(WaitFor([&] { return tipShown; }, 5000));
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        EXPECT_TRUE(WaitFor([&] { return form.isMaximized(); }, 3000)) << "maximised on its first showing";
    }
    Drain();
    Shot(&form, "02-main-window.png");

    // Rubrics of a search onto the desktop.
    Search(form, u("hlava"));
    QTreeView* list = form.ListSymptomTree;
    ASSERT_GE(list->model()->rowCount(), 5);
    list->selectionModel()->clear();
    for (int row = 0; row < 5; ++row)
        list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::mouseClick(form.AddToSympButton, Qt::LeftButton);
    Drain();
    TDesktops& d = form.Desktops();
    TDesktop& desk = *d.CurrentDesktop();
    ASSERT_EQ(desk.RubricCount(), 5);

    // Filters and a merge through the desktop's buttons, on rubrics picked in the tree.
    TDesktopTree* tree = form.DesktopPanel->Tree();
    std::vector<TDesktopNode*> rubrics;
    for (const auto& r : desk.Rubrics) rubrics.push_back(r.get());
    auto pick = [&](std::initializer_list<int> which) {
        tree->selectionModel()->clear();
        for (int i : which)
            tree->selectionModel()->select(tree->DesktopModel()->IndexOf(rubrics[static_cast<size_t>(i)]),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    pick({0});
    form.findChild<QAction*>("FilterButton")->trigger();
    pick({1});
    form.findChild<QAction*>("NegativeButton")->trigger();
    pick({2, 3});
    QString mergeTitle;
    OnNextModal<QMessageBox>([&](QMessageBox* box) {
        mergeTitle = box->windowTitle();
        box->button(QMessageBox::Yes)->click();
    });
    form.findChild<QAction*>("GroupButton")->trigger();
    Drain();
    EXPECT_EQ(mergeTitle, u("Potvrdenie"));
    EXPECT_EQ(desk.RubricCount(), 4);

    // A family filter from the families window.
    form.findChild<QAction*>("RemGroupsButton")->trigger();
    form.FamilyForm->FocusFirstFamily();
    form.FamilyForm->FamiliesTree->expandAll();  // the deeper names are not cut
    Shot(form.FamilyForm, "03-families-window.png");
    ExpectCentredOn(form.FamilyForm, form);
    QTest::mouseClick(form.FamilyForm->FilterButton, Qt::LeftButton);
    form.FamilyForm->close();
    Drain();
    // The window manager hands the keyboard back to the main window when the families window closes.
    ASSERT_TRUE(galvtest::ActivateWindowOf(&form));
    EXPECT_EQ(desk.RubricCount(), 5);
    tree->expand(tree->DesktopModel()->IndexOf(desk.Rubrics.back().get()));  // one rubric's remedies
    Drain();
    Shot(&form, "04-desktop-filters-and-merged.png");

    // A second desktop named with markup and an emoji: the emoji is left out as it is typed, with a
    // note; the name shows as typed in the bar and the caption.
    form.findChild<QAction*>("AddDesktopButton")->trigger();
    d.SelectDesktop(1);
    form.DesktopPanel->RenameDesktopAction->trigger();
    Drain();
    auto* nameEditor = form.DesktopPanel->Bar()->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(nameEditor);
    galvtest::KeyClick(nameEditor, Qt::Key_A, Qt::ControlModifier);
    Type(nameEditor, QString::fromUtf8("<b>Akútne</b> & 😀 chronické"));
    Shot(&form, "04b-desktop-name-typed.png");
    galvtest::KeyClick(nameEditor, Qt::Key_Return);
    Drain();
    EXPECT_EQ(d.Desktop(1)->Caption, QString::fromUtf8("<b>Akútne</b> &  chronické"));
    Shot(&form, "04c-desktop-name-as-typed.png");
    d.SelectDesktop(0);

    // A search listing cross-reference rubrics, one of them selected: the user searches the last
    // word of a rubric that refers to others.
    const TGeneralInfo& g = form.Workspace().FGeneralInfo;
    int32_t source = 1;
    while (source <= static_cast<int32_t>(g.XRefFlags.size()) && !g.IsXRefSource(source)) ++source;
    ASSERT_LE(source, static_cast<int32_t>(g.XRefFlags.size()));
    const QString sourceText = cp1250::toUnicode(form.Workspace().FSearchData->GetRubricText(source));
    Search(form, sourceText.split(QRegularExpression(QStringLiteral("[ ,;-]+")), Qt::SkipEmptyParts).last());
    TSearchListModel* model = form.SearchPanel->Model();
    int xref = -1;
    for (int row = 0; row < model->RubricCount() && xref < 0; ++row)
        if (model->ImageIndex(model->index(row, 0)) != 0) xref = row;
    ASSERT_GE(xref, 0) << "the demo repertory lists a cross reference";
    list->setCurrentIndex(model->index(xref, 0));
    list->scrollTo(model->index(xref, 0));
    Drain();
    Shot(&form, "05-search-list-cross-reference.png");

    // The tree of the repertory with its remedies, the remedy list and the WordNet terms.
    form.SearchPageControl->setCurrentWidget(form.RepSheet);
    if (!form.findChild<QAction*>("ShowHideRepRemButton")->isChecked())
        form.findChild<QAction*>("ShowHideRepRemButton")->trigger();
    Drain();
    form.RepTree->expand(form.RepTree->model()->index(0, 0));
    Drain();
    Shot(&form, "05b-tree-with-remedies.png");
    const int remediesColumn = form.RepTree->header()->sectionViewportPosition(1);
    if (OnWindowSystem()) {
        EXPECT_LT(remediesColumn + 100, form.RepTree->viewport()->width()) << "the remedies show beside the rubrics";
    }
    form.findChild<QAction*>("RemedyListButton")->trigger();
    Drain();
    Shot(form.RemedyForm, "05c-remedy-list.png");
    ExpectCentredOn(form.RemedyForm, form);
    form.RemedyForm->close();
    galvtest::ClickAndSelectAll(form.WordNetEdit);
    galvtest::TypeKeys(form.WordNetEdit, QStringLiteral("heart"));
    galvtest::KeyClick(form.WordNetEdit, Qt::Key_Return);
    ASSERT_TRUE(form.TermForm);
    Drain();
    Shot(form.TermForm, "05d-wordnet-terms.png");
    ExpectCentredOn(form.TermForm, form);
    form.TermForm->close();
    form.SearchPageControl->setCurrentWidget(form.SearchSheet);

    // A new case: the changed one is offered for saving, then the save dialog.
    QString questionTitle, questionText, acceptText;
    OnNextModal<QMessageBox>([&](QMessageBox* box) {
        questionTitle = box->windowTitle();
        questionText = box->text();
        OnNextModal<QFileDialog>([&](QFileDialog* dialog) {
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            if (buttons && buttons->button(QDialogButtonBox::Save)) acceptText = buttons->button(QDialogButtonBox::Save)->text();
            Shot(dialog, "07-save-dialog.png");
            // The user types the name and presses the save button.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (name) name->setText(QStringLiteral("pripad.gvc"));
            if (buttons && buttons->button(QDialogButtonBox::Save)) buttons->button(QDialogButtonBox::Save)->click();
        });
        Shot(box, "06-save-question.png");
        box->button(QMessageBox::Yes)->click();
    });
    form.findChild<QAction*>("Nov1")->trigger();
    Drain();
    EXPECT_EQ(questionTitle, u("Potvrdenie"));
    EXPECT_EQ(questionText, u("Aktuálny prípad bol upravovaný. Uložiť zmeny?"));
    EXPECT_EQ(acceptText, u("&Uložiť"));
    EXPECT_TRUE(QFile::exists(dir.filePath("pripad.gvc")));
    EXPECT_EQ(d.CurrentDesktop()->RubricCount(), 0) << "the new case";
    Shot(&form, "08-new-case.png");
    form.Workspace().FCaseModified = false;
    form.close();
}
