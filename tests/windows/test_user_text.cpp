// The window layer's two pieces for text from users and files: fields whose value is kept in code
// page 1250 leave out, as they are typed or pasted, what it cannot hold (with a note beside the
// field), and labels, tooltips and message boxes show such text as it stands.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include "app/messages/messages.h"
#include "storage/base/codepage.h"
#include "storage/gui/cp1250input.h"
#include "storage/gui/plaintext.h"
#include "windows/qt_testapp.h"
#include "windows/user_text.h"
#include "workspace/windows/prompt.h"

using namespace galv;
using namespace galvtest;

namespace {

struct InputCase {
    const char* what;
    QString typed;   // one key event, or one paste
    QString shown;   // the field's text afterwards
    bool noted;      // the note about left-out characters came up
};

const std::vector<InputCase>& InputCases() {
    static const std::vector<InputCase> cases = {
        {"markup stays as typed", QStringLiteral("<b>Ďaleko</b> & \"blízko\""),
         QStringLiteral("<b>Ďaleko</b> & \"blízko\""), false},
        {"code page punctuation", QString::fromUtf8("Zápal „pľúc“ – 5 € • ×"), QString::fromUtf8("Zápal „pľúc“ – 5 € • ×"),
         false},
        {"emoji", QString::fromUtf8("Hlava 😀 bolí"), QStringLiteral("Hlava  bolí"), true},
        {"other scripts", QString::fromUtf8("Кашель 咳嗽 x"), QStringLiteral("  x"), true},
        {"a separate accent is composed", QStringLiteral("Ru\u0301za"), QString::fromUtf8("Rúza"), false},
        {"letters outside the code page", QString::fromUtf8("Ærøskøbing ŧ"), QStringLiteral("rskbing "), true},
    };
    return cases;
}

// What a key press with this text types, as a keyboard or an input method delivers it.
void Type(QWidget* w, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

void Paste(QWidget* w, const QString& text) {
    QApplication::clipboard()->setText(text);
    QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
}

bool NoteShown() { return QToolTip::isVisible() && QToolTip::text() == Msg(MsgId::UiCharactersLeftOut); }

struct Window {
    QWidget w;
    QVBoxLayout* layout = new QVBoxLayout(&w);
    template <typename T>
    T* Add(T* field) {
        layout->addWidget(field);
        return field;
    }
    void Show() {
        w.show();
        QApplication::setActiveWindow(&w);
        Drain();
    }
};

}  // namespace

TEST(UserText, FieldsKeepOnlyWhatCodePage1250Holds) {
    App();
    for (const InputCase& c : InputCases()) {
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
            QWidget* targets[] = {line, combo->lineEdit(), memo};
            for (QWidget* target : targets) {
                QToolTip::hideText();
                Drain();
                target->setFocus();
                if (paste)
                    Paste(target, c.typed);
                else
                    Type(target, c.typed);
                Drain();
                EXPECT_EQ(NoteShown(), c.noted) << target->metaObject()->className();
            }
            EXPECT_EQ(line->text(), c.shown);
            EXPECT_EQ(line->cursorPosition(), c.shown.size()) << "the cursor stays after what was typed";
            EXPECT_EQ(combo->currentText(), c.shown);
            EXPECT_EQ(memo->toPlainText(), c.shown);
            // What the program keeps is what the field shows: nothing becomes '?' on the way.
            EXPECT_EQ(cp1250::toUnicode(cp1250::fromUnicode(line->text())), c.shown);
        }
    }
}

TEST(UserText, TypingInTheMiddleAndMultiLinePastesKeepTheRest) {
    App();
    Window win;
    auto* line = win.Add(new QLineEdit);
    auto* memo = win.Add(new QPlainTextEdit);
    AcceptCp1250Only(line);
    AcceptCp1250Only(memo);
    win.Show();
    line->setFocus();
    QTest::keyClicks(line, QStringLiteral("ab"));
    QTest::keyClick(line, Qt::Key_Left);
    Type(line, QString::fromUtf8("😀X"));
    EXPECT_EQ(line->text(), QStringLiteral("aXb"));
    EXPECT_EQ(line->cursorPosition(), 2);

    memo->setFocus();
    Paste(memo, QString::fromUtf8("prvý 😀\ndruhý\triadok\n\ntretí ☺"));
    EXPECT_EQ(memo->toPlainText(), QString::fromUtf8("prvý \ndruhý\triadok\n\ntretí "));
    EXPECT_EQ(memo->document()->blockCount(), 4) << "line breaks are no characters to leave out";
    memo->undo();
    EXPECT_FALSE(memo->toPlainText().contains(QString::fromUtf8("😀"))) << "undo never brings back what was left out";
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
    editor->selectAll();
    Type(editor, QString::fromUtf8("Mama 👩"));
    QTest::keyClick(editor, Qt::Key_Return);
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

        // A real message box of the program's prompt.
        QString shown;
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                auto* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
                if (text) shown = ShownText(text);
                box->accept();
            }
        });
        TMessageBoxPrompt().Information(c.text);
        EXPECT_EQ(shown, c.text);
    }
    EXPECT_EQ(EscapeMenuCaption(QStringLiteral("Boericke & Tafel")), QStringLiteral("Boericke && Tafel"));
}
