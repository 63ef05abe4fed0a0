#pragma once
// A rubric's details without adding it anywhere: its remedies coloured by grade, its notes, the
// English wording of a translated rubric, the rubrics a cross-reference rubric points to, and the
// remedies with grades for the symptom-remedy window. Each text has a pure builder over rows (tested
// and fuzzed on its own) and a reader that runs the repertory's statements.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>
#include <vector>

#include "storage/base/usertext.h"

namespace galv {

class TWorkspace;

// Items separated by ", " with a line break after every perLine-th item (perLine < 1: none); Finish
// removes only the separator actually at the end.
class TMarkupListBuilder {
public:
    explicit TMarkupListBuilder(int perLine) : FPerLine(perLine) {}
    void Add(const QString& item);
    QString Finish();

private:
    QString FText;
    int FPerLine;
    int FCount = 0;
};

struct TRemedyGradeRow {
    int32_t RemId = 0;
    int32_t Grade = 0;
};

// The remedies text: each remedy in its grade's colour (grades 2 to 4 bold), " (grade)" after the
// abbreviation when showGrades; rows with other grades or unknown remedies add nothing.
QString RubricRemediesHtml(const std::vector<TRemedyGradeRow>& rows, const QStringList& abbrevs, bool showGrades,
                           int perLine);
// The rubric's rows in the order of RemedySortMode (grade first when 1, then name).
std::vector<TRemedyGradeRow> ReadRubricRemedies(TWorkspace& ws, int32_t symId);
QString GetRubricRemediesHtml(TWorkspace& ws, int32_t symId, int perLine);

// Notes: the notes index says which rubrics have any.
bool HasNote(const TWorkspace& ws, int32_t symId);
struct TNoteRow {
    std::string Phrase;  // code page 1250
    std::string Note;
};
// Each row as '"phrase"  -  note' (without a phrase just the note), a long note broken once at the
// first blank from its 120th character on, rows separated by an empty line. Code page 1250.
std::string RubricNoteText(const std::vector<TNoteRow>& rows);
// Empty unless HasNote.
std::string GetRubricNote(TWorkspace& ws, int32_t symId);

// The wording of the rubric in the repertory's Symptoms table (the last row read); code page 1250.
std::string GetEnglishOriginal(TWorkspace& ws, int32_t symId);

// Cross references.
bool IsXRefRubric(const TWorkspace& ws, int32_t symId);
std::vector<int32_t> GetXRefTargets(TWorkspace& ws, int32_t symId);

// One row of the symptom-remedy window.
struct TSymRemNodeRec {
    int32_t RemId = 0;
    int32_t Grade = 0;
    bool Polychrest = false;
};
// Sorted as the window shows them: by grade (higher first) when sortMode is 1, then by the remedy's
// position in name order (nameRank; remedies outside it last, by number).
void SortSymptomRemedies(std::vector<TSymRemNodeRec>& rows, int sortMode, const std::vector<int>& nameRank);
std::vector<TSymRemNodeRec> ReadSymptomRemedies(TWorkspace& ws, int32_t symId);

}  // namespace galv
