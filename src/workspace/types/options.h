#pragma once
// TOptionsItem: the user's settings, stored in the "Options" section of galv.cfg.
#include <QString>
#include <array>

namespace galv {

class TIniFile;

class TOptionsItem {
public:
    TOptionsItem();  // the defaults of a first start

    // Component properties, stored like the others.
    QString Name;
    int Tag = 0;

    bool AutoWeights = true;
    bool RunMaximized = true;
    std::array<QString, 5> MRU;             // MRU1 ... MRU5, newest first
    std::array<QString, 10> SearchHistory;  // SearchHistory1 ... SearchHistory10
    bool ShowTipsOnStartup = true;
    bool ShowRemedyCount = true;
    int DefaultSortMethod = 1;
    int DefaultRubricSortMethod = 0;
    int EvaluationMethod = 0;
    bool CompensatedRepertory = true;
    int DefaultRepertory = 1000;
    int SearchType = 0;
    bool MMFixedPitchFontsOnly = true;
    QString MMFontName = QStringLiteral("Courier New");
    int MMFontSize = 10;
    bool ShowRemedyGrades = true;
    bool ShowRemedyinRepView = true;
    // Grade4Color ... Grade1Color as GradeColor[4] ... GradeColor[1] (Windows colour values, 0x00BBGGRR).
    std::array<int, 5> GradeColor{0, 0xFFFFC6, 0xA6FFFF, 0x77FFBB, 0x0080FF};
    int RepCompensationLevel = 0;
    int AutoWeightModel = 1;
    // Grade4Weight ... Grade1Weight as GradeWeight[4] ... GradeWeight[1].
    std::array<double, 5> GradeWeight{0, 0, 0, 0, 0};
    int MaxGrade = 0;
};

// Stores every property into the section (erased first), keys in alphabetical order of the names.
void SaveOptionsToIni(const TOptionsItem& o, TIniFile& ini, const QString& section = QStringLiteral("Options"));
// Loads the properties that have a key; the others keep their values. Returns the comma-separated
// names of the properties that had no key. A value that does not convert leaves the property as it was
// for Booleans and reads as 0 for numbers.
QString LoadOptionsFromIni(TOptionsItem& o, const TIniFile& ini, const QString& section = QStringLiteral("Options"));

}  // namespace galv
