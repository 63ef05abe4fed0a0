#pragma once
// The remedy catalogue: the workspace's in-memory copy of the Remedies table of base.db3
// (FRemedyAbbrevs, FRemedyNames, FPolychrestFlags, FAbbrevRank, FNameRank, FRemedyEnabled,
// FMaxRemId and the remedy nodes in name order).
#include <QCollator>
#include <QStringList>
#include <vector>

namespace galv {

class TWorkspace;

// Remedy numbers above 9999 are user remedies; no catalogue comes near this.
constexpr int kMaxRemedyNumber = 1000000;

// (Re)loads the catalogue from base.db3 through BaseQuery; the first query opens the database.
// A missing base.db3 is reported by name (EWorkspaceDatabase) and not created; so is a remedy
// number above kMaxRemedyNumber.
void LoadRemedyList(TWorkspace& ws);
// The same, after the structure editor changed the remedies or the families.
void ReloadRemedyList(TWorkspace& ws);
// Every entry of FRemedyEnabled := 1.
void EnableAllRemedies(TWorkspace& ws);

// entry n := the position of entry n when all entries are sorted case-insensitively in the
// collator's locale; equal texts keep their index order, and empty entries come first.
std::vector<int> RankEntries(const QStringList& entries, const QCollator& collator);

}  // namespace galv
