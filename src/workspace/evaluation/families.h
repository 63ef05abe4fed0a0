#pragma once
// The remedy families of the base database as a tree: each family with its remedies (inner families
// also hold the remedies of their leaf descendants), the index from a remedy to the families of the
// family-1 subtree that hold it (for the family analysis), and the remedy search of the families window.
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "workspace/evaluation/evaluation.h"

namespace galv {

class TDISqlite3UniDirQuery;

// A row of "SELECT FamId, FamParentId, FamilyName FROM Families ORDER BY FamOrderId".
struct TFamilyRow {
    int32_t FamId = 0;
    bool HasParent = false;  // FamParentId is neither null nor empty
    int32_t ParentId = 0;
    std::string Name;  // code page 1250
};
// A row of the family-remedy join, ordered by FamId and then by abbreviation.
struct TFamilyRemedyRow {
    int32_t FamId = 0;
    int32_t RemId = 0;
};

// Runs the two statements of the families window on the base database.
void LoadFamilyRows(TDISqlite3UniDirQuery& query, std::vector<TFamilyRow>& families,
                    std::vector<TFamilyRemedyRow>& remedies);

struct TFamilyNode {
    int32_t FamId = 0;
    std::string FamilyName;
    std::vector<int32_t> Remedies;  // remedy numbers, without duplicates
    int32_t Parent = -1;            // node index, -1 at the top level
    std::vector<int32_t> Children;  // node indices in the order read
};

class TFamilyIndex : public IFamilySource {
public:
    // Builds the tree. A family whose parent was not read before it raises
    // EEvaluation("Not a parent-child hierarchy"), leaving the families read so far.
    // abbrevRank: position of each remedy number in abbreviation order (the remedy catalogue's FAbbrevRank).
    void Build(const std::vector<TFamilyRow>& families, const std::vector<TFamilyRemedyRow>& remedies,
               const std::vector<int>& abbrevRank);
    void Clear();

    // Nodes in the order read (a parent before its children).
    const std::vector<TFamilyNode>& Nodes() const { return FNodes; }
    std::vector<int32_t> TopLevel() const;
    // Node index of a family, -1 when unknown.
    int32_t FindFamily(int32_t famId) const;
    // The same; EEvaluation("Families evaluation internal error.") when unknown (GotoFamily).
    int32_t FamilyNode(int32_t famId) const;
    // Node indices in pre-order (the order the tree shows them).
    std::vector<int32_t> PreOrder() const;

    void GetFamiliesOfRemedy(int32_t remId, std::vector<int32_t>& famIds) const override;
    void GetFamilyInfo(int32_t famId, std::string& name, int32_t& remedyCount) const override;

private:
    std::vector<TFamilyNode> FNodes;
    std::vector<int32_t> FFamilyNodes;                 // node indices by ascending FamId
    std::vector<std::vector<int32_t>> FRemedyFamilies;  // by remedy number: FamIds, ascending
};

// The search pattern of "Hľadať liek": trimmed; "*" appended when the text is longer than one
// character and ends in a lower-case letter, "*" put in front when it starts with one. Empty: no search.
QString FamilySearchPattern(const QString& text);
// File-mask match ("*" any run, "?" one character), case-insensitive.
bool MatchesMask(const QString& text, const QString& mask);
// Walks the tree in pre-order from startNode (-1: the first node) and tests the remedies of the leaf
// families; skipStart leaves out the start node's own remedies ("Hľadať ďalší"). Returns the node
// index of the first leaf with a remedy whose full name matches, or -1.
int32_t FindRemedyFamily(const TFamilyIndex& index, const std::vector<QString>& remedyNames,
                         const QString& pattern, int32_t startNode, bool skipStart);

}  // namespace galv
