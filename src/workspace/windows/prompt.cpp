/*
 * Answers the program's messages and questions, either with real message boxes or from a prepared
 * queue. Callers go through Prompt(), which picks the installed object or falls back to a shared
 * message-box prompt. Both kinds use fallback when no button was given.
 */
#include "workspace/windows/prompt.h"

#include <QApplication>
#include <QAbstractButton>
#include <QMessageBox>

#include "app/messages/messages.h"

namespace galv {

namespace {
// Not owned: whoever installs a prompt must keep it alive until it is replaced. Null selects the
// message boxes.
IPrompt* g_prompt = nullptr;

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

// Picks the most cautious answer the box offers, so a question never falls back to Yes.
TPromptAnswer fallback(TPromptButtons buttons) {
    switch (buttons) {
        case TPromptButtons::Ok: return TPromptAnswer::Ok;
        case TPromptButtons::YesNo: return TPromptAnswer::No;
        case TPromptButtons::YesNoCancel: return TPromptAnswer::Cancel;
    }
    return TPromptAnswer::Cancel;
}
}  // namespace

// Enter answers Yes in a question, while closing a Yes/No box answers No.
TPromptAnswer TMessageBoxPrompt::Ask(TPromptKind kind, const QString& text, TPromptButtons buttons) {
    QMessageBox::StandardButtons b = QMessageBox::Ok;
    QMessageBox::StandardButton def = QMessageBox::Ok;
    if (buttons == TPromptButtons::YesNo) {
        b = QMessageBox::Yes | QMessageBox::No;
        def = QMessageBox::Yes;
    } else if (buttons == TPromptButtons::YesNoCancel) {
        b = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        def = QMessageBox::Yes;
    }
    QMessageBox box(iconOf(kind), titleOf(kind), text, b, QApplication::activeWindow());
    // Slovak captions even where Qt's own translations are not installed.
    for (auto [button, text] : {std::pair{QMessageBox::Ok, MsgId::UiButtonOk}, std::pair{QMessageBox::Yes, MsgId::UiButtonYes},
                                std::pair{QMessageBox::No, MsgId::UiButtonNo},
                                std::pair{QMessageBox::Cancel, MsgId::UiButtonCancel}})
        if (QAbstractButton* b = box.button(button)) b->setText(Msg(text));
    box.setDefaultButton(def);
    if (buttons == TPromptButtons::YesNo) box.setEscapeButton(QMessageBox::No);
    switch (box.exec()) {
        case QMessageBox::Yes: return TPromptAnswer::Yes;
        case QMessageBox::No: return TPromptAnswer::No;
        case QMessageBox::Cancel: return TPromptAnswer::Cancel;
        case QMessageBox::Ok: return TPromptAnswer::Ok;
        default: return fallback(buttons);
    }
}

TPromptAnswer TScriptedPrompt::Ask(TPromptKind kind, const QString& text, TPromptButtons buttons) {
    // Recorded before the queue is looked at, so boxes without a prepared answer appear in the
    // history too.
    shown_.push_back({kind, text, buttons});
    if (answers_.empty()) return fallback(buttons);
    TPromptAnswer a = answers_.front();
    answers_.pop_front();
    return a;
}

IPrompt& Prompt() {
    // Created on the first call and kept until the program ends.
    static TMessageBoxPrompt boxes;
    return g_prompt ? *g_prompt : boxes;
}

void SetPrompt(IPrompt* prompt) { g_prompt = prompt; }

// The old prompt is saved before it is replaced. Nested scopes must end in reverse order, or an
// outer prompt would be restored too late.
TPromptScope::TPromptScope(IPrompt* prompt) : previous_(g_prompt) { g_prompt = prompt; }
TPromptScope::~TPromptScope() { g_prompt = previous_; }

}  // namespace galv
