// The desktop inside the main window: remedy hints and note marks from the open repertory, the
// column headers running the rubric sort commands, the remedy-count switch, a case read with
// decoding errors or cut off, a weight typed wrong, and the caption over a long desktop name.
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include "ground/messages/messages.h"
#include "windows/mainform_fixture.h"
#include "workspace/repertory/index_aux.h"
#include "workspace/windows/desktop_model.h"
#include "workspace/windows/desktop_panel.h"
#include "toolkit/elidedlabel.h"
#include "toolkit/prompt.h"

using namespace galv;
using namespace galvtest;

namespace {

const QString kDecodeWarning =
    QStringLiteral("Pri dekódovaní formátu nastali chyby. Niektoré lieky môžu v rubrikách chýbať.");

// Counts the paint events a widget gets.
struct TPaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// The first rubrics of the open repertory that can go onto a desktop, with and without notes.
std::pair<int32_t, int32_t> RubricsWithAndWithoutNote(TMainForm& form) {
    const TWorkspace& ws = form.Workspace();
    int32_t with = -1, without = -1;
    for (int32_t id = 1; id < 5000 && (with < 0 || without < 0); ++id) {
        if (GetRemedyCount(ws.FGeneralInfo.RemedyCountImage, id) <= 0) continue;
        int32_t& slot = HasNotes(ws.FGeneralInfo.NotesImage, id) ? with : without;
        if (slot < 0) slot = id;
    }
    return {with, without};
}

QHeaderView* DesktopHeader(TMainForm& form) { return form.DesktopPanel->Tree()->header(); }

// The in-place editor a view has open.
QLineEdit* OpenEditor(QAbstractItemView* view) {
    QLineEdit* editor = nullptr;
    WaitFor([&] { return (editor = view->viewport()->findChild<QLineEdit*>()) && editor->isVisible(); });
    return editor;
}

// Answers the next message box with Return, from inside its own event loop, once it is up; its text
// goes to *shown.
void AnswerNextMessageBox(QString* shown) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, shown] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        *shown = box->text();
        ActivateWindowOf(box);  // as the window manager does with a window that comes up
        KeyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    timer->start(20);
}

void ClickHeader(TMainForm& form, int column) {
    QHeaderView* h = DesktopHeader(form);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(column) + 8, h->height() / 2));
}

}  // namespace

TEST_F(MainFormTest, DesktopRemediesHintTheirFullNameAndRubricsWithNotesAreMarked) {
    WriteSettings("[Options]\r\nRunMaximized=False\r\nShowRemedyCount=False\r\n");
    auto form = MakeRealForm();
    ShowAndSettle(*form);
    ASSERT_TRUE(form->Workspace().FRepInfo && form->Workspace().FRepInfo->NotesAvailable);
    const auto [with, without] = RubricsWithAndWithoutNote(*form);
    ASSERT_GT(with, 0);
    ASSERT_GT(without, 0);
    TDesktops& d = form->Desktops();
    TDesktopTreeModel* model = form->DesktopPanel->Model();
    struct Case {
        int32_t symId;
        bool marked;
    };
    for (const Case& c : {Case{with, true}, Case{without, false}}) {
        SCOPED_TRACE(c.symId);
        const std::string name = "Rubrika " + std::to_string(c.symId);
        ASSERT_EQ(d.AddRubricToDesktop(name, c.symId), TAddRubricResult::Added);
        const QModelIndex rubric = model->IndexOf(d.CurrentDesktop()->FocusedNode);
        EXPECT_EQ(rubric.data().toString(), QString::fromStdString(name) + (c.marked ? " *" : ""));
        EXPECT_FALSE(rubric.data(Qt::ToolTipRole).isValid()) << "rubrics have no hint";
        ASSERT_GT(model->rowCount(rubric), 0);
        for (int row = 0; row < model->rowCount(rubric); ++row) {
            const QModelIndex remedy = model->index(row, 0, rubric);
            const int32_t remId = TDesktopTreeModel::NodeOf(remedy)->Data.RemId;
            const QString full = form->Workspace().FRemedyNames.value(remId);
            ASSERT_FALSE(full.isEmpty());
            EXPECT_NE(full, remedy.data().toString()) << "the hint is the full name, not the abbreviation";
            EXPECT_EQ(remedy.data(Qt::ToolTipRole).toString(), full);
        }
    }
}

TEST_F(MainFormTest, DesktopHeaderClicksRunTheRubricSortCommands) {
    WriteSettings("[Options]\r\nRunMaximized=False\r\nDefaultRubricSortMethod=0\r\n");
    auto form = MakeRealForm();
    ShowAndSettle(*form);
    TDesktops& d = form->Desktops();
    ASSERT_EQ(d.AddRubricToDesktop("A rubrika", 934), TAddRubricResult::Added);
    ASSERT_EQ(d.AddRubricToDesktop("B rubrika", 936), TAddRubricResult::Added);
    d.CurrentDesktop()->Rubric(0)->Data.Weight = 5;  // B weighs more
    d.CurrentDesktop()->Rubric(1)->Data.Weight = 20;
    d.AddDesktop();
    d.SelectDesktop(1);
    ASSERT_EQ(d.AddRubricToDesktop("C rubrika", 934), TAddRubricResult::Added);
    ASSERT_EQ(d.AddRubricToDesktop("D rubrika", 936), TAddRubricResult::Added);
    d.CurrentDesktop()->Rubric(0)->Data.Weight = 5;
    d.CurrentDesktop()->Rubric(1)->Data.Weight = 20;
    d.SortDesktop(d.CurrentDesktop());
    auto names = [&](int desktop) {
        QStringList out;
        for (const auto& r : d.Desktop(desktop)->Rubrics) out << QString::fromStdString(r->Data.SymName);
        return out;
    };
    ASSERT_EQ(names(1), (QStringList{"C rubrika", "D rubrika"}));
    struct Click {
        int column;
        int mode;
        const char* down;
        QStringList basic, second;
    };
    const Click clicks[] = {
        {1, 1, "RSortWeightButton", {"B rubrika", "A rubrika"}, {"D rubrika", "C rubrika"}},
        {1, 1, "RSortWeightButton", {"B rubrika", "A rubrika"}, {"D rubrika", "C rubrika"}},
        {0, 0, "RSortNameButton", {"A rubrika", "B rubrika"}, {"C rubrika", "D rubrika"}},
    };
    for (const Click& c : clicks) {
        SCOPED_TRACE(c.column);
        ClickHeader(*form, c.column);
        Drain();
        EXPECT_EQ(form->Workspace().FGeneralInfo.RubricSortMode, c.mode);
        EXPECT_TRUE(form->findChild<QAction*>(c.down)->isChecked()) << c.down;
        EXPECT_EQ(names(0), c.basic) << "every desktop is sorted again";
        EXPECT_EQ(names(1), c.second);
        EXPECT_EQ(DesktopHeader(*form)->sectionViewportPosition(0), 0) << "a click sorts, it does not move columns";
    }
}

TEST_F(MainFormTest, TheRemedyCountSwitchRepaintsTheDesktop) {
    WriteSettings("[Options]\r\nRunMaximized=False\r\nShowRemedyCount=False\r\n");
    auto form = MakeRealForm();
    ShowAndSettle(*form);
    TDesktops& d = form->Desktops();
    ASSERT_EQ(d.AddRubricToDesktop("Rubrika", 934), TAddRubricResult::Added);
    const int remedies = d.CurrentDesktop()->Rubric(0)->ChildCount();
    Drain();
    TPaintCounter counter;
    QWidget* viewport = form->DesktopPanel->Tree()->viewport();
    viewport->installEventFilter(&counter);
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        counter.paints = 0;
        form->findChild<QAction*>("DisplayNumberOfRemediesMenuItem")->trigger();
        ASSERT_TRUE(WaitFor([&] { return counter.paints > 0; }, 1000)) << "the desktop is painted again";
        const QString text = form->DesktopPanel->Model()->index(0, 0).data().toString();
        EXPECT_EQ(text.contains(QStringLiteral("( %1 )").arg(remedies)), shown) << text.toStdString();
    }
    viewport->removeEventFilter(&counter);
}

TEST_F(MainFormTest, ACaseReadWithDecodingErrorsRaisesTheCompensationButton) {
    WriteSettings("[Options]\r\nRunMaximized=False\r\nCompensatedRepertory=True\r\n");
    auto form = MakeRealForm();
    ShowAndSettle(*form);
    TDesktops& d = form->Desktops();
    ASSERT_EQ(d.AddRubricToDesktop("Rubrika", 934), TAddRubricResult::Added);
    ASSERT_EQ(d.AddRubricToDesktop("Iná rubrika", 936), TAddRubricResult::Added);
    const QString whole = Path("whole.gvc");
    d.SaveCaseFile(whole, nullptr, false);
    const QByteArray bytes = ReadFile(whole);
    QByteArray unknown = bytes;
    unknown.replace(unknown.indexOf(" RSN=\"") + 6, 0, "Zz");
    const QByteArray cut = bytes.left(bytes.lastIndexOf("<R ") + 12);
    ASSERT_NE(cut, bytes);

    struct Case {
        const char* what;
        QByteArray bytes;
        bool warned;  // then the case is only part of the file: it takes no name and stays modified
    };
    const Case cases[] = {
        {"whole", bytes, false},
        {"unknown remedy", unknown, true},
        {"cut off", cut, true},
    };
    QAction* compensation = form->findChild<QAction*>("PowerSmallRemButton");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = Path(QStringLiteral("case-%1.gvc").arg(&c - cases));
        WriteFile(file, c.bytes);
        compensation->setChecked(true);
        form->Workspace().FCaseModified = false;
        prompt.Clear();
        d.Hooks.ChooseOpenFile = [&] { return file; };
        form->findChild<QAction*>("Otvori1")->trigger();
        Drain();
        ASSERT_EQ(prompt.History().size(), c.warned ? 1u : 0u);
        if (c.warned) { EXPECT_EQ(prompt.History()[0].text, kDecodeWarning); }
        EXPECT_EQ(compensation->isChecked(), !c.warned) << "raised after decoding errors";
        EXPECT_EQ(form->Workspace().FCaseFileName, c.warned ? QString() : file);
        EXPECT_EQ(form->Workspace().FCaseModified, c.warned);
        EXPECT_EQ(form->windowTitle(), c.warned ? QStringLiteral("Galvorine") : QStringLiteral("Galvorine - ") + file);
        if (!c.warned) continue;

        // The autosave of the partial case goes to temp.gvc, never over the file.
        QFile::remove(Path("temp.gvc"));
        form->SaveTimer->start(20);
        ASSERT_TRUE(WaitFor([&] { return QFile::exists(Path("temp.gvc")); }));
        form->SaveTimer->stop();
        EXPECT_EQ(ReadFile(file), c.bytes);
        EXPECT_TRUE(form->Workspace().FCaseModified);
        // Save asks where to.
        const QString chosen = Path("saved.gvc");
        int asked = 0;
        d.Hooks.ChooseSaveFile = [&] {
            ++asked;
            return chosen;
        };
        form->findChild<QAction*>("Uloi1")->trigger();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(form->Workspace().FCaseFileName, chosen);
        EXPECT_EQ(ReadFile(file), c.bytes);
    }
}

// A weight that is no number, typed with F6 and sent with Return: the message box says so and, once
// it is answered, the keys go to the desktop tree again (not to the WordNet box beside it) and the
// weight stays. The box is a real one, with its own event loop.
TEST_F(MainFormTest, AWeightThatIsNoNumberIsToldAndTheKeysStayOnTheDesktop) {
    WriteSettings("[Options]\r\nRunMaximized=False\r\n");
    auto form = MakeRealForm();
    ShowAndSettle(*form);
    ASSERT_TRUE(form->WordNetEdit->isVisible());
    TMessageBoxPrompt boxes;
    TPromptScope shownBoxes(&boxes);
    TDesktops& d = form->Desktops();
    ASSERT_EQ(d.AddRubricToDesktop("Rubrika", 934), TAddRubricResult::Added);
    TDesktopNode* rubric = d.CurrentDesktop()->Rubric(0);
    const int weight = rubric->Data.Weight;
    TDesktopTree* tree = form->DesktopPanel->Tree();
    Drain();

    ClickItem(tree, form->DesktopPanel->Model()->IndexOf(rubric));
    KeyClick(tree, Qt::Key_F6);
    QLineEdit* editor = OpenEditor(tree);
    ASSERT_TRUE(editor) << "F6 opened the weight";
    KeyClick(editor, Qt::Key_A, Qt::ControlModifier);
    TypeKeys(editor, QStringLiteral("x1"));
    QString shown;
    AnswerNextMessageBox(&shown);
    KeyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty() && !QApplication::activeModalWidget(); }));
    Drain();
    ActivateWindowOf(form.get());  // the window manager gives the window back its keys when the box goes
    EXPECT_EQ(shown, QString::fromUtf8("'x1' nie je platné celé číslo."));
    EXPECT_EQ(rubric->Data.Weight, weight);
    EXPECT_EQ(QApplication::focusWidget(), tree) << "the keys go to "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
    // The next keys reach the desktop: F6 opens the weight again.
    KeyClick(tree, Qt::Key_F6);
    editor = OpenEditor(tree);
    ASSERT_TRUE(editor);
    KeyClick(editor, Qt::Key_Escape);
    EXPECT_TRUE(form->WordNetEdit->text().isEmpty());
}

// A desktop given a very long name: the caption over the desktop cuts it short, with the whole name
// as its tooltip, and the window keeps its width (a caption as wide as the name pushed the window off
// the screen, and a shorter name did not bring it back). A shorter name shows whole.
TEST_F(MainFormTest, ALongDesktopNameIsCutShortInTheCaptionAndDoesNotWidenTheWindow) {
    WriteSettings("[Options]\r\nRunMaximized=False\r\n");
    auto form = MakeRealForm();
    form->resize(1000, 700);
    ShowAndSettle(*form);
    QLabel* caption = form->JvGradientCaption1;
    TDesktopTree* tree = form->DesktopPanel->Tree();
    form->findChild<QAction*>("AddDesktopButton")->trigger();
    form->Desktops().SelectDesktop(1);
    Drain();
    const int width = form->width();
    const int minimumWidth = form->minimumSizeHint().width();
    ASSERT_LE(minimumWidth, width);

    const QString word = QString::fromUtf8("Stratégia pre akútne štádium ");
    const QString longName = word.repeated(8).trimmed();  // 231 characters
    const QString shortName = QString::fromUtf8("Akútne");
    for (const QString& name : {longName, shortName}) {
        SCOPED_TRACE(name.size());
        ClickInto(tree);
        KeyClick(tree, Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
        QLineEdit* editor = OpenEditor(form->DesktopPanel->Bar());
        ASSERT_TRUE(editor) << "the desktop's name opened for editing";
        KeyClick(editor, Qt::Key_A, Qt::ControlModifier);
        TypeText(editor, name);
        KeyClick(editor, Qt::Key_Return);
        Drain();
        ASSERT_EQ(form->Desktops().Desktop(1)->Caption, name);
        EXPECT_EQ(caption->text(), name);
        EXPECT_EQ(form->width(), width);
        EXPECT_LE(form->minimumSizeHint().width(), minimumWidth);
        EXPECT_LE(caption->geometry().right(), form->rect().right()) << "the caption stays inside the window";
        auto* elided = dynamic_cast<TElidedLabel*>(caption);
        ASSERT_TRUE(elided) << "the caption draws only what fits";
        const QString shown = elided->ShownText();
        const bool cut = name == longName;
        if (cut) {
            EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            EXPECT_TRUE(name.startsWith(shown.chopped(1))) << shown.toStdString();
            EXPECT_LE(caption->fontMetrics().horizontalAdvance(shown), caption->contentsRect().width());
        } else {
            EXPECT_EQ(shown, name);
        }
        // Resting the mouse on the caption shows the whole name where it is cut short.
        QToolTip::hideText();
        ActivateWindowOf(caption);
        QTest::mouseMove(caption, caption->rect().center() + QPoint(0, 1));
        QTest::mouseMove(caption, caption->rect().center());
        EXPECT_EQ(WaitFor([] { return QToolTip::isVisible(); }, 1500), cut);
        if (cut) {
            EXPECT_EQ(QToolTip::text(), name);
        }
        QToolTip::hideText();
    }
}
