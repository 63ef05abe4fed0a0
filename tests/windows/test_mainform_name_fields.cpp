// Every kind of name field of the main window and the windows it shows, fed markup, emoji and
// characters outside code page 1250 as a user types or pastes them: the field shows what the program
// keeps, the windows show markup as typed, and the case file and galv.cfg hold the same characters.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QTest>
#include <QToolTip>
#include <functional>

#include "storage/base/codepage.h"
#include "windows/mainform_fixture.h"
#include "windows/user_text.h"
#include "workspace/windows/desktop_model.h"
#include "workspace/windows/desktop_panel.h"
#include "workspace/windows/familyform.h"
#include "workspace/windows/materiaform.h"

using namespace galv;
using namespace galvtest;

namespace {

// The values of one attribute in a case file, read from its bytes (code page 1250, XML entities).
QStringList CaseAttributes(const QByteArray& bytes, const QString& name) {
    const QString text = cp1250::toUnicode(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    QStringList values;
    const QRegularExpression re(name + QStringLiteral("=\"([^\"]*)\""));
    for (auto it = re.globalMatch(text); it.hasNext();) {
        QString v = it.next().captured(1);
        v.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        values << v;
    }
    return values;
}

// The in-place editor a view has open.
QLineEdit* OpenEditor(QAbstractItemView* view) {
    QLineEdit* editor = nullptr;
    WaitFor([&] {
        editor = view->viewport()->findChild<QLineEdit*>();
        return editor && editor->isVisible();
    });
    return editor;
}

// A box of a window that the command (if any) shows, clicked into and its text selected as a user would.
QWidget* Focused(QWidget* box, QAction* show = nullptr) {
    if (show) show->trigger();
    return ClickAndSelectAll(box);
}

// An in-place editor just opened has the focus; its text selected with the keyboard.
QLineEdit* SelectAllIn(QLineEdit* editor) {
    if (editor) KeyClick(editor, Qt::Key_A, Qt::ControlModifier);
    return editor;
}

struct TField {
    const char* name;
    // Opens the field and gives back the widget that takes the keys.
    std::function<QWidget*()> open;
    // What the field and the windows show of the input.
    std::function<QStringList()> shown;
    // An in-place editor shows its text in the windows once Enter commits it; a box shows it as typed
    // (Enter then runs its search, which may clean the text up).
    bool shownAfterEnter = false;
};

}  // namespace

TEST_F(MainFormTest, NameFieldsShowAndKeepWhatWasTyped) {
    WriteSettings("[Options]\r\nRunMaximized=False\r\nShowRemedyCount=False\r\n");
    auto form = MakeRealForm();
    ShowAndSettle(*form);
    ASSERT_TRUE(ActivateWindowOf(form.get()));
    TDesktops& d = form->Desktops();
    TDesktopTree* tree = form->DesktopPanel->Tree();
    QListWidget* bar = form->DesktopPanel->Bar();
    QLabel* caption = form->JvGradientCaption1;
    form->findChild<QAction*>("AddDesktopButton")->trigger();
    d.SelectDesktop(1);
    TDesktopNode* custom = nullptr;

    const std::vector<TField> fields = {
        {"desktop name (the bar's in-place editor)",
         [&] {
             form->DesktopPanel->RenameDesktopAction->trigger();
             return SelectAllIn(OpenEditor(bar));
         },
         [&] { return QStringList{d.Desktop(1)->Caption, bar->item(1)->text(), ShownText(caption)}; }, true},
        {"rubric name (the desktop tree's in-place editor)",
         [&]() -> QWidget* {
             if (!custom) {
                 form->findChild<QAction*>("AddCustomSymptomButton")->trigger();
                 custom = d.CurrentDesktop()->FocusedNode;
             } else {
                 form->findChild<QAction*>("RenameButton")->trigger();
             }
             return SelectAllIn(OpenEditor(tree));
         },
         [&] {
             return QStringList{cp1250::toUnicode(custom->Data.SymName),
                                form->DesktopPanel->Model()->IndexOf(custom).data().toString()};
         },
         true},
        {"search box", [&] { return Focused(form->KeywordEdit); },
         [&] { return QStringList{form->KeywordEdit->currentText()}; }},
        {"WordNet box", [&] { return Focused(form->WordNetEdit); }, [&] { return QStringList{form->WordNetEdit->text()}; }},
        {"families' remedy search box",
         [&] { return Focused(form->FamilyForm->SearchRemedyCombo, form->findChild<QAction*>("RemGroupsButton")); },
         [&] { return QStringList{form->FamilyForm->SearchRemedyCombo->currentText()}; }},
        {"synthetic materia medica's keyword box",
         [&] { return Focused(form->MateriaForm->KeywordEdit, form->findChild<QAction*>("MateriaMedica1")); },
         [&] { return QStringList{form->MateriaForm->KeywordEdit->currentText()}; }},
    };

    QStringList searched;
    for (const TField& field : fields) {
        for (const TNameInput& input : NameInputs()) {
            for (bool paste : {false, true}) {
                SCOPED_TRACE(std::string(field.name) + ": " + input.what + (paste ? ", pasted" : ", typed"));
                HideToolTip();
                QWidget* keys = field.open();
                ASSERT_TRUE(keys);
                if (paste)
                    Paste(keys, input.typed);
                else
                    Type(keys, input.typed);
                EXPECT_EQ(LeftOutNoteShown(), input.noted);
                if (!field.shownAfterEnter) {
                    for (const QString& s : field.shown()) EXPECT_EQ(s, input.kept);
                }
                KeyClick(keys, Qt::Key_Return);
                Drain();
                if (field.shownAfterEnter) {
                    for (const QString& s : field.shown()) EXPECT_EQ(s, input.kept);
                }
                if (keys == form->KeywordEdit) searched << form->KeywordEdit->currentText();
            }
        }
        if (form->FamilyForm->isVisible()) form->FamilyForm->close();
        if (form->MateriaForm->isVisible()) form->MateriaForm->close();
    }

    // The case file holds the desktop's name as the bar shows it, and the renamed rubric.
    const QString caseFile = Path(QStringLiteral("pripad.gvc"));
    d.SaveCaseFile(caseFile, nullptr, false);
    const QByteArray bytes = ReadFile(caseFile);
    EXPECT_EQ(CaseAttributes(bytes, QStringLiteral("DName")).value(1), NameInputs().back().kept);
    EXPECT_EQ(cp1250::toUnicode(custom->Data.SymName), NameInputs().back().kept);

    // galv.cfg keeps the searches as the box showed them after searching.
    ASSERT_TRUE(form->close());
    const QByteArray cfg = ReadFile(Path(QStringLiteral("galv.cfg")));
    const QString settings = cp1250::toUnicode(std::string_view(cfg.constData(), static_cast<size_t>(cfg.size())));
    QStringList latest;  // the history keeps each search once, the latest first
    for (auto it = searched.crbegin(); it != searched.crend(); ++it)
        if (!latest.contains(*it)) latest << *it;
    ASSERT_GE(latest.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(settings.contains(QStringLiteral("SearchHistory%1=%2\r\n").arg(i + 1).arg(latest[i])))
            << latest[i].toStdString() << "\n" << settings.toStdString();
}
