#pragma once
// Relations between remedies from the base remedy database (antidotes, remedies that follow well,
// complementary and incompatible ones) and the texts of the remedy popup and its balloons.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace galv {

class TWorkspace;

// 0 antidoted by, 1 antidotes, 2 follows well after, 3 followed well by, 4 complementary with,
// 5 incompatible with.
constexpr int kRemedyRelationKinds = 6;

// The remedy numbers of one relation in the order of their abbreviations; kinds 4 and 5 read both
// directions. An unknown kind gives nothing.
std::vector<int32_t> GetRemedyRelations(TWorkspace& ws, int32_t remId, int kind);

// Abbreviations separated by ", ", ten per line; numbers the catalogue lacks are skipped.
QString RemedyListToHtml(const std::vector<int32_t>& list, const QStringList& abbrevs);

// The caption pattern of a relation kind ("%s je antidotovaný..."), filled with a remedy's name.
QString RelationCaption(int kind, const QString& remedyName);
// The text of one relation's balloon: the list, or "Žiadne známe lieky".
QString RelationBalloonText(const std::vector<int32_t>& list, const QStringList& abbrevs);
// Every relation under its bold heading (the name escaped), one block per kind.
QString AllRelationsHtml(const std::vector<std::vector<int32_t>>& lists, const QString& remedyName,
                         const QStringList& abbrevs);

// The ten captions of the remedy popup for a remedy name, in menu order: remove, materia medica,
// synthetic materia medica, relations submenu, all relations, then kinds 0 to 5. '&' in the name stays
// visible.
QStringList RemedyPopupCaptions(const QString& remedyName);

}  // namespace galv
