/*
 * Puts the program's questions to the user as modal message boxes and pick-one dialogs. Ask turns
 * the prompt kind into an icon and a title, the button set into Qt buttons, and the clicked button
 * back into an answer. The two choice methods share one dialog function and translate its signed,
 * one-based result into a zero-based index. A TQuestionCursor is held for as long as a question is
 * open.
 */
#include "toolkit/prompt.h"

#include <QApplication>
#include <QAbstractButton>
#include <QMessageBox>
#include <vector>

#include "ground/messages/messages.h"
#include "toolkit/dialogowner.h"
#include "toolkit/questionform.h"
#include "toolkit/waitcursor.h"

namespace galv {

namespace {
QMessageBox::Icon iconOf(TPromptKind kind) {
    switch (kind) {
        case TPromptKind::Error: return QMessageBox::Critical;
        case TPromptKind::Information: return QMessageBox::Information;
        case TPromptKind::Warning: return QMessageBox::Warning;
        case TPromptKind::Confirmation: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// The titles a Slovak desktop gives its message dialogs.
QString titleOf(TPromptKind kind) {
    switch (kind) {
        case TPromptKind::Error: return Msg(MsgId::UiTitleError);
        case TPromptKind::Information: return Msg(MsgId::UiTitleInformation);
        case TPromptKind::Warning: return Msg(MsgId::UiTitleWarning);
        case TPromptKind::Confirmation: return Msg(MsgId::UiTitleConfirmation);
    }
    return {};
}

TPromptAnswer fallback(TPromptButtons buttons) { return DefaultAnswer(buttons); }

}  // namespace

TPromptAnswer TMessageBoxPrompt::Ask(TPromptKind kind, const QString& text, TPromptButtons buttons) {
    // OK alone serves for a button set that neither test below matches.
    QMessageBox::StandardButtons b = QMessageBox::Ok;
    QMessageBox::StandardButton def = QMessageBox::Ok;
    if (buttons == TPromptButtons::YesNo) {
        b = QMessageBox::Yes | QMessageBox::No;
        def = QMessageBox::Yes;
    } else if (buttons == TPromptButtons::YesNoCancel) {
        b = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        def = QMessageBox::Yes;
    }
    QMessageBox box(iconOf(kind), titleOf(kind), text, b, DialogOwner());
    box.setTextFormat(Qt::PlainText);  // messages name desktops, rubrics and files as the user typed them
    // Slovak captions even where Qt's own translations are not installed.
    for (auto [button, text] : {std::pair{QMessageBox::Ok, MsgId::UiButtonOk}, std::pair{QMessageBox::Yes, MsgId::UiButtonYes},
                                std::pair{QMessageBox::No, MsgId::UiButtonNo},
                                std::pair{QMessageBox::Cancel, MsgId::UiButtonCancel}})
        if (QAbstractButton* b = box.button(button)) b->setText(Msg(text));
    box.setDefaultButton(def);
    // Escape and the window's close button answer No here; with three buttons Qt takes Cancel for
    // them.
    if (buttons == TPromptButtons::YesNo) box.setEscapeButton(QMessageBox::No);
    const TQuestionCursor cursor;
    switch (box.exec()) {
        case QMessageBox::Yes: return TPromptAnswer::Yes;
        case QMessageBox::No: return TPromptAnswer::No;
        case QMessageBox::Cancel: return TPromptAnswer::Cancel;
        case QMessageBox::Ok: return TPromptAnswer::Ok;
        // exec() gave none of the buttons named above, so the answer follows from the button set
        // alone.
        default: return fallback(buttons);
    }
}

int TMessageBoxPrompt::AskChoice(const QString& caption, const QString& text, const QStringList& choices) {
    const TQuestionCursor cursor;
    // The galv:: prefix is needed because the member of the same name hides the free function. A
    // result of 3 becomes index 2; -1000 (closed) and 0 (OK on an empty list) both become -1.
    const int r = galv::AskChoice(DialogOwner(), caption, text, false, choices);
    return r > 0 ? r - 1 : -1;
}

int TMessageBoxPrompt::AskChoiceAll(const QString& caption, const QString& text, const QStringList& choices, bool& all) {
    const TQuestionCursor cursor;
    const int r = galv::AskChoice(DialogOwner(), caption, text, true, choices);
    // A negative result means the answer holds for all later cases: -3 gives all = true and index
    // 2. The value -1000 is negative too but means closed, so it is excluded.
    all = r < 0 && r != -1000;
    if (r == -1000) return -1;
    return (r > 0 ? r : -r) - 1;
}

void InstallMessageBoxPrompt() {
    // Static, because the prompt is registered by its address; a repeated call registers the same
    // object.
    static TMessageBoxPrompt boxes;
    SetDefaultPrompt(&boxes);
}

}  // namespace galv
