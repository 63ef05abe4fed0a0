#pragma once
// Every message box and question of the program goes through one prompt object, so that tests can
// answer them. The program installs the message-box prompt; tests install a scripted one.
#include "ground/messages/prompt.h"

namespace galv {

// Modal QMessageBox with the platform's titles and buttons, parented to the active window.
class TMessageBoxPrompt : public IPrompt {
public:
    TPromptAnswer Ask(TPromptKind kind, const QString& text, TPromptButtons buttons) override;
    int AskChoice(const QString& caption, const QString& text, const QStringList& choices) override;
    // Both through the pick-one question (TQuestionForm).
    int AskChoiceAll(const QString& caption, const QString& text, const QStringList& choices, bool& all) override;
};

// Installs the message-box prompt as the default prompt (once; every window source includes this).
void InstallMessageBoxPrompt();
namespace detail {
inline const bool kMessageBoxPromptInstalled = (InstallMessageBoxPrompt(), true);
}

}  // namespace galv
