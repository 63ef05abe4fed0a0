#pragma once
// Every message box and question of the program goes through one prompt object, so that tests can
// answer them. The windows install the message-box prompt; tests and tools install their own. It
// lives beside the message table so that logic below the windows (the patient store) can ask too.
#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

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
    // One of several named choices; the index chosen, -1 when the user cancelled.
    virtual int AskChoice(const QString& caption, const QString& text, const QStringList& choices) = 0;
    // A choice that may be given once for every later case ("&Všetky" beside OK): all is set when it
    // was. Prompts without that button ask an ordinary choice.
    virtual int AskChoiceAll(const QString& caption, const QString& text, const QStringList& choices, bool& all) {
        all = false;
        return AskChoice(caption, text, choices);
    }

    void Error(const QString& text) { Ask(TPromptKind::Error, text, TPromptButtons::Ok); }
    void Information(const QString& text) { Ask(TPromptKind::Information, text, TPromptButtons::Ok); }
    void Warning(const QString& text) { Ask(TPromptKind::Warning, text, TPromptButtons::Ok); }
    TPromptAnswer Confirm(const QString& text, TPromptButtons buttons = TPromptButtons::YesNo) {
        return Ask(TPromptKind::Confirmation, text, buttons);
    }
};

// The answer of a box closed without a button: Cancel where there is one, else No, else Ok.
TPromptAnswer DefaultAnswer(TPromptButtons buttons);

// For tests and tools: answers from queues and remembers every box. With a queue empty it answers
// Ok for an OK box, Cancel (or No) for a question and -1 for a choice: the answers that change nothing.
class TScriptedPrompt : public IPrompt {
public:
    struct Shown {
        TPromptKind kind;
        QString text;
        TPromptButtons buttons;
    };
    void Answer(TPromptAnswer a) { answers_.push_back(a); }
    void AnswerChoice(int index) { choices_.push_back(index); }
    // The next choice, given with "&Všetky" when a question offers it.
    void AnswerChoiceForAll(int index) { choices_.push_back(index | kForAll); }
    TPromptAnswer Ask(TPromptKind kind, const QString& text, TPromptButtons buttons) override;
    int AskChoice(const QString& caption, const QString& text, const QStringList& choices) override;
    int AskChoiceAll(const QString& caption, const QString& text, const QStringList& choices, bool& all) override;

    // Every box and choice (the latter as Confirmation with its text).
    const std::vector<Shown>& History() const { return shown_; }
    void Clear() {
        shown_.clear();
        answers_.clear();
        choices_.clear();
    }
    size_t PendingAnswers() const { return answers_.size(); }

private:
    static constexpr int kForAll = 1 << 24;
    std::deque<TPromptAnswer> answers_;
    std::deque<int> choices_;
    std::vector<Shown> shown_;
};

// The prompt in use: the installed one, else the default one (the windows' message boxes once a
// window layer is linked), else a scripted prompt with no answers.
IPrompt& Prompt();
// Installs a prompt (not owned); nullptr goes back to the default.
void SetPrompt(IPrompt* prompt);
// The prompt used while none is installed (not owned).
void SetDefaultPrompt(IPrompt* prompt);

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
