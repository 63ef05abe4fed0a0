// The window layer's two pieces for text from users and files: fields whose value is kept in code
// page 1250 leave out, as they are typed or pasted, what it cannot hold (with a note beside the
// field), and labels, tooltips and message boxes show such text as it stands.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include "storage/base/codepage.h"
#include "storage/gui/cp1250input.h"
#include "storage/gui/plaintext.h"
#include "modal_watch.h"
#include "windows/qt_testapp.h"
#include "windows/user_text.h"
#include "toolkit/prompt.h"

using namespace galv;
using namespace galvtest;

namespace {

struct Window {
    QWidget w;
    QVBoxLayout* layout = new QVBoxLayout(&w);
    template <typename T>
    T* Add(T* field) {
        layout->addWidget(field);
        return field;
    }
    // Shown and made active, as the window manager does with a window the program shows.
    void Show() {
        w.show();
        ActivateWindowOf(&w);
        Drain();
    }
};

}  // namespace

TEST(UserText, FieldsKeepOnlyWhatCodePage1250Holds) {
    App();
    for (const TNameInput& c : NameInputs()) {
        for (bool paste : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (paste ? ", pasted" : ", typed"));
            Window win;
            auto* line = win.Add(new QLineEdit);
            auto* combo = win.Add(new QComboBox);
            combo->setEditable(true);
            auto* memo = win.Add(new QPlainTextEdit);
            AcceptCp1250Only(line);
            AcceptCp1250Only(combo);
            AcceptCp1250Only(memo);
            win.Show();
            QWidget* targets[] = {line, combo, memo};
            for (QWidget* target : targets) {
                HideToolTip();
                ClickInto(target);
                if (paste)
                    Paste(target, c.typed);
                else
                    Type(target, c.typed);
                Drain();
                EXPECT_EQ(LeftOutNoteShown(), c.noted) << target->metaObject()->className();
            }
            EXPECT_EQ(line->text(), c.kept);
            EXPECT_EQ(line->cursorPosition(), c.kept.size()) << "the cursor stays after what was typed";
            EXPECT_EQ(combo->currentText(), c.kept);
            EXPECT_EQ(memo->toPlainText(), c.kept);
            // What the program keeps is what the field shows: nothing becomes '?' on the way.
            EXPECT_EQ(cp1250::toUnicode(cp1250::fromUnicode(line->text())), c.kept);
        }
    }
}

// The note covers no other input, wherever the field stands among them, and the next click lands where
// it was aimed.
TEST(UserText, TheLeftOutNoteCoversNoOtherInputAndTakesNoClick) {
    App();
    QWidget w;
    auto* grid = new QGridLayout(&w);
    // Fields left and right, above and below, a button beside the last one, and a memo.
    QLineEdit* fields[4];
    for (int i = 0; i < 4; ++i) {
        fields[i] = new QLineEdit;
        grid->addWidget(fields[i], i / 2, i % 2);
        AcceptCp1250Only(fields[i]);
    }
    grid->addWidget(new QPushButton(QStringLiteral("OK")), 1, 2);
    auto* memo = new QPlainTextEdit;
    AcceptCp1250Only(memo);
    grid->addWidget(memo, 2, 0, 1, 3);
    w.resize(300, 240);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    w.move(screen.center() - QPoint(150, 120));
    w.show();
    ASSERT_TRUE(ActivateWindowOf(&w));
    for (QWidget* typed : std::initializer_list<QWidget*>{fields[0], fields[1], fields[2], fields[3], memo}) {
        SCOPED_TRACE(typed == memo ? "memo" : "field");
        HideToolTip();
        ClickAtCentreOf(typed);
        ASSERT_EQ(QApplication::focusWidget(), typed);
        TypeText(typed, QString::fromUtf8("😀"));
        Drain();
        const QLabel* note = LeftOutNote();
        ASSERT_TRUE(note && LeftOutNoteShown());
        EXPECT_EQ(InputsUnderLeftOutNote(typed), QStringList());
        // Every other field is there to be clicked while the note shows.
        for (QLineEdit* f : fields) {
            if (f == typed) continue;
            EXPECT_EQ(QApplication::widgetAt(f->mapToGlobal(f->rect().center())), f);
        }
    }
    // A click on the next field goes to it, and so does the typing after it.
    HideToolTip();
    ClickAtCentreOf(fields[0]);
    TypeText(fields[0], QString::fromUtf8("😀"));
    ASSERT_TRUE(LeftOutNoteShown());
    EXPECT_EQ(ClickAtCentreOf(fields[2]), fields[2]);
    TypeKeys(fields[2], QStringLiteral("pozn"));
    EXPECT_EQ(fields[2]->text(), QStringLiteral("pozn"));
    EXPECT_FALSE(fields[0]->text().contains(QStringLiteral("pozn")));
}

TEST(UserText, TypingInTheMiddlePastingLinesAndAFieldsOwnValidator) {
    App();
    Window win;
    auto* line = win.Add(new QLineEdit);
    auto* memo = win.Add(new QPlainTextEdit);
    AcceptCp1250Only(line);
    AcceptCp1250Only(memo);
    win.Show();
    ClickInto(line);
    TypeKeys(line, QStringLiteral("ab"));
    KeyClick(line, Qt::Key_Left);
    Type(line, QString::fromUtf8("😀X"));
    EXPECT_EQ(line->text(), QStringLiteral("aXb"));
    EXPECT_EQ(line->cursorPosition(), 2);

    ClickInto(memo);
    Paste(memo, QString::fromUtf8("prvý 😀\ndruhý\triadok\n\ntretí ☺"));
    EXPECT_EQ(memo->toPlainText(), QString::fromUtf8("prvý \ndruhý\triadok\n\ntretí "));
    EXPECT_EQ(memo->document()->blockCount(), 4) << "line breaks are no characters to leave out";
    memo->undo();
    EXPECT_FALSE(memo->toPlainText().contains(QString::fromUtf8("😀"))) << "undo never brings back what was left out";

    // A number field keeps its own check.
    auto* number = win.Add(new QLineEdit);
    number->setValidator(new QIntValidator(0, 99, number));
    AcceptCp1250Only(number);
    Drain();  // the field added to the shown window shows
    ClickInto(number);
    Type(number, QString::fromUtf8("1😀2"));
    EXPECT_EQ(number->text(), QStringLiteral("12"));
    TypeKeys(number, QStringLiteral("3x"));
    EXPECT_EQ(number->text(), QStringLiteral("12")) << "123 and x are no numbers of the field";
}

TEST(UserText, EditorsOfAViewAreFilteredAsTheyOpen) {
    App();
    Window win;
    auto* list = win.Add(new QListWidget);
    auto* item = new QListWidgetItem(QStringLiteral("Plocha"), list);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    AcceptCp1250OnlyInEditors(list);
    win.Show();
    list->editItem(item);
    auto* editor = list->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    KeyClick(editor, Qt::Key_A, Qt::ControlModifier);
    Type(editor, QString::fromUtf8("Mama 👩"));
    KeyClick(editor, Qt::Key_Return);
    Drain();
    EXPECT_EQ(item->text(), QStringLiteral("Mama "));
}

TEST(UserText, LabelsTooltipsAndMessageBoxesShowTextAsItStands) {
    App();
    struct Case {
        const char* what;
        QString text;
    };
    const std::vector<Case> cases = {
        {"bold markup", QStringLiteral("<b>x</b>")},
        {"an entity and a tag", QStringLiteral("<i>Boericke &amp; Tafel</i>")},
        {"a line break tag", QStringLiteral("Hlava<br>Oči")},
        {"plain text", QString::fromUtf8("Hlava, bolesť")},
        {"blanks and lines", QStringLiteral("<p>a  b\nc</p>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window win;
        auto* label = win.Add(new QLabel);
        auto* own = win.Add(new QLabel);
        own->setTextFormat(Qt::RichText);  // the program's own markup
        ShowLabelsPlain(&win.w);
        label->setText(c.text);
        own->setText(QStringLiteral("<b>") + EscapeMarkup(c.text) + QStringLiteral("</b>"));
        EXPECT_EQ(ShownText(label), c.text);
        // Inside markup the characters show as typed; blanks and line breaks follow the markup's rules.
        EXPECT_EQ(ShownText(own), c.text.simplified());
        EXPECT_EQ(ShownToolTip(PlainToolTip(c.text)), c.text);

        // A real message box of the program's prompt, read and closed once it is up.
        QString shown;
        {
            const TModalWatch watch([&](QWidget* m) {
                auto* box = qobject_cast<QMessageBox*>(m);
                if (!box) return CloseUnexpectedModal(m);
                if (auto* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) shown = ShownText(text);
                box->accept();
            });
            TMessageBoxPrompt().Information(c.text);
        }
        EXPECT_EQ(shown, c.text);
    }
    EXPECT_EQ(EscapeMenuCaption(QStringLiteral("Boericke & Tafel")), QStringLiteral("Boericke && Tafel"));
}
