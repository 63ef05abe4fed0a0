// The rich-text toolbars: formatting of the selection or of new typing, the keys, following the
// selection, enabling, the font dialog, saving as RTF (asking before replacing) and finding.
#include <QAction>
#include <QFile>
#include <QFontComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QSpinBox>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>

#include "patients/richtext/rtfdocument.h"
#include "patients/ui/patwindow_fixture.h"
#include "patients/ui/richeditbar.h"

using namespace galv;
using namespace galvtest;

namespace {
// The editor is declared before the bar, so it is already built when the bar takes its address and
// is destroyed after the bar.
struct Bar {
    QTextEdit edit;
    TRichEditBar bar{&edit, TRichEditBar::TreatmentNames, nullptr};
    explicit Bar(const QString& text, bool editing = true) {
        edit.setPlainText(text);
        bar.SetEditMode(editing);
        edit.show();  // a window of its own, for the keyboard to reach
    }
    // Positions lie between characters: select(0, 3) covers the first three characters, and from
    // equal to to leaves a bare caret. The caret ends at to, with from as the anchor.
    void select(int from, int to) {
        QTextCursor c(edit.document());
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        edit.setTextCursor(c);
    }
    // A text cursor reports the format of the character before it, so reading the character at pos
    // needs position pos + 1. With "abc def", fontAt(4) puts the cursor at 5 and reads the "d".
    // The cursor is separate from the editor's own, so reading moves neither selection nor caret.
    QFont fontAt(int pos) const {
        QTextCursor c(edit.document());
        c.setPosition(pos + 1);
        return c.charFormat().font();
    }
};
}  // namespace

TEST(RichEditBar, BoldChangesTheSelectionOrOnlyWhatIsTypedNext) {
    App();
    {
        Bar b(QStringLiteral("abc def"));
        b.select(0, 3);
        b.bar.BoldButton->trigger();
        EXPECT_TRUE(b.fontAt(0).bold());
        EXPECT_TRUE(b.fontAt(2).bold());
        EXPECT_FALSE(b.fontAt(4).bold());
    }
    {
        Bar b(QStringLiteral("abc def"));
        // A bare caret between "d" and "e". With nothing selected, the button may only alter the
        // format kept for the next typing.
        b.select(5, 5);
        b.bar.BoldButton->trigger();
        EXPECT_TRUE(b.bar.BoldButton->isChecked());
        for (int i = 0; i < 7; ++i) EXPECT_FALSE(b.fontAt(i).bold()) << "no character changes: " << i;
        // textCursor() returns a copy, but it brings along the format set for new typing, so the
        // insertion behaves as a typed character would. The X goes in at position 5 and is
        // therefore the character that fontAt(5) reads.
        b.edit.textCursor().insertText(QStringLiteral("X"));
        EXPECT_TRUE(b.fontAt(5).bold()) << "new typing takes the attributes";
    }
}

TEST(RichEditBar, KeysToggleStylesOnlyWithCtrlAloneAndOnlyWhileEditing) {
    App();
    struct Case {
        const char* name;
        bool editing;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool bold, italic, underline;
    };
    // The last three columns are the styles expected after the key. The Shift and Alt rows hold
    // Ctrl+B as well, so a check for Ctrl being among the modifiers would fail them; the last row
    // sends a valid key outside edit mode.
    const Case cases[] = {
        {"Ctrl+B", true, Qt::Key_B, Qt::ControlModifier, true, false, false},
        {"Ctrl+T", true, Qt::Key_T, Qt::ControlModifier, false, true, false},
        {"Ctrl+U", true, Qt::Key_U, Qt::ControlModifier, false, false, true},
        {"Ctrl+Shift+B", true, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier, false, false, false},
        {"Ctrl+Alt+B", true, Qt::Key_B, Qt::ControlModifier | Qt::AltModifier, false, false, false},
        {"Ctrl+B browsing", false, Qt::Key_B, Qt::ControlModifier, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bar b(QStringLiteral("abc"), c.editing);
        // The click comes before the selection because clicking moves the caret and would drop
        // what was selected.
        ClickInto(&b.edit);
        b.select(0, 3);
        KeyClick(&b.edit, c.key, c.mods);
        EXPECT_EQ(b.fontAt(1).bold(), c.bold);
        EXPECT_EQ(b.fontAt(1).italic(), c.italic);
        EXPECT_EQ(b.fontAt(1).underline(), c.underline);
        // The button has to agree with the text, also where the key is refused and both stay
        // unchanged.
        EXPECT_EQ(b.bar.BoldButton->isChecked(), c.bold);
    }
}

TEST(RichEditBar, ItalicAddedToBoldKeepsBoldAndTheBarFollowsTheSelection) {
    App();
    Bar b(QStringLiteral("abc def"));
    b.select(0, 3);
    b.bar.BoldButton->trigger();
    // The selection is still 0 to 3, so italic meets text that is already bold and has to be
    // merged into its format, not replace it.
    b.bar.ItalicButton->trigger();
    EXPECT_TRUE(b.fontAt(1).bold());
    EXPECT_TRUE(b.fontAt(1).italic());
    // Alignment and bullets belong to the paragraph, not to characters. The whole text is one
    // paragraph, so both still show when the selection moves to the plain "e" below, while bold
    // and italic go off.
    b.bar.CenterAlign->trigger();
    b.bar.BulletsButton->trigger();
    b.select(5, 6);
    EXPECT_FALSE(b.bar.BoldButton->isChecked());
    EXPECT_FALSE(b.bar.ItalicButton->isChecked());
    EXPECT_TRUE(b.bar.CenterAlign->isChecked()) << "one paragraph";
    EXPECT_TRUE(b.bar.BulletsButton->isChecked());
    b.select(1, 2);
    EXPECT_TRUE(b.bar.BoldButton->isChecked());
    EXPECT_TRUE(b.bar.ItalicButton->isChecked());
    EXPECT_FALSE(b.bar.LeftAlign->isChecked());
    // A second trigger takes the paragraph out of its list again; a block outside lists has a null
    // textList().
    b.bar.BulletsButton->trigger();
    EXPECT_EQ(b.edit.document()->firstBlock().textList(), nullptr);
    // Setting the value applies the size to the selection, here the single character "b" between
    // positions 1 and 2.
    b.bar.FontSize->setValue(20);
    EXPECT_EQ(b.fontAt(1).pointSize(), 20);
    // The selection already is 1 to 2, so setting it again would change nothing. Going by the
    // caret position 4 makes it a real change, and the 20 read afterwards has to come from the
    // text.
    b.select(4, 4);
    b.select(1, 2);
    EXPECT_EQ(b.bar.FontSize->value(), 20) << "the size edit follows";
}

TEST(RichEditBar, FormattingIsEnabledOnlyWhileEditingAndSaveFindOnlyWithText) {
    App();
    struct Case {
        const char* text;
        bool editing;
    };
    // The four combinations keep the two conditions apart: formatting depends on edit mode
    // whatever the text, while saving, printing and finding depend on the text whatever the mode.
    for (const Case& c : {Case{"", false}, Case{"", true}, Case{"abc", false}, Case{"abc", true}}) {
        SCOPED_TRACE(std::string(c.text) + (c.editing ? " editing" : " browsing"));
        Bar b(QString::fromLatin1(c.text), c.editing);
        for (QAction* a : {b.bar.BoldButton, b.bar.UndoButton, b.bar.CutButton, b.bar.PasteButton, b.bar.FontButton,
                           b.bar.LeftAlign, b.bar.BulletsButton})
            EXPECT_EQ(a->isEnabled(), c.editing) << a->objectName().toStdString();
        EXPECT_EQ(b.bar.FontName->isEnabled(), c.editing);
        for (QAction* a : {b.bar.SaveButton, b.bar.PrintButton, b.bar.FindButton})
            EXPECT_EQ(a->isEnabled(), c.text[0] != 0) << a->objectName().toStdString();
    }
    // The text arrives after the constructor has set the edit mode, so only the change of the text
    // itself can switch the button on.
    Bar b(QString(), true);
    b.edit.setPlainText(QStringLiteral("x"));
    EXPECT_TRUE(b.bar.SaveButton->isEnabled()) << "every change of the text updates them";
}

TEST(RichEditBar, FontDialogIsPresetWithTheSelectionAndAppliesTheChoice) {
    App();
    TScriptedFileChooser chooser;
    SetPatFileChooser(&chooser);
    Bar b(QStringLiteral("abc"));
    b.select(0, 3);
    b.bar.BoldButton->trigger();
    QFont chosen(QStringLiteral("Serif"), 18);
    chosen.setItalic(true);
    // A single font is queued: the first dialog returns it, and the second has none left and
    // counts as cancelled.
    chooser.Fonts.push_back(chosen);
    // The click gives the editor the keyboard but drops the selection, which is why it is made
    // again before the key.
    ClickInto(&b.edit);
    b.select(0, 3);
    KeyClick(&b.edit, Qt::Key_F, Qt::ControlModifier);
    // The text was made bold above, so a bold font in the dialog shows that it was preset from the
    // selection and not from the editor's default.
    EXPECT_TRUE(chooser.FontShown.bold()) << "preset with the selection";
    EXPECT_TRUE(b.fontAt(1).italic());
    EXPECT_EQ(b.fontAt(1).pointSize(), 18);
    EXPECT_TRUE(b.bar.ItalicButton->isChecked()) << "the bar follows after the dialog";
    // Triggering actions and sending keys to the editor worked with the bar hidden; a mouse press
    // on its button needs the bar on screen.
    b.bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b.bar));
    PressOn(b.bar.FontButton);  // cancelled: nothing changes
    EXPECT_EQ(b.fontAt(1).pointSize(), 18);
    // One dialog from the key and one from the button. Without this count, a press that missed the
    // button would pass as a cancelled dialog.
    EXPECT_EQ(chooser.Shown, 2);
    SetPatFileChooser(nullptr);
}

namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class RichTextWindowTest : public PatWindowTest {};

}  // namespace

TEST_F(RichTextWindowTest, SavingAsRtfAsksBeforeReplacingAFile) {
    Shown();
    ClickPerson(QStringLiteral("Kováčová"));
    ASSERT_TRUE(form->SwitchTab(galv::DiagnosisTab));
    const QString target = Path("text.rtf");
    struct Case {
        const char* name;
        bool exists;
        TPromptAnswer answer;
        bool written;
    };
    // The answer in the first row is not used, since an answer is queued only when the file
    // exists.
    const Case cases[] = {
        {"new file", false, TPromptAnswer::Yes, true},
        {"existing, no", true, TPromptAnswer::No, false},
        {"existing, yes", true, TPromptAnswer::Yes, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before leaves its file behind, so the target is removed to start from a known
        // state.
        QFile::remove(target);
        // The block closes the file at its end, so "old" is on disk before the save looks at it.
        if (c.exists) {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("old");
        }
        prompt.Clear();
        if (c.exists) prompt.Answer(c.answer);
        chooser.Answers.push_back(target);
        form->Diagnoses().StandardToolBar->SaveButton->trigger();
        EXPECT_EQ(Messages().size(), c.exists ? 1 : 0);
        if (c.exists) { EXPECT_EQ(Messages().value(0), Msg(MsgId::PatAskOverwriteFile)); }
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // After a refusal the file must still hold "old", which does not begin with the RTF
        // header; that tells an untouched file from a replaced one.
        EXPECT_EQ(bytes.startsWith("{\\rtf"), c.written);
        if (c.written) {
            // The header alone would not show that the contents are right, so the file is loaded
            // back and its text compared with the panel's.
            QTextEdit read;
            LoadRtf(*read.document(), std::string_view(bytes.constData(), bytes.size()));
            EXPECT_EQ(read.toPlainText(), form->Diagnoses().StateRichEdit->toPlainText());
        }
    }
}

TEST_F(RichTextWindowTest, FormattingIsStoredAndReadBackInANewWindow) {
    Shown();
    ClickPerson(QStringLiteral("Čierny"));
    ASSERT_TRUE(form->SwitchTab(galv::DiagnosisTab));
    // Remembered so that the second window can be shown to have selected the same entry before its
    // formatting is judged.
    const int id = form->SelectedStateId();
    Press(form->Diagnoses().EditStateButton);
    form->Diagnoses().StateRichEdit->setPlainText(QStringLiteral("tučné a kurzíva"));
    QTextCursor c(form->Diagnoses().StateRichEdit->document());
    // Positions 0 to 5 cover "tučné". Further down, position 2 reads its "u", which must be bold,
    // and position 10 reads the "u" of "kurzíva", which must not be.
    c.setPosition(0);
    c.setPosition(5, QTextCursor::KeepAnchor);
    form->Diagnoses().StateRichEdit->setTextCursor(c);
    form->Diagnoses().StandardToolBar->BoldButton->trigger();
    form->Diagnoses().StandardToolBar->RightAlign->trigger();
    Press(form->Diagnoses().SaveStateButton);
    ASSERT_FALSE(form->Diagnoses().StateEditMode);
    // The first window is destroyed, so what the second one shows has to come from the stored data
    // and not from a live editor.
    form.reset();

    Shown();
    ClickPerson(QStringLiteral("Čierny"));
    ASSERT_TRUE(form->SwitchTab(galv::DiagnosisTab));
    ASSERT_EQ(form->SelectedStateId(), id);
    QTextCursor r(form->Diagnoses().StateRichEdit->document());
    r.setPosition(2);
    EXPECT_TRUE(r.charFormat().font().bold());
    r.setPosition(10);
    EXPECT_FALSE(r.charFormat().font().bold());
    EXPECT_TRUE(form->Diagnoses().StateRichEdit->document()->firstBlock().blockFormat().alignment() & Qt::AlignRight);
}

namespace {
// Selects the first occurrence of a word, as a drag over it does.
void SelectWord(QTextEdit* edit, const QString& word) {
    // A paragraph break is one character both in the plain text and in the document, so the index
    // found serves directly as a cursor position.
    const int at = int(edit->toPlainText().indexOf(word));
    // A failed ASSERT leaves only this helper; the calling test continues with the selection it
    // had.
    ASSERT_GE(at, 0) << word.toStdString();
    QTextCursor c(edit->document());
    c.setPosition(at);
    c.setPosition(at + int(word.size()), QTextCursor::KeepAnchor);
    edit->setTextCursor(c);
}

// Reads the format of the word's second character: "velky" starts at 9 in the text used below, the
// cursor goes to 11 and reports the "e" at 10. The word must occur in the text and have at least
// two letters.
QTextCharFormat FormatOf(QTextEdit* edit, const QString& word) {
    QTextCursor c(edit->document());
    c.setPosition(int(edit->toPlainText().indexOf(word)) + 2);
    return c.charFormat();
}
}  // namespace

// Text typed in a 9-point editor, sized, styled, coloured and bulleted with the toolbar, reads back in
// a new window as it was shown, in the diagnosis text and in the treatment notes alike.
TEST_F(RichTextWindowTest, SizesStylesColoursAndBulletsSurviveSavingAndReading) {
    const QString words = QStringLiteral("obycajny velky tucny kurziva podciarknuty cerveny");
    for (const int tab : {int(galv::DiagnosisTab), int(galv::TreatmentTab)}) {
        SCOPED_TRACE(tab);
        const bool diagnosis = tab == galv::DiagnosisTab;
        // Writing and reading back both open their window this way, so the two are compared under
        // the same 9-point font. The treatment tab is reached through the diagnosis tab, because
        // the row chosen there decides which treatment is shown. An ASSERT in here ends only the
        // lambda.
        const auto open = [&] {
            Make();
            form->setFont(QFont(form->font().family(), 9));
            form->AccessPending = false;
            form->show();
            Drain();
            ClickPerson(QStringLiteral("Čierny"));
            ASSERT_TRUE(form->SwitchTab(galv::DiagnosisTab));
            // The first diagnosis: it has a treatment.
            ClickRow(form->Diagnoses().StatesGrid, 0);
            if (!diagnosis) {
                ASSERT_TRUE(form->SwitchTab(galv::TreatmentTab));
            }
        };
        open();
        QTextEdit* edit = diagnosis ? form->Diagnoses().StateRichEdit : form->Treatments().TreatmentRichEdit;
        TRichEditBar* bar = diagnosis ? form->Diagnoses().StandardToolBar : form->Treatments().ToolBar1;
        Press(diagnosis ? form->Diagnoses().EditStateButton : form->Treatments().EditTreatment);
        ASSERT_EQ(edit->font().pointSize(), 9);
        // A text begun anew: no size or font of its own but the editor's.
        edit->clear();
        // clear() leaves the typing format as it was if the caret already stands at the start, so
        // the format is emptied explicitly.
        edit->setCurrentCharFormat(QTextCharFormat());
        ClickInto(edit);
        TypeKeys(edit, words);
        KeyClick(edit, Qt::Key_Return);
        TypeKeys(edit, QStringLiteral("odrazka"));
        // The caret is still in the second paragraph, so only "odrazka" gets the bullet. Selecting
        // a word first would move the bullet to the first paragraph.
        bar->BulletsButton->trigger();
        SelectWord(edit, QStringLiteral("velky"));
        bar->FontSize->setValue(14);
        SelectWord(edit, QStringLiteral("tucny"));
        bar->BoldButton->trigger();
        SelectWord(edit, QStringLiteral("kurziva"));
        bar->ItalicButton->trigger();
        SelectWord(edit, QStringLiteral("podciarknuty"));
        bar->UnderlineButton->trigger();
        SelectWord(edit, QStringLiteral("cerveny"));
        // Holds only a foreground, so merging it leaves the size and the other attributes of the
        // word alone.
        QTextCharFormat red;
        red.setForeground(QColor(Qt::red));
        edit->mergeCurrentCharFormat(red);
        // Which family the editor uses depends on the machine, so it is noted before saving
        // instead of being written into the test.
        const QString family = FormatOf(edit, QStringLiteral("obycajny")).font().family();
        Press(diagnosis ? form->Diagnoses().SaveStateButton : form->Treatments().SaveTreatmentButton);
        ASSERT_TRUE(Messages().isEmpty()) << Messages().join('|').toStdString();
        form.reset();

        open();
        // The earlier pointers went with the first window, so the editor is fetched anew from the
        // second.
        edit = diagnosis ? form->Diagnoses().StateRichEdit : form->Treatments().TreatmentRichEdit;
        // Only the beginning is compared, because the bulleted paragraph follows the words.
        ASSERT_TRUE(edit->toPlainText().startsWith(words)) << edit->toPlainText().toStdString();
        struct Word {
            const char* text;
            int points;
            bool bold, italic, underline, red;
        };
        const Word expected[] = {
            {"obycajny", 9, false, false, false, false}, {"velky", 14, false, false, false, false},
            {"tucny", 9, true, false, false, false},     {"kurziva", 9, false, true, false, false},
            {"podciarknuty", 9, false, false, true, false}, {"cerveny", 9, false, false, false, true},
        };
        for (const Word& w : expected) {
            SCOPED_TRACE(w.text);
            const QTextCharFormat f = FormatOf(edit, QString::fromUtf8(w.text));
            // A format that carries no size reports 0 here, so the 9-point words must come back
            // with an explicit size, not merely look right through the editor's font.
            EXPECT_EQ(qRound(f.fontPointSize()), w.points);
            EXPECT_EQ(f.font().bold(), w.bold);
            EXPECT_EQ(f.fontItalic(), w.italic);
            EXPECT_EQ(f.fontUnderline(), w.underline);
            // A format without a foreground gives black, so the words that were not coloured
            // compare as not red.
            EXPECT_EQ(f.foreground().color() == QColor(Qt::red), w.red);
        }
        EXPECT_EQ(FormatOf(edit, QStringLiteral("obycajny")).font().family(), family);
        EXPECT_EQ(edit->document()->firstBlock().textList(), nullptr);
        EXPECT_NE(edit->document()->firstBlock().next().textList(), nullptr) << "the bullet";
        form.reset();
    }
}

TEST_F(RichTextWindowTest, FindNextMovesPastEachHitAndWorksOnTheActiveTabsText) {
    Shown();
    ClickPerson(QStringLiteral("Kováčová"));
    ASSERT_TRUE(form->SwitchTab(galv::DiagnosisTab));
    Press(form->Diagnoses().EditStateButton);
    form->Diagnoses().StateRichEdit->setPlainText(QStringLiteral("xABCx abc"));
    ClickInto(form->Diagnoses().StateRichEdit);
    KeyClick(form->Diagnoses().StateRichEdit, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_TRUE(form->FindDialog1->isVisible()) << "F3 with any modifier";
    EXPECT_EQ(form->FindPosition, 0);
    form->FindDialog1->FindEdit->setText(QStringLiteral("abc"));
    struct Step {
        int start;  // -1: nothing more
        int position;
    };
    // Hits start at 1 ("ABC") and 6 ("abc"), and FindPosition ends one past the start, at 2 and
    // then 7, so the next search cannot find the same hit again. The third press finds nothing and
    // leaves it at 7.
    for (const Step& s : {Step{1, 2}, Step{6, 7}, Step{-1, 7}}) {
        Press(form->FindDialog1->FindNextButton);
        EXPECT_EQ(form->FindPosition, s.position);
        if (s.start >= 0) {
            EXPECT_EQ(form->Diagnoses().StateRichEdit->textCursor().selectionStart(), s.start);
            EXPECT_EQ(form->Diagnoses().StateRichEdit->textCursor().selectedText().toLower(), QStringLiteral("abc"));
        }
    }
    Press(form->Diagnoses().CancelStateButton);
    ASSERT_TRUE(form->SwitchTab(galv::HistoryTab));
    EXPECT_FALSE(form->FindDialog1->isVisible()) << "a change of tab closes the dialog";
    ClickRow(form->History().HistoryTree, 0);
    PressOn(form->History().FindHistoryText);
    // The capitals differ from the "Diagn" expected below, so the search ignores case here too and
    // selects the text as it is written in the history.
    form->FindDialog1->FindEdit->setText(QStringLiteral("DIAGN"));
    Press(form->FindDialog1->FindNextButton);
    EXPECT_EQ(form->History().HistoryRichEdit->textCursor().selectedText(), QStringLiteral("Diagn"));
}
