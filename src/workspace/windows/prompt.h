#pragma once
// Every message box and question of the program goes through one prompt object, so that tests can
// answer them. The program installs the message-box prompt; tests install a scripted one.
#include <QString>
#include <deque>
#include <vector>

class QWidget;

namespace galv {

enum class TPromptKind { Error, Information, Warning, Confirmation };
enum class TPromptButtons { Ok, YesNo, YesNoCancel };
enum class TPromptAnswer { Ok, Yes, No, Cancel };

class IPrompt {
public:
    virtual ~IPrompt() = default;
    // Shows the box modally and returns the button pressed. Closing the box without a button counts
    // as Cancel where there is one, else No, else Ok.
    virtual TPromptAnswer Ask(TPromptKind kind, const QString& text, TPromptButtons buttons) = 0;

    void Error(const QString& text) { Ask(TPromptKind::Error, text, TPromptButtons::Ok); }
    void Information(const QString& text) { Ask(TPromptKind::Information, text, TPromptButtons::Ok); }
    void Warning(const QString& text) { Ask(TPromptKind::Warning, text, TPromptButtons::Ok); }
    TPromptAnswer Confirm(const QString& text, TPromptButtons buttons = TPromptButtons::YesNo) {
        return Ask(TPromptKind::Confirmation, text, buttons);
    }
};

// Modal QMessageBox with the platform's titles and buttons, parented to the active window.
class TMessageBoxPrompt : public IPrompt {
public:
    TPromptAnswer Ask(TPromptKind kind, const QString& text, TPromptButtons buttons) override;
};

// For tests: answers from a queue and remembers every box. With the queue empty it answers
// Ok for an OK box and Cancel (or No) for a question, the answers that change nothing.
class TScriptedPrompt : public IPrompt {
public:
    struct Shown {
        TPromptKind kind;
        QString text;
        TPromptButtons buttons;
    };
    void Answer(TPromptAnswer a) { answers_.push_back(a); }
    TPromptAnswer Ask(TPromptKind kind, const QString& text, TPromptButtons buttons) override;

    const std::vector<Shown>& History() const { return shown_; }
    void Clear() { shown_.clear(); answers_.clear(); }
    size_t PendingAnswers() const { return answers_.size(); }

private:
    std::deque<TPromptAnswer> answers_;
    std::vector<Shown> shown_;
};

// The prompt in use; the message-box prompt unless one was installed.
IPrompt& Prompt();
// Installs a prompt (not owned); nullptr goes back to the message-box prompt.
void SetPrompt(IPrompt* prompt);

// Installs a prompt for the life of a scope, then restores the one before.
class TPromptScope {
public:
    explicit TPromptScope(IPrompt* prompt);
    ~TPromptScope();
    TPromptScope(const TPromptScope&) = delete;
    TPromptScope& operator=(const TPromptScope&) = delete;

private:
    IPrompt* previous_;
};

}  // namespace galv
