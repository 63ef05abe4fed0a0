#pragma once
// File dialogs of the patient windows go through one chooser, so that tests can answer them.
#include <QFont>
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
    // The font dialog preset with font; false when the user cancelled.
    virtual bool ChooseFont(QWidget* parent, QFont& font) = 0;
};

// Answers from a queue (empty: cancelled) and counts the dialogs shown.
class TScriptedFileChooser : public IPatFileChooser {
public:
    std::deque<QString> Answers;
    int Shown = 0;
    QString OpenFile(QWidget*, const QString&, const QString&) override { return next(); }
    QString SaveFile(QWidget*, const QString&, const QString&) override { return next(); }
    // Fonts answer the font dialog (none left: cancelled); the font it was preset with is kept.
    std::deque<QFont> Fonts;
    QFont FontShown;
    bool ChooseFont(QWidget*, QFont& font) override {
        ++Shown;
        FontShown = font;
        if (Fonts.empty()) return false;
        font = Fonts.front();
        Fonts.pop_front();
        return true;
    }

private:
    QString next() {
        ++Shown;
        if (Answers.empty()) return {};
        QString a = Answers.front();
        Answers.pop_front();
        return a;
    }
};

// The chooser in use: the installed one (tests and tools install theirs), else the program's file
// dialog (FileDialog()) and Qt's font dialog.
IPatFileChooser& PatFileChooser();
void SetPatFileChooser(IPatFileChooser* chooser);
// The save dialog, then (for an existing file) the question whether to replace it; empty when the
// user cancelled either.
QString ChooseSaveFile(QWidget* parent, const QString& filter, const QString& defaultExt);

}  // namespace galv
