#pragma once
// A tab page of the patient window and what it asks of the window around it. The pages never reach
// into each other: the selected person and diagnosis, a switch of tab and the window's commands go
// through the window.
#include <QWidget>
#include <string>

class QTextEdit;
class QPushButton;

namespace galv {

class TPatData;
class TMatchMarks;
class TObjectViewers;
class TRichEditBar;

enum TPatTab { PatientsTab = 0, DiagnosisTab = 1, TreatmentTab = 2, HistoryTab = 3 };

class IPatWindow {
public:
    virtual ~IPatWindow() = default;
    virtual TPatData& PatData() = 0;
    virtual TMatchMarks& Marks() = 0;
    virtual TObjectViewers& ObjectViewers() = 0;
    virtual QString SettingsFile() const = 0;

    // The person current in the patients grid, the diagnosis current in the diagnosis grid; -1: none.
    virtual int SelectedPersonId() const = 0;
    virtual int SelectedStateId() const = 0;

    // Guard, switch and refresh, as a click on the tab; false when the guard refused.
    virtual bool SwitchTab(int tab) = 0;
    // The patients tab shows another person: the diagnosis and treatment grids are his, their fields empty.
    virtual void PersonChanged() = 0;
    // A save was refused because its record, or the one it belongs to, is no longer stored (another
    // running program deleted it); the refusing tab has ended its edit. The tabs show the store as it
    // is now, on the nearest tab whose record is still stored.
    virtual void RecordGone() = 0;
    // The history forgets the node picked last.
    virtual void ForgetHistoryPick() = 0;
    // The diagnosis (treatment) grid selects the record and shows it; false when it holds none such.
    virtual bool ShowDiagnosis(int stateId) = 0;
    virtual bool ShowTreatment(int treatmentId) = 0;
    // A tab entered or left edit mode, or its buttons changed: the window's commands follow.
    virtual void CommandsChanged() = 0;
    virtual void UpdateCaption() = 0;

    // The commands the tabs share: the search window, the tools and print menus, the find dialog.
    virtual void SearchClick() = 0;
    virtual void ToolsMenuClick(QWidget* button) = 0;
    virtual void PrintMenuClick(QWidget* button) = 0;
    virtual void FindTextButtonClick() = 0;

    // The main window's current case: its file name (empty: none) and a copy written to a file.
    virtual QString CaseFileName() const = 0;
    virtual bool SaveCaseCopy(const QString& fileName) = 0;
};

class TPatPage : public QWidget {
    Q_OBJECT
public:
    TPatPage(IPatWindow& window, const char* name, QWidget* parent);

    // The page edits a record.
    virtual bool Editing() const { return false; }
    // The guard's Yes and No: the tab's Save or Cancel, as a press of its button; false when the save
    // was refused (the edit stays).
    virtual bool GuardSave();
    void GuardCancel();
    // The tab was entered: the page refills and shows its current record. Never run while it edits.
    virtual void Refresh() = 0;
    // The row click of the page's grid, as the window's first showing runs it.
    virtual void RowClick() {}
    // The text the find dialog searches while this tab is active.
    virtual QTextEdit* FindTarget() const { return nullptr; }
    // That text as RTF, as it is printed; empty on a tab without one.
    std::string TextRtf() const;
    // The window's texts (captions, hints, list items) again.
    virtual void SetCaptions() {}

signals:
    // The print button of the tab's text was pressed.
    void PrintRequested();

protected:
    // The tab's Save and Cancel buttons; none on a tab that never edits.
    virtual QPushButton* SaveCommand() const { return nullptr; }
    virtual QPushButton* CancelCommand() const { return nullptr; }
    // The toolbar of the tab's text: find goes to the window, entering the text ends its search-hit
    // mark, print is the page's PrintRequested.
    void wireTextBar(TRichEditBar* bar, QTextEdit* text);
    IPatWindow& FWindow;
};

}  // namespace galv
