#pragma once
// File dialogs of the patient windows go through one chooser, so that tests can answer them.
#include <QString>
#include <QStringList>
#include <deque>

class QWidget;

namespace galv {

class IPatFileChooser {
public:
    virtual ~IPatFileChooser() = default;
    // filter in the "Text (*.x)|*.x|..." form; an empty result means the user cancelled.
    virtual QString OpenFile(QWidget* parent, const QString& filter, const QString& defaultExt) = 0;
    // Asks nothing about an existing file: the callers ask before replacing one.
    virtual QString SaveFile(QWidget* parent, const QString& filter, const QString& defaultExt) = 0;
};

// Answers from a queue (empty: cancelled) and counts the dialogs shown.
class TScriptedFileChooser : public IPatFileChooser {
public:
    std::deque<QString> Answers;
    int Shown = 0;
    QString OpenFile(QWidget*, const QString&, const QString&) override { return next(); }
    QString SaveFile(QWidget*, const QString&, const QString&) override { return next(); }

private:
    QString next() {
        ++Shown;
        if (Answers.empty()) return {};
        QString a = Answers.front();
        Answers.pop_front();
        return a;
    }
};

// The chooser in use: the installed one, else Qt's file dialogs.
IPatFileChooser& PatFileChooser();
void SetPatFileChooser(IPatFileChooser* chooser);
// "Text (*.x)|*.x|Other (*.y)|*.y" as a Qt name filter list.
QString QtFilter(const QString& filter);

}  // namespace galv
