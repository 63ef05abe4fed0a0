#pragma once
// The records of the patient search, apart from the store so that windows can hold them.
#include <QString>
#include <array>
#include <string>
#include <vector>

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

}  // namespace galv
