#pragma once
// Text from users and files in the windows: what a user sees of a text that Qt may take for markup,
// typing and pasting as a keyboard and the clipboard deliver them, and the inputs every name field is
// fed (markup, emoji, characters outside code page 1250) with what the field keeps of them.
#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <vector>

#include "ground/messages/messages.h"
#include "gui_keys.h"

namespace galvtest {

inline QString ShownAs(const QString& text, bool rich) {
    if (!rich) return text;
    QTextDocument doc;
    doc.setHtml(text);
    return doc.toPlainText();
}

// A label shows rich text when its format says so or, left to Qt's guess, when the text looks like
// markup; a tooltip is always left to the guess.
inline QString ShownText(const QLabel* label) {
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    return ShownAs(label->text(), rich);
}

inline QString ShownToolTip(const QString& tip) { return ShownAs(tip, Qt::mightBeRichText(tip)); }

// A menu item, button or tab shows "&&" as "&" and takes a single '&' for the mark of its shortcut letter.
inline QString ShownCaption(const QString& caption) {
    QString out;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&')) out += caption[i];
        else if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&')) out += caption[++i];
    }
    return out;
}

// One key press that types text, as a keyboard or an input method delivers an emoji or a word, to the
// focused widget w.
inline void Type(QWidget* w, const QString& text) { TypeText(w, text); }

// The text put on the clipboard and Ctrl+V pressed in the focused widget w.
inline void Paste(QWidget* w, const QString& text) {
    QApplication::clipboard()->setText(text);
    KeyClick(w, Qt::Key_V, Qt::ControlModifier);
}

// The note beside a field that characters were left out, when it is up: the window that shows its text.
inline QLabel* LeftOutNote() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* label = qobject_cast<QLabel*>(w);
        if (label && label->isVisible() && label->text() == galv::Msg(galv::MsgId::UiCharactersLeftOut)) return label;
    }
    return nullptr;
}

inline bool LeftOutNoteShown() { return LeftOutNote() != nullptr; }

// The inputs of typed's window (other than typed) that the left-out note covers, by class and name.
inline QStringList InputsUnderLeftOutNote(QWidget* typed) {
    QStringList covered;
    const QLabel* note = LeftOutNote();
    if (!note) return covered;
    const QRect noted(note->mapToGlobal(QPoint(0, 0)), note->size());
    for (QWidget* other : typed->window()->findChildren<QWidget*>()) {
        if (other == typed || other->isWindow() || !other->isVisible() || other->focusPolicy() == Qt::NoFocus ||
            typed->isAncestorOf(other))
            continue;
        if (noted.intersects(QRect(other->mapToGlobal(QPoint(0, 0)), other->size())))
            covered << QString::fromLatin1(other->metaObject()->className()) + QLatin1Char(' ') + other->objectName();
    }
    return covered;
}

// Hides a tooltip and the left-out note at once (Qt lets a tooltip linger for a moment).
inline void HideToolTip() {
    QToolTip::hideText();
    if (QLabel* note = LeftOutNote()) note->hide();
    QDeadlineTimer deadline(2000);
    while (QToolTip::isVisible() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// A click where the user aims at a widget: at its centre, on whatever is shown there. Returns the widget
// that took the click.
inline QWidget* ClickAtCentreOf(QWidget* aimed) {
    const QPoint at = aimed->mapToGlobal(aimed->rect().center());
    QWidget* under = QApplication::widgetAt(at);
    if (under) QTest::mouseClick(under, Qt::LeftButton, Qt::NoModifier, under->mapFromGlobal(at));
    return under;
}

struct TNameInput {
    const char* what;
    QString typed;  // one key event, or one paste
    QString kept;   // what the field shows and the program keeps
    bool noted;     // the note about left-out characters comes up
};

inline const std::vector<TNameInput>& NameInputs() {
    static const std::vector<TNameInput> inputs = {
        {"markup stays as typed", QString::fromUtf8("<b>Ďaleko</b> & <i>\"blízko\"</i>"),
         QString::fromUtf8("<b>Ďaleko</b> & <i>\"blízko\"</i>"), false},
        {"code page punctuation", QString::fromUtf8("Zápal „pľúc“ – 5 € • ×"), QString::fromUtf8("Zápal „pľúc“ – 5 € • ×"),
         false},
        {"emoji", QString::fromUtf8("Hlava 😀 bolí 👩‍⚕️!"), QString::fromUtf8("Hlava  bolí !"), true},
        {"other scripts", QString::fromUtf8("Кашель-咳嗽-x"), QStringLiteral("--x"), true},
        {"a separate accent is composed", QStringLiteral("Ru\u0301za"), QString::fromUtf8("Rúza"), false},
        {"letters outside the code page", QString::fromUtf8("Łódź-ǅ-Ÿ-ñ-Ærø"), QString::fromUtf8("Łódź----r"), true},
    };
    return inputs;
}

}  // namespace galvtest
