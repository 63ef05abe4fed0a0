// The file commands of the case, autosave, recovery and the patient-record hand-over.
#include <QFile>
#include <QFileInfo>

#include "ground/messages/messages.h"
#include "storage/services/services.h"
#include "workspace/desktop/desktops.h"

namespace galv {

QString TDesktops::CaseCaption() const {
    QString caption = Msg(MsgId::CaseCaption);
    if (!FCaseFileName.isEmpty()) caption += QStringLiteral(" - ") + FCaseFileName;
    return caption;
}

void TDesktops::UpdateCaption() {
    if (Hooks.CaptionChanged) Hooks.CaptionChanged(CaseCaption());
}

bool TDesktops::AskSaveCase(bool* dropped) {
    if (dropped) *dropped = false;
    if (!FCaseModified) return true;
    const TCaseAnswer answer =
        Hooks.AskYesNoCancel ? Hooks.AskYesNoCancel(Msg(MsgId::AskSaveCase)) : TCaseAnswer::Cancel;
    bool result = true;
    if (answer == TCaseAnswer::Cancel) return false;
    if (answer == TCaseAnswer::Yes) {
        SaveCase();
        result = !FCaseModified;  // a cancelled save dialog keeps it modified
    }
    if (result) FCaseModified = false;
    if (dropped) *dropped = answer == TCaseAnswer::No;
    return result;
}

namespace {

// The user chose not to save because another case was to replace this one; when none does, the
// case on screen keeps its changes and so its modified mark, or the next New would drop it unasked.
class TUnsavedWhenNotOpened {
public:
    TUnsavedWhenNotOpened(bool& caseModified, bool dropped) : FMark(caseModified), FDropped(dropped) {}
    ~TUnsavedWhenNotOpened() {
        if (FDropped && !FOpened) FMark = true;
    }
    TUnsavedWhenNotOpened(const TUnsavedWhenNotOpened&) = delete;
    TUnsavedWhenNotOpened& operator=(const TUnsavedWhenNotOpened&) = delete;
    bool Opened(bool opened) {
        FOpened = opened;
        return opened;
    }

private:
    bool& FMark;
    bool FDropped;
    bool FOpened = false;
};

}  // namespace

void TDesktops::NewCase() {
    if (!AskSaveCase()) return;
    FCaseFileName.clear();
    ResetDesktops();
    UpdateCaption();
}

bool TDesktops::OpenCase(bool dropped) {
    if (!dropped && !AskSaveCase(&dropped)) return false;
    TUnsavedWhenNotOpened unsaved(FCaseModified, dropped);
    const QString fileName = Hooks.ChooseOpenFile ? Hooks.ChooseOpenFile() : QString();
    if (fileName.isEmpty()) return false;
    if (!unsaved.Opened(LoadCaseFile(fileName, nullptr, false, false))) return false;
    if (Hooks.AddToMRU) Hooks.AddToMRU(fileName);
    return true;
}

bool TDesktops::OpenCaseFile(const QString& fileName, bool dropped) {
    if (!dropped && !AskSaveCase(&dropped)) return false;
    TUnsavedWhenNotOpened unsaved(FCaseModified, dropped);
    if (!unsaved.Opened(LoadCaseFile(fileName, nullptr, false, false))) return false;
    if (Hooks.AddToMRU && !FCaseFileName.isEmpty()) Hooks.AddToMRU(FCaseFileName);
    return true;
}

bool TDesktops::SaveCase() {
    if (FCaseFileName.isEmpty()) return SaveCaseAs();
    SaveCaseFile(FCaseFileName, nullptr, false);
    if (Hooks.AddToMRU) Hooks.AddToMRU(FCaseFileName);
    return true;
}

bool TDesktops::SaveCaseAs() {
    const QString fileName = Hooks.ChooseSaveFile ? Hooks.ChooseSaveFile() : QString();
    if (fileName.isEmpty()) return false;
    const QString previous = FCaseFileName;
    FCaseFileName = fileName;
    try {
        SaveCaseFile(fileName, nullptr, false);
    } catch (...) {
        // The case is not in that file, so it must not carry its name (the autosave would write there).
        FCaseFileName = previous;
        UpdateCaption();
        throw;
    }
    if (Hooks.AddToMRU) Hooks.AddToMRU(fileName);
    return true;
}

QString TDesktops::TempCaseFileName() const { return AppFolder + QStringLiteral("/temp.gvc"); }

bool TDesktops::TempCaseExists() const { return QFileInfo::exists(TempCaseFileName()); }

void TDesktops::AutosaveCase() {
    if (!FCaseFileName.isEmpty())
        SaveCaseFile(FCaseFileName, nullptr, false, TCaseSaveKind::Autosave);
    else
        SaveCaseFile(TempCaseFileName(), nullptr, true, TCaseSaveKind::Autosave);
}

bool TDesktops::RecoverCase() {
    if (!TempCaseExists()) return false;
    const TCaseAnswer answer =
        Hooks.AskYesNoCancel ? Hooks.AskYesNoCancel(Msg(MsgId::AskRecoverCase)) : TCaseAnswer::Cancel;
    if (answer != TCaseAnswer::Yes) return false;
    if (!LoadCaseFile(TempCaseFileName(), nullptr, false, true)) return false;
    // The recovered case is in no file of the user's yet.
    FCaseModified = true;
    UpdateCaption();
    return true;
}

void TDesktops::DeleteTempCase() { QFile::remove(TempCaseFileName()); }

bool TDesktops::IsPatientCaseFile(const QString& fileName) const {
    // Not by the name: a case file of the user's (an object copied into FILES) may carry it too.
    return Hooks.IsPatientCaseFile && Hooks.IsPatientCaseFile(fileName);
}

TPatientCaseResult TDesktops::StorePatientCase(const QString& fileName, TCaseSaveKind kind) {
    if (!Hooks.StorePatientCase) return TPatientCaseResult::Refused;  // no patient store: the file stays
    const std::string bytes = VexaServices.LoadFileToString(fileName);
    const TPatientCaseResult result = Hooks.StorePatientCase(fileName, bytes, kind);
    if (result == TPatientCaseResult::Stored) QFile::remove(fileName);
    return result;
}

}  // namespace galv
