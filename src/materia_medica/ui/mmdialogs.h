#pragma once
// Small dialogs of the materia medica browser: the word suggestions of a search, the remedy picker
// and the found-words window.
#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "materia_medica/browser/mmbrowsersettings.h"

class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace galv::mm {

// A remembered window rectangle: maximised, or its place (moved onto a screen when it lies off every
// one); without a stored rectangle the window is centred on its owner's window.
void ApplyWindowRect(QWidget* window, const TWindowRectRec& r);
// The window's rectangle into a slot (the normal one while maximised).
void StoreWindowRect(const QWidget* window, TMMBrowserSettings& settings, int slot);

// "Did you mean": the word the pack's word list lacks and the index words one edit away from it.
class TSuggestionsForm : public QDialog {
public:
    explicit TSuggestionsForm(QWidget* parent = nullptr);
    void SetWord(const QString& word);
    bool Accepted() const { return FAccepted; }
    // The selected line when the dialog closed (also after Cancel; callers use it only when accepted).
    const QString& Chosen() const { return FChosen; }

    QLabel* Label1;
    QLabel* statictext1;
    QLabel* Label3;
    QLabel* Label2;
    QListWidget* ListBox1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

    // The search's chooser: shows the dialog modally (through run when given); true with the chosen
    // suggestion.
    static bool Choose(QWidget* parent, const QString& word, const QStringList& suggestions, QString& chosen,
                       const std::function<void(TSuggestionsForm&)>& run = {});

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    QString FWord;
    QString FChosen;
    bool FAccepted = false;
};

// The remedy picker: one remedy is asked for a name the packs do not know, or several are picked
// for a bracketed list in the query.
class TSelectRemedyForm : public QDialog {
public:
    struct TPickerNode {
        QString Name;
        int RemedyId = -1;
    };
    explicit TSelectRemedyForm(QWidget* parent = nullptr);
    // Flat list of the browser's remedy tree nodes, sorted by the user's collation.
    void Fill(const std::vector<TPickerNode>& nodes);
    void SetUnrecognisedName(const QString& name);
    // Several remedies: the name and its label are hidden and the list takes a multiple selection.
    void SetMultiSelect();

    bool Confirmed() const { return FConfirmed; }
    int ChosenId() const { return FChosenId; }
    // Selected names in the order the user selected them.
    QStringList SelectedNames() const;

    QLabel* Label3;
    QLabel* Label1;
    QLabel* Label2;
    QTreeWidget* SelectRemedyTree;
    QPushButton* OKButton;
    QPushButton* CancelButton;

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool FConfirmed = false;
    int FChosenId = -1;
    std::vector<QTreeWidgetItem*> FSelectionOrder;
};

// The query with the picked remedies appended as a bracketed list "[a; b]".
QString AppendRemedyList(const QString& query, const QStringList& names);

// ASCII letters a-z in capitals, every other character unchanged (accented letters stay small).
QString AsciiUpper(const QString& word);
// The query that searches for the selected found words only; nothing when none is selected.
std::optional<QString> QueryWithFoundWords(const QStringList& selected);
// The query with the selected words excluded ("-WORD"); nothing when the result is empty.
std::optional<QString> QueryExcludingFoundWords(const QString& query, const QStringList& selected);

// The words the last search matched; the user searches for chosen ones only, or excludes them.
class TFoundWordsForm : public QDialog {
public:
    explicit TFoundWordsForm(QWidget* parent = nullptr);
    void SetWords(const QStringList& words);
    QStringList SelectedWords() const;  // in list order

    // The browser's query box.
    std::function<QString()> GetWholeSearchText;
    std::function<void(const QString&)> SetSearchText;

    void AddWordsButtonClick();
    void RemoveWordsButtonClick();

    QListWidget* FoundWordsListBox;
    QToolButton* AddWordsButton;
    QToolButton* RemoveWordsButton;

protected:
    bool event(QEvent* e) override;
};

}  // namespace galv::mm
