#pragma once
// The patient search: one word in chosen fields of the persons, diagnoses and treatments. The word is
// found regardless of letter case; the case in which it was typed chooses where in a word it must
// stand, and only its first occurrence in a field is tested.
#include <QString>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "patients/core/patdata.h"
#include "patients/core/patsearch_types.h"

namespace galv {

namespace patsearch {
// Tab, line feed, carriage return, blank and the printable ASCII characters other than letters and digits.
bool IsDelimiter(char c);
int GetWordCaseClass(const QString& word);
TCondition MakeCondition(const QString& word);
// The 1-based position of the first occurrence when its place suits the case class, else 0.
int MatchCondition(const TCondition& c, std::string_view text);
}  // namespace patsearch

class TPatSearch {
public:
    explicit TPatSearch(TPatData& data) : data_(data) {}
    // Called once per visited row.
    std::function<void()> OnStep;

    int CountSearchItems(bool persons, bool diagnoses, int persId, bool allPersons, bool treatments);
    int SearchPersons(const QString& word, const std::array<bool, 5>& items, std::vector<TSearchResultRec>& out);
    int SearchStates(const QString& word, const std::array<bool, 5>& items, int persId, std::vector<TSearchResultRec>& out);
    int SearchTreatments(const QString& word, const std::array<bool, 4>& items, int persId,
                         std::vector<TSearchResultRec>& out);
    // The whole search of the dialog (the word trimmed first).
    TSearchOutcome Run(const QString& word, const TSearchOptions& options);

private:
    void step() {
        if (OnStep) OnStep();
    }
    TPatData& data_;
};

}  // namespace galv
