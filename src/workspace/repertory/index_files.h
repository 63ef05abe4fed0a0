#pragma once
// The nine index files of a repertory, their names, whole-file reading and the replace-when-complete
// writing shared by every index builder.
#include <QString>
#include <stdexcept>
#include <string>
#include <vector>

namespace galv {

// An index file that cannot be read, is damaged, or cannot be written. what() is the Slovak message
// for the user (UTF-8), naming the file.
class EIndexFile : public std::runtime_error {
public:
    EIndexFile(const QString& fileName, const QString& message);
    const QString& FileName() const { return FFileName; }
    QString Message() const { return QString::fromUtf8(what()); }

private:
    QString FFileName;
};

// Full paths of one repertory's index files: folder of its main database + "ht_<kind>_<RepId>.idx".
struct TIndexFileNames {
    QString WordList;        // ht_wrd
    QString PlainWordList;   // ht_wrdp
    QString WordIndex;       // ht_wrdi
    QString SymptomsList;    // ht_symp
    QString SymptomsIndex;   // ht_sympi
    QString RemedyCount;     // ht_rcnt
    QString NotesIndex;      // ht_notes
    QString RemCatStats;     // ht_remcats
    QString SynMM;           // ht_synmm
    QString SearchOrder;     // ht_order: optional, derived from the word index (search_order.h)
};

class TRepGeneralInfoData;
// The nine names as the repertory description holds them.
TIndexFileNames IndexFileNamesOf(const TRepGeneralInfoData& repInfo);

// folder may end with a separator or not.
QString IndexFileName(const QString& folder, const char* kind, int repId);
TIndexFileNames MakeIndexFileNames(const QString& folder, int repId);

// Reads a whole file into a byte string; EIndexFile when it cannot be opened or read.
std::string ReadIndexFile(const QString& fileName);

// A set of files written beside their targets under temporary names and renamed over the targets only
// by Commit(), so a failed build leaves the previous files in place. Uncommitted files are removed.
class TIndexFileSet {
public:
    TIndexFileSet() = default;
    ~TIndexFileSet();
    TIndexFileSet(const TIndexFileSet&) = delete;
    TIndexFileSet& operator=(const TIndexFileSet&) = delete;

    // Returns the temporary name to write instead of target.
    QString Add(const QString& target);
    void Commit();
    void Discard();

private:
    std::vector<std::pair<QString, QString>> FFiles;  // (temporary, target)
};

// Writes bytes to fileName through a temporary file that replaces it when complete.
void SaveIndexFile(const QString& fileName, const std::string& bytes);

}  // namespace galv
