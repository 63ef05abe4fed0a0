#pragma once
// The objects of a diagnosis as the patient window edits them in memory: adding a file, changing an
// entry's properties, removing, saving to a file and opening; the object menu and its enabling; the
// report menu of the print button. The store writes the list when the diagnosis is saved.
#include <QMenu>
#include <QString>
#include <functional>
#include <vector>

#include "patients/core/patrecords.h"

class QAction;

namespace galv {

class TObjectViewers;
class TOutputForm;
class TPatData;
class TSaveObjectForm;

// Extension (with its full stop, any case) to object format; 255 for any other.
int ExtToFormatId(const QString& ext);
// The extension written back for a format (".jpg" for 7); empty for 0, 255 and unknown ids.
QString FormatIdToExt(int formatId);
// The node image of a format in the object lists: 0 text, 1 formatted text, 2 picture, 3 sound,
// 4 repertorization, 5 video; -1 none.
int ObjectImageIndex(int formatId);

struct TObjectButtons {
    bool Delete = false, Edit = false, SaveToFile = false;
};
TObjectButtons UpdateObjectButtons(bool listEmpty, bool editMode);

// Runs the chooser, then the dialog; appends the new entry. False when cancelled.
bool AddObject(TSaveObjectForm& form, std::vector<TObjectNodeRec>& list);
// The dialog preset from the entry; on OK the entry takes the new values (a stored entry given
// another existing file, or one stored in the database given a file, becomes a new object).
bool EditObjectProperties(TSaveObjectForm& form, TObjectNodeRec& entry);
// Writes the entry's content to a file the user names ((filter, suffix) -> name, empty: cancelled).
bool SaveObjectEntryToFile(TPatData& data, const TObjectNodeRec& entry,
                           const std::function<QString(const QString& filter, const QString& suffix)>& askFile);
// Opens the entry: a file not stored yet by its path, else the stored object.
TOutputForm* OpenObjectEntry(TObjectViewers& viewers, TPatData& data, const TObjectNodeRec& entry);
// The entry of the main window's current repertorization: a link to its case file when it has one
// (other than a hand-over file of the patient records), else a copy saved by saveCase into a free
// "~Temp$$$.gvc" of the program folder (false: none made).
bool MakeRepertorizationEntry(TPatData& data, const QString& caseFileName,
                              const std::function<bool(const QString& fileName)>& saveCase, TObjectNodeRec& entry);

// The object menu of the two object lists.
class TObjectPopupMenu : public QMenu {
    Q_OBJECT
public:
    explicit TObjectPopupMenu(QWidget* parent = nullptr);
    // onHistory: opened on the history's object list (only show and save there).
    void SetObjectMenuItems(bool onHistory, bool hasEntry, bool editMode);
    bool OpenedOnHistory = false;
    QAction* Zobraziobjekt1;
    QAction* Vloinovobjekt1;
    QAction* Vloinovrepertorizciu1;
    QAction* Zmenivlastnostiobjektu1;
    QAction* Uloiobjektdosboru1;
    QAction* Vymazaobjekt1;

private:
    QAction* FSeparators[3];
};

// The report menu of the patient window's print button, opened 85 pixels above the button.
class TPrintPopupMenu : public QMenu {
    Q_OBJECT
public:
    explicit TPrintPopupMenu(QWidget* parent = nullptr);
    static QPoint PopupPosition(const QWidget* button);
    QAction* PrintPersonListMenuItem;
    QAction* PrintHistoryMenuItem;
    QAction* PrintDiagnosisMenuItem;
    QAction* PrintTreatmentMenuItem;
};

}  // namespace galv
