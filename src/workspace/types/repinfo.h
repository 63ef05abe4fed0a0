#pragma once
// The records that describe the open repertory:
//  - TRepSettings: one repertory's stored settings (a row of the catalogue, or the shared row 9999
//    plus the Dimensions row for a user structure);
//  - TRepGeneralInfoData: the open repertory's files, tables and state (FRepInfo, null when none);
//  - TGeneralInfo: the workspace's shared display and text-access state (FGeneralInfo).
// SQL fragments and index images are bytes (std::string); file names and display names are QString.
#include <QString>
#include <array>
#include <string>

namespace galv {

// Ids of the catalogue: built-in repertories, the row shared by all user structures, and the first
// id a user structure opened as a repertory can have.
constexpr int kFirstBuiltInRepId = 1000;
constexpr int kLastBuiltInRepId = 1019;
constexpr int kDefaultRepId = 1000;
constexpr int kStructureSettingsRepId = 9999;
constexpr int kFirstStructureRepId = 2000;

inline bool IsStructureRepId(int repId) { return repId >= kFirstStructureRepId; }

struct TRepSettings {
    // Grade4Weight ... Grade1Weight as GradeWeight[4] ... GradeWeight[1] (the catalogue stores tenths).
    std::array<double, 5> GradeWeight{0, 0, 0, 0, 0};
    // Grade4Color ... Grade1Color as GradeColor[4] ... GradeColor[1] (Windows colour values 0x00BBGGRR).
    std::array<int, 5> GradeColor{0, 0, 0, 0, 0};
    int AutoWeightModel = 0;
    int RepCompensationLevel = 0;
    bool RepCompensation = false;
    int MaxGrade = 0;
    bool NotFound = true;
    QString MainFilePath;  // as stored in the catalogue
    QString TreeFilePath;
    QString DataPwd;  // user structures: the enciphered database password
    std::string BridgeTable;
    std::string TreeTable;
    std::string TreePKID;
    std::string TreeParentId;
    std::string TreeTextCol;
    bool NonASCII = false;
    QString RepName;
};

class TRepGeneralInfoData {
public:
    QString WordListFileName;          // ht_wrd_<id>.idx
    QString PlainWordListFileName;     // ht_wrdp_<id>.idx
    QString WordIndexFileName;         // ht_wrdi_<id>.idx
    QString SymptomsListFileName;      // ht_symp_<id>.idx
    QString SymptomsIndexFileName;     // ht_sympi_<id>.idx
    QString RemedyCountIndexFileName;  // ht_rcnt_<id>.idx
    QString NotesIndexFileName;        // ht_notes_<id>.idx
    QString RemCatStatsFileName;       // ht_remcats_<id>.idx
    bool NotesAvailable = false;
    bool ContainsNonASCIICharacters = false;
    bool DisplayUppercase = false;  // nothing sets it; rubric texts keep their case
    bool CompensationNotAllowed = false;
    QString MainDatabaseFileName;  // resolved against the program folder
    QString TreeDatabaseFileName;
    QString SynMMFileName;  // ht_synmm_<id>.idx
    QString RepertoryName;
    std::string BridgeTable;
    std::string TreeTable;
    std::string TreePKID;
    std::string TreeParentId;
    std::string TreeTextColId;
    std::string DatabasePassword;  // user structures: the deciphered password; built-in: empty
    int RepId = 0;
    int MaxSymId = 0;  // set by the word-index loader

    bool Opened = false;  // set only after everything was loaded

    // The index file name of one kind ("wrd", "symp", "rcnt", ...) beside the main database.
    QString IndexFileName(const char* kind) const;
    // Fills the nine index file names from MainDatabaseFileName and RepId.
    void SetIndexFileNames();
};

struct TGeneralInfo {
    bool NonASCIITexts = false;
    bool MultiPhrase = false;
    std::string IdColumn;
    std::string PhraseColumn;
    std::string TextColumn;
    std::string SymptomTable;
    std::string PhraseFilter;
    std::string RemedyCountImage;  // ht_rcnt
    std::string NotesImage;        // ht_notes
    std::string RemCatStatsImage;  // ht_remcats
    int RemCatStatsSize = 0;
    std::string SynMMImage;  // ht_synmm
    std::string XRefFlags;   // one character per rubric id, '1' for a cross-reference source
    int RemedySortMode = 1;
    int RubricSortMode = 0;
    std::string NotePhraseColumn;
    std::string OrderClause;
    int SymRemRubric = -1;
    bool AutoWeights = true;
    int AutoWeightModel = 1;
    // Grade4Color ... Grade1Color as GradeColor[4] ... GradeColor[1].
    std::array<int, 5> GradeColor{0, 0xFFFFC6, 0xA6FFFF, 0x77FFBB, 0x0080FF};
    bool ShowRemedyCount = false;

    // Rubric n (counted from 1) is the source of a cross-reference.
    bool IsXRefSource(int symId) const {
        return symId >= 1 && static_cast<size_t>(symId) <= XRefFlags.size() && XRefFlags[symId - 1] != '0';
    }
};

}  // namespace galv
