#pragma once
// The desktops of the current case (FDesktops): the basic desktop and the ones the user added, the
// rubrics on them with every command that changes them, the case file that stores them, autosave,
// recovery and the patient-record hand-over. Windows call these and show what the hooks ask for.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "workspace/desktop/desktopnode.h"
#include "workspace/desktop/desktoprepertory.h"

namespace galv {

struct TGeneralInfo;

// A case text that is not a case file ("Neznámy formát súboru."), or a value in it that does not
// read. The message is UTF-8.
class ECaseFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A weight typed in the desktop that is no integer; the old weight stays.
class EDesktopConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TCaseAnswer { Yes, No, Cancel };

// Who asked for a save: the user (Save, Save as, Yes to a save question) or the autosave timer.
enum class TCaseSaveKind { User, Autosave };
// What the patient store made of a case handed back to it.
enum class TPatientCaseResult {
    Stored,    // written back into its record
    Refused,   // it belongs to no record any more; the store said so
    Deferred,  // the store is inside another operation's transaction: nothing written, nothing said
};

// What the desktops ask of the windows; every hook is optional.
struct TDesktopHooks {
    std::function<void(const QString& text)> ShowError;
    // A Yes/No question; true for Yes. Unset: No.
    std::function<bool(const QString& text)> Confirm;
    // A Yes/No/Cancel question. Unset: Cancel.
    std::function<TCaseAnswer(const QString& text)> AskYesNoCancel;
    std::function<void()> ClearResultGrid;
    // Takes one remedy out of the result and analysis grids.
    std::function<void(int32_t remId)> RemoveRemedyFromGrids;
    // Starts in-place editing of a rubric's name (column 0) or weight (column 1).
    std::function<void(TDesktopNode* node, int column)> StartEditing;
    // A rubric without remedies that is a cross reference: record it in the search history and list
    // the rubrics it refers to.
    std::function<void(int32_t symId, const QString& name)> ShowCrossReference;
    // After a case was read with unknown remedies: raise the compensated-evaluation button.
    std::function<void()> RaiseCompensationButton;
    // Desktop index whose rubrics changed; -1 when the desktop list or the current desktop changed.
    std::function<void(int desktopIndex)> DesktopChanged;
    // Another desktop became current: its tree takes the focus when it can.
    std::function<void(int desktopIndex)> DesktopSelected;
    std::function<void(const QString& caption)> CaptionChanged;

    // File commands: the chosen file, empty when the dialog was cancelled.
    std::function<QString()> ChooseOpenFile;
    std::function<QString()> ChooseSaveFile;
    // Puts a case file on top of the recently used list.
    std::function<void(const QString& fileName)> AddToMRU;
    // True for a file the patient store wrote in this run to hand a stored case over ("~$ID...");
    // whatever the name, no other file is one. Unset: no patient store, no file is one.
    std::function<bool(const QString& fileName)> IsPatientCaseFile;
    // Hands a case saved into such a file to the patient store, which decides where it belongs. A
    // refusal is told for every save of the user's and once per file for the autosave. Unset: refused.
    std::function<TPatientCaseResult(const QString& fileName, const std::string& bytes, TCaseSaveKind kind)>
        StorePatientCase;
};

// The outcome of adding a rubric.
enum class TAddRubricResult { Added, AlreadyOnDesktop, CrossReference, NoRemedies };

class TDesktops {
public:
    // The case's file name and modified mark are the workspace's (FCaseFileName, FCaseModified).
    TDesktops(TDesktopRepertory& repertory, TGeneralInfo& generalInfo, QString& caseFileName, bool& caseModified);
    ~TDesktops();
    TDesktops(const TDesktops&) = delete;
    TDesktops& operator=(const TDesktops&) = delete;

    TDesktopHooks Hooks;
    QString AppFolder;  // the program folder: temp.gvc and the patient hand-over files live there

    // --- The desktop list ---
    int Count() const { return static_cast<int>(FDesktops.size()); }
    TDesktop* Desktop(int i) const { return FDesktops[static_cast<size_t>(i)].get(); }
    int IndexOf(const TDesktop* desktop) const;
    int CurrentIndex() const { return FCurrentDesktopIndex; }
    TDesktop* CurrentDesktop() const;

    // One basic desktop "Základná", current; the grouped-rubric lists emptied.
    void ResetDesktops();
    // Appends a desktop named caption, or "Stratégia" + " " + the new count when caption is empty;
    // not selected; marks the case modified.
    TDesktop* AddDesktop(const QString& caption = {});
    // Deletes desktop index (not 0) and selects the basic desktop.
    void DeleteDesktop(int index);
    void SelectDesktop(int index);
    void SelectPreviousDesktop();
    void SelectNextDesktop();
    // The rename and delete commands: refuse the basic desktop with their messages; delete asks first.
    // A name of blanks only is refused with its message and the old name stays.
    bool RenameDesktop(int index, const QString& caption);
    bool DeleteDesktopCommand(int index);

    // --- Rubrics on the current desktop ---
    bool RubricOnDesktop(int32_t symId, const TDesktop* desktop) const;
    TAddRubricResult AddRubricToDesktop(const std::string& name, int32_t symId);
    TDesktopNode* AddCustomRubric();
    // Every selected rubric gets the automatic weight of its remedy count (when the first selected
    // node is a rubric); the result grid stays.
    void AssignAutoWeights();
    // Flips the positive or negative filter of every selected rubric.
    void ToggleFilter(bool positive);
    // A filter rubric named after the first family, holding the remedies of every family given.
    TDesktopNode* AddFamilyFilterRubric(bool positive, const std::string& firstFamilyName,
                                        const std::vector<std::vector<int32_t>>& familyRemedies);
    void AddNegativeFilterRemedy(int32_t remId);
    // Merges the selected rubrics into the first one (asks first); true when merged.
    bool GroupRubrics();
    // Puts the rubrics a merged rubric was made of back on the desktop; true when it was merged.
    bool UngroupRubrics();
    bool IsGroupedRubric(const TDesktopNode* node) const;
    const std::string* GroupHistory(const TDesktopNode* node) const;
    // Starts editing the focused rubric's name (column 0) or weight (column 1); marks the case modified.
    TDesktopNode* BeginEdit(int column);
    // Stores an edited text: the name, or the weight (EDesktopConvertError when it is no integer).
    void SetNodeText(TDesktopNode* node, int column, const QString& text);
    void DeleteRubrics();
    // Drops onto the current desktop: remedies of the materia medica browser become a custom rubric;
    // remedies (of the remedy lists or of families) onto a node join that node's rubric.
    TDesktopNode* DropBrowserRemedies(const std::vector<int32_t>& remIds);
    bool DropRemediesOnNode(TDesktopNode* target, const std::vector<int32_t>& remIds);
    // Sort modes of TGeneralInfo: rubrics 0 by name, 1 by weight; remedies 0 by abbreviation, 1 by grade.
    void SetRubricSortMode(int mode);
    void SetRemedySortMode(int mode);
    void SortDesktop(TDesktop* desktop);
    void SortChildren(TDesktopNode* rubric);

    // --- Case file ---
    // The case as text: every desktop (desktop null), or one desktop's selected rubrics.
    std::string SaveCaseText(const TDesktop* desktop) const;
    // Writes the case file (through a temporary file beside it); keepModified false clears the mark.
    // A patient hand-over file is then stored into the patient database and deleted; a case the store
    // did not take stays modified.
    void SaveCaseFile(const QString& fileName, const TDesktop* desktop, bool keepModified,
                      TCaseSaveKind kind = TCaseSaveKind::User);
    // Reads a case file: desktop null replaces the case, else its rubrics merge into that desktop
    // (rubrics already there are skipped). False when no repertory is open. ECaseFileError leaves the
    // case as it was. A file that was cut off, or held remedies or names that did not decode, loads
    // what could be read with the decoding warning, takes no file name and leaves the case modified:
    // only a save to a file the user chooses may replace what the file holds.
    bool LoadCaseFile(const QString& fileName, TDesktop* desktop, bool select, bool keepName);
    // The same from a case text in memory (merge history, clipboard).
    bool LoadCaseText(std::string_view text, TDesktop* desktop, bool select, bool keepName);
    // The selected rubrics of the current desktop as an enciphered case text.
    std::string SaveDesktopToString() const;

    // --- File commands ---
    QString CaseCaption() const;
    void UpdateCaption();
    // The save question of a modified case; false when the user cancels. dropped, when given, tells
    // whether the user answered No (the changes are to be dropped).
    bool AskSaveCase(bool* dropped = nullptr);
    void NewCase();
    // Open and the recently used list: ask to save first, unless the caller asked already and the user
    // answered No (dropped). When the user answered No and no case is then read (dialog cancelled,
    // file refused or unreadable), the case on screen is marked modified again.
    bool OpenCase(bool dropped = false);
    bool OpenCaseFile(const QString& fileName, bool dropped = false);
    bool SaveCase();
    bool SaveCaseAs();
    // Autosave: into the case's own file, else temp.gvc in the program folder (the mark stays then).
    void AutosaveCase();
    QString TempCaseFileName() const;
    bool TempCaseExists() const;
    // The recovery offer after an abnormal end; true when temp.gvc was read back.
    bool RecoverCase();
    // At a normal end.
    void DeleteTempCase();

    // A file the patient store handed a stored case over in (see the hook).
    bool IsPatientCaseFile(const QString& fileName) const;
    // Hands a saved hand-over file to the patient store; the file is deleted once it is stored.
    TPatientCaseResult StorePatientCase(const QString& fileName, TCaseSaveKind kind);

    // The case's state, shared with the workspace.
    QString& FCaseFileName;
    bool& FCaseModified;

    TDesktopRepertory& Repertory() const { return FRepertory; }
    TGeneralInfo& GeneralInfo() const { return FGeneralInfo; }

private:
    struct TGroupedRubric {
        TDesktopNode* Node;
        std::string History;  // enciphered case text of the rubrics it was merged from
    };

    TDesktopRepertory& FRepertory;
    TGeneralInfo& FGeneralInfo;
    std::vector<std::unique_ptr<TDesktop>> FDesktops;
    int FCurrentDesktopIndex = -1;
    std::vector<TGroupedRubric> FGroupedRubrics;

    void Modified() { FCaseModified = true; }
    void ClearResultGrid() const;
    void NotifyChanged(const TDesktop* desktop) const;
    void ShowError(const QString& text) const;
    bool Confirm(const QString& text) const;
    // Forgets grouped-rubric entries of nodes that are about to be freed.
    void ForgetGrouped(const TDesktopNode* rubric);
    void ForgetGroupedOf(const TDesktop* desktop);
    void RemoveRubric(TDesktop* desktop, TDesktopNode* rubric);
    void SetGroupHistory(TDesktopNode* rubric, std::string history);
    // LoadCaseFile and LoadCaseText: name is what the case is called after a whole read without keepName.
    bool ReadCase(std::string_view text, TDesktop* target, bool select, bool keepName, const QString& name);
    bool AddRemedyOnce(TDesktopNode* rubric, int32_t remId, int32_t grade, int32_t symId);
};

// The name pass phrase of case files.
constexpr const char* kCasePassphrase = "tbrim";
// Ciphers of the case file's enciphered attributes (rubric names, merge histories).
std::string EncryptCaseString(std::string_view text);
std::string DecryptCaseString(std::string_view text);
// True when text is well-formed Base64 (standard alphabet, padded to a multiple of four).
bool IsBase64Text(std::string_view text);
// Attribute values are written with ", <, >, & and control characters as character entities, so
// that a desktop name with them reads back; values without them are written as they are.
std::string EscapeCaseValue(std::string_view value);
std::string UnescapeCaseValue(std::string_view value);

}  // namespace galv
