#pragma once
// The archive manager: opens or creates an archive, adds files by writing a new archive (the old
// members' blocks copied unchanged, then the new members) that replaces the old file in one rename,
// and extracts members. Questions, message boxes, the wait cursor and message pumping go through
// TArchivePrompts, so the logic needs no user interface and tests can answer.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "storage/archive/archivefile.h"

namespace galv {

namespace bwarc {
class TCompressor;
class TExpander;
}  // namespace bwarc

enum class TPromptAnswer { Yes, No, Cancel };

struct TArchivePrompts {
    // A question with Yes and No (and Cancel when withCancel). Unset: Yes, the answer that goes on.
    std::function<TPromptAnswer(const QString& text, const QString& caption, bool withCancel)> Ask;
    // A message box with OK (errors and notices). Unset: nothing is shown; the text still goes to the log.
    std::function<void(const QString& text, const QString& caption)> ShowMessage;
    std::function<void(bool busy)> WaitCursor;
    // Lets the user interface process pending events during a long extraction.
    std::function<void()> ProcessMessages;
};

class TArchiveManager {
public:
    static constexpr const char* kDefaultExtension = "bw";

    TArchiveManager();
    virtual ~TArchiveManager();
    TArchiveManager(const TArchiveManager&) = delete;
    TArchiveManager& operator=(const TArchiveManager&) = delete;

    TArchivePrompts Prompts;
    std::function<void(int percent)> OnProgress;
    std::function<void(const QString&)> OnStatus;
    std::function<void(const QString&)> OnLog;
    std::function<void()> OnCentralDirChange;

    // Opens the archive, or creates an empty one when it does not exist (asking first with
    // askToCreate; any answer but Yes raises EUserCancel). A damaged archive raises ESignatureWrong or
    // EArchiveCorrupt and stays unchanged.
    void OpenArchive(const QString& fileName, bool askToCreate);
    void CloseArchive();
    bool IsOpen() const { return FArchive != nullptr; }
    const QString& ArchiveFullName() const { return FFullName; }
    const TCentralDir& CentralDir() const;

    // Adds the files (names taken relative to folder when it is not empty). Returns how many were added.
    int AddList(const QStringList& fileNames, const QString& folder = {});

    struct TExtractTotals {
        int Files = 0;        // members extracted
        int64_t Bytes = 0;    // their uncompressed sizes
        int Failed = 0;       // members refused or damaged; nothing of them was written
    };
    // Extracts the members (indexes into CentralDir().Headers) into DestinationFolder. A member whose
    // name is not a plain file name, or whose data fails its CRC, fails alone; a member that does not
    // decode raises EArchiveCorrupt/EBitModeOverrun and ends the extraction. A failed member never
    // leaves output behind, and an existing file is replaced only by a completely extracted one.
    TExtractTotals ExtractList(const std::vector<int>& members);
    QString DestinationFolder;
    // Extracts one member (an index into CentralDir().Headers) into memory: its bytes are appended to
    // out, for which the size its record states is reserved first. False when there is no such member
    // or its data fails its CRC; a member that does not decode raises like ExtractList.
    bool ExtractToString(int index, std::string& out);

    // The full name an archive name stands for: absolute, with the default extension when it has none.
    static QString ArchiveFileName(const QString& fileName);

protected:
    virtual void DoProgress(int percent);
    virtual void DoStatus(const QString& text);
    virtual void AddLog(const QString& text);

private:
    TPromptAnswer Ask(const QString& text, const QString& caption, bool withCancel);
    void ShowMessage(const QString& text, const QString& caption);
    void ExtractMember(const TCentralFileHeader& h, TExtractTotals& totals);
    // Decodes the member's blocks in order and hands each on to write. False when a block fails its CRC
    // (none after it is decoded); raises EArchiveCorrupt when the member does not decode to the sizes
    // its record states.
    bool ExpandMember(const TCentralFileHeader& h, const std::function<void(const uint8_t* block, int32_t n)>& write);

    std::unique_ptr<TArchiveFile> FArchive;
    QString FFullName;
    std::unique_ptr<bwarc::TCompressor> FCompressor;
    std::unique_ptr<bwarc::TExpander> FExpander;
    // Work buffers kept for the manager's life, so blocks allocate nothing.
    std::vector<uint8_t> FBlock;
    std::vector<uint8_t> FCoded;
};

// Refuses names that are empty, "." or ".." (the name part never holds a separator).
bool IsSafeMemberName(const std::string& namePart);

}  // namespace galv
