#pragma once
// The patient search: one word in chosen fields of the persons, diagnoses and treatments. The word is
// found regardless of letter case; the case in which it was typed chooses where in a word it must
// stand, and only its first occurrence in a field is tested.
#include <QString>
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "patients/core/patdata.h"

namespace galv {

struct TCondition {
    std::string Word;  // lower case, code page 1250
    int CaseClass = 2;
};

// A node of the results tree.
struct TSearchResultRec {
    enum TKind { Person = 0, Diagnosis = 1, Treatment = 2 };
    TKind Kind = Person;
    QString NameText;
    QString DescriptionText;
    int PersId = -1, StateId = -1, StateResId = -1, TreatmentId = -1, TreatResId = -1;
};

// The dialog's check lists; the defaults are its own.
struct TSearchOptions {
    bool Persons = true, Diagnoses = true, Treatments = true;
    // "Meno", "Adresa", "Komentár", "Telefónne čísla", "E-mailová adresa"
    std::array<bool, 5> PersonItems{true, true, true, true, true};
    // "Popis diagnózy", "Detaily diagnózy", "Popisy objektov", "Komentáre objektov", "Obsah objektov"
    std::array<bool, 5> DiagnosisItems{true, true, true, true, false};
    // "Typ lieku", "Názov lieku", "Dávkovanie", "Poznámky"
    std::array<bool, 4> TreatmentItems{true, true, true, true};
    int PersId = -1;  // -1: diagnoses and treatments of all persons
};

struct TSearchOutcome {
    std::vector<TSearchResultRec> Results;  // persons, then diagnoses, then treatments
    int Persons = 0, Diagnoses = 0, Treatments = 0;
};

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
