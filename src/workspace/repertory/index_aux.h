#pragma once
// The four auxiliary index files of a repertory: remedy counts (ht_rcnt), notes flags (ht_notes),
// category-remedy statistics (ht_remcats) and the synthetic materia medica rows (ht_synmm). Builders
// read the repertory database (with the base database attached as GalvBaseData); loaders return the
// file's bytes, which the workspace keeps as the images of the open repertory; the readers below never
// read past the end of an image.
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

namespace galv {

class TDISqlite3UniDirQuery;

// ht_rcnt: 16-bit remedy count of rubric n at byte 2n - 1. symptomTable is accepted for the callers'
// sake; both statements use bridgeTable.
void BuildRemedyCountIndex(const std::string& symptomTable, const std::string& bridgeTable,
                           const QString& fileName, TDISqlite3UniDirQuery& query);
// Reads the file; EIndexFile when it cannot be read or has an odd length.
std::string LoadRemedyCountIndex(const QString& fileName);
// 0 for a rubric without an entry.
int GetRemedyCount(std::string_view image, int32_t symId);

// ht_notes: byte n - 1 is 1 when rubric n has notes (rows in SymNotesBridge).
void BuildNotesIndex(const QString& fileName, TDISqlite3UniDirQuery& query);
std::string LoadNotesIndex(const QString& fileName);
bool HasNotes(std::string_view image, int32_t symId);

// ht_remcats: C x N pairs of 32-bit (CatRemSymCount, CatRemPercent), pair N*(c-1)+(r-1).
struct TRemCatDims {
    int32_t RemCount = 0;  // N: "SELECT MAX(RemId) FROM Remedies WHERE SymCount>0"
    int32_t CatCount = 0;  // C: "SELECT MAX(CatId) FROM Categories"
};
TRemCatDims ReadRemCatDims(TDISqlite3UniDirQuery& query);
void BuildRemCatStatsIndex(const QString& fileName, TDISqlite3UniDirQuery& query);
struct TRemCatStatsLoad {
    std::string Image;
    int32_t Size = 0;
    int32_t RowLength = 0;  // N, the row length the readers use
    bool SizeMatches = true;  // false: "Súbor štatistík pre kategórie je poškodený." (the image is kept)
};
TRemCatStatsLoad LoadRemCatStats(const QString& fileName, TDISqlite3UniDirQuery& query);
// False when the pair lies outside the image or the table.
bool GetRemCatStats(std::string_view image, int32_t rowLength, int32_t catId, int32_t remId,
                    int32_t& symCount, int32_t& percent);

// ht_synmm: per rubric with remedies, ascending: SymId, k, then k entries RemId + Grade * 65536.
void BuildSynMMIndex(const std::string& bridgeTable, TDISqlite3UniDirQuery& maxQuery, const QString& fileName,
                     TDISqlite3UniDirQuery& rowQuery);
// Reads the file and checks that its records tile it exactly; EIndexFile otherwise.
std::string LoadSynMMIndex(const QString& fileName);
struct TSynMMRecord {
    int32_t SymId = 0;
    int32_t Count = 0;
    const unsigned char* Entries = nullptr;  // Count little-endian 32-bit entries
    int32_t RemId(int32_t i) const;
    int32_t Grade(int32_t i) const;
};
// Walks the records of an image; stops at the end or at the first record that does not fit.
class TSynMMReader {
public:
    explicit TSynMMReader(std::string_view image) : FImage(image) {}
    bool Next(TSynMMRecord& record);
    bool Damaged() const { return FDamaged; }

private:
    std::string_view FImage;
    size_t FPos = 0;
    bool FDamaged = false;
};
// Empty when the image is sound, else the reason.
std::string CheckSynMMImage(std::string_view image);

}  // namespace galv
