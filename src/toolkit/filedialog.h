#pragma once
// Every open and save dialog of the program goes through one file-dialog object, so that tests can
// answer them as they answer the prompts. The program uses Qt's dialog; tests install a scripted one.
#include <QString>
#include <deque>
#include <vector>

class QWidget;

namespace galv {

struct TFileDialogRequest {
    bool Save = false;
    QString Title;
    QString Folder;
    QString Filter;         // "Name (*.a)|*.a|Other|*.*" as the program's texts give it
    QString DefaultSuffix;  // without the dot
    bool AskOverwrite = true;
};

class IFileDialog {
public:
    virtual ~IFileDialog() = default;
    // The chosen file, empty when the dialog was cancelled.
    virtual QString Choose(QWidget* parent, const TFileDialogRequest& request) = 0;
};

// QFileDialog: resizable, no read-only box, the overwrite question for saving.
class TQtFileDialog : public IFileDialog {
public:
    QString Choose(QWidget* parent, const TFileDialogRequest& request) override;
};

// For tests: answers from a queue (an empty answer cancels) and remembers every request.
class TScriptedFileDialog : public IFileDialog {
public:
    void Answer(const QString& fileName) { answers_.push_back(fileName); }
    QString Choose(QWidget* parent, const TFileDialogRequest& request) override;
    const std::vector<TFileDialogRequest>& Requests() const { return requests_; }

private:
    std::deque<QString> answers_;
    std::vector<TFileDialogRequest> requests_;
};

IFileDialog& FileDialog();
// Installs a file dialog (not owned); nullptr goes back to Qt's.
void SetFileDialog(IFileDialog* dialog);

// "Text (*.a)|*.a|Other (*.*)|*.*" as Qt's dialogs take it: "Text (*.a);;Other (*.*)". The patterns
// are taken from the pattern parts, so "HTML (*.htm; *.html)|*.htm;*.html" filters both extensions.
QString QtFileFilter(const QString& filter);

}  // namespace galv
