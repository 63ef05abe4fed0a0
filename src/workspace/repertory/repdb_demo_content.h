#pragma once
// The fixed word lists the demo data is combined from (UTF-8 literals).
#include <cstddef>

namespace galv::demo {

struct TDemoRemedy {
    const char* Name;
    const char* Abbrev;
    bool Polychrest;
};

// Remedy numbers are the 1-based positions in this list.
extern const TDemoRemedy kRemedies[];
extern const size_t kRemedyCount;

struct TDemoSymptom {
    const char* Sk;
    const char* En;
    const char* SkAlt;  // a second Slovak wording (phrase 2), or nullptr
};

struct TDemoChapter {
    const char* Sk;
    const char* En;
    int Category;  // 1..4
    const TDemoSymptom* Symptoms;
    size_t SymptomCount;
};

extern const TDemoChapter kChapters[];
extern const size_t kChapterCount;

struct TDemoPhrase {
    const char* Sk;
    const char* En;
};
extern const TDemoPhrase kModalities[];
extern const size_t kModalityCount;

extern const char* const kCategoryNames[];  // index CatId - 1
extern const size_t kCategoryCount;

extern const char* const kNoteSentences[];
extern const size_t kNoteSentenceCount;
extern const TDemoPhrase kNoteConditions[];  // NCID = index + 1
extern const size_t kNoteConditionCount;

struct TDemoFamily {
    int Id;
    int ParentId;  // 0: a top family
    const char* Name;
    const char* Members;  // remedy abbreviations separated by blanks
};
extern const TDemoFamily kFamilies[];
extern const size_t kFamilyCount;

struct TDemoRelation {
    const char* Table;
    const char* From;
    const char* To;
};
extern const TDemoRelation kRelations[];
extern const size_t kRelationCount;

struct TDemoTranslation {
    const char* Svk;
    const char* Cze;
    const char* Eng;
};
extern const TDemoTranslation kTranslations[];
extern const size_t kTranslationCount;

}  // namespace galv::demo
