/*
 * Chooses the prompt that answers the program's questions, and implements the scripted one, which
 * records a question before taking its answer from a queue. The installed prompt wins over the
 * default; with both null, a silent scripted prompt serves.
 */
#include "ground/messages/prompt.h"

namespace galv {

namespace {
IPrompt* g_prompt = nullptr;
IPrompt* g_default = nullptr;
}  // namespace

TPromptAnswer DefaultAnswer(TPromptButtons buttons) {
    switch (buttons) {
        case TPromptButtons::Ok: return TPromptAnswer::Ok;
        case TPromptButtons::YesNo: return TPromptAnswer::No;
        case TPromptButtons::YesNoCancel: return TPromptAnswer::Cancel;
    }
    return TPromptAnswer::Cancel;
}

TPromptAnswer TScriptedPrompt::Ask(TPromptKind kind, const QString& text, TPromptButtons buttons) {
    shown_.push_back({kind, text, buttons});
    if (answers_.empty()) return DefaultAnswer(buttons);
    TPromptAnswer a = answers_.front();
    answers_.pop_front();
    return a;
}

int TScriptedPrompt::AskChoice(const QString&, const QString& text, const QStringList& choices) {
    shown_.push_back({TPromptKind::Confirmation, text, TPromptButtons::Ok});
    if (choices_.empty()) return -1;
    // Strips the for-all flag: index 2 queued with it is 16777218 and becomes 2 again.
    const int a = choices_.front() & ~kForAll;
    choices_.pop_front();
    return a >= 0 && a < choices.size() ? a : -1;
}

int TScriptedPrompt::AskChoiceAll(const QString& caption, const QString& text, const QStringList& choices, bool& all) {
    // Must be read before AskChoice removes the front entry.
    all = !choices_.empty() && (choices_.front() & kForAll) != 0;
    const int a = AskChoice(caption, text, choices);
    // A queued -1 has every bit set, the flag included, so a cancelled choice clears it here.
    if (a < 0) all = false;
    return a;
}

IPrompt& Prompt() {
    static TScriptedPrompt silent;
    if (g_prompt) return *g_prompt;
    return g_default ? *g_default : silent;
}

void SetPrompt(IPrompt* prompt) { g_prompt = prompt; }
void SetDefaultPrompt(IPrompt* prompt) { g_default = prompt; }

// Nested scopes must end in reverse order, since each restores the pointer it found.
TPromptScope::TPromptScope(IPrompt* prompt) : previous_(g_prompt) { g_prompt = prompt; }
TPromptScope::~TPromptScope() { g_prompt = previous_; }

}  // namespace galv
