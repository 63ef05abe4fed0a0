/*
 * Saves and loads a TOptionsItem as one section of an ini file. Both directions walk the table
 * that properties() builds, which pairs each key with a kind and a pointer to its field, so a
 * setting listed there is written and read alike. Loading changes only the fields whose key it
 * finds and returns the names of the others. A field that isn't in the table is neither stored nor
 * reported.
 */
#include "workspace/types/options.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "storage/base/inifile.h"

namespace galv {

// The defaults come from the member initialisers in the class.
TOptionsItem::TOptionsItem() = default;

namespace {

// The kind decides which type the field pointer is cast to: int, bool, double or QString. A table
// entry whose kind doesn't match its field would read or write memory as the wrong type.
enum class Kind { Integer, Boolean, Float, String };

// One stored property: its key and a reference to the field behind it.
struct Prop {
    QString name;
    Kind kind;
    void* field;
};

// The pointers lead into o itself, so the table must not outlive it, and writing through them
// changes o.
std::vector<Prop> properties(TOptionsItem& o) {
    std::vector<Prop> p = {
        {"Name", Kind::String, &o.Name},
        {"Tag", Kind::Integer, &o.Tag},
        {"AutoWeights", Kind::Boolean, &o.AutoWeights},
        {"RunMaximized", Kind::Boolean, &o.RunMaximized},
        {"ShowTipsOnStartup", Kind::Boolean, &o.ShowTipsOnStartup},
        {"ShowRemedyCount", Kind::Boolean, &o.ShowRemedyCount},
        {"DefaultSortMethod", Kind::Integer, &o.DefaultSortMethod},
        {"DefaultRubricSortMethod", Kind::Integer, &o.DefaultRubricSortMethod},
        {"EvaluationMethod", Kind::Integer, &o.EvaluationMethod},
        {"CompensatedRepertory", Kind::Boolean, &o.CompensatedRepertory},
        {"DefaultRepertory", Kind::Integer, &o.DefaultRepertory},
        {"SearchType", Kind::Integer, &o.SearchType},
        {"MMFixedPitchFontsOnly", Kind::Boolean, &o.MMFixedPitchFontsOnly},
        {"MMFontName", Kind::String, &o.MMFontName},
        {"MMFontSize", Kind::Integer, &o.MMFontSize},
        {"ShowRemedyGrades", Kind::Boolean, &o.ShowRemedyGrades},
        {"ShowRemedyinRepView", Kind::Boolean, &o.ShowRemedyinRepView},
        {"RepCompensationLevel", Kind::Integer, &o.RepCompensationLevel},
        {"AutoWeightModel", Kind::Integer, &o.AutoWeightModel},
        {"MaxGrade", Kind::Integer, &o.MaxGrade},
    };
    // Keys count from 1 and the array from 0: MRU[0] is stored as MRU1 and MRU[4] as MRU5.
    for (int i = 0; i < 5; ++i) p.push_back({QString("MRU%1").arg(i + 1), Kind::String, &o.MRU[i]});
    for (int i = 0; i < 10; ++i)
        p.push_back({QString("SearchHistory%1").arg(i + 1), Kind::String, &o.SearchHistory[i]});
    // Grades index their arrays directly, so element 0 of GradeColor and GradeWeight is never
    // stored.
    for (int g = 1; g <= 4; ++g) {
        p.push_back({QString("Grade%1Color").arg(g), Kind::Integer, &o.GradeColor[g]});
        p.push_back({QString("Grade%1Weight").arg(g), Kind::Float, &o.GradeWeight[g]});
    }
    // Keys stand in alphabetical order of the property names, without regard to case.
    std::sort(p.begin(), p.end(), [](const Prop& a, const Prop& b) {
        // Digits compare as characters, so SearchHistory10 comes between SearchHistory1 and
        // SearchHistory2.
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return p;
}

}  // namespace

void SaveOptionsToIni(const TOptionsItem& options, TIniFile& ini, const QString& section) {
    ini.EraseSection(section);
    auto& o = const_cast<TOptionsItem&>(options);  // the property table is shared with loading; nothing is changed
    for (const Prop& p : properties(o)) {
        switch (p.kind) {
        case Kind::Integer: ini.WriteString(section, p.name, QString::number(*static_cast<int*>(p.field))); break;
        case Kind::Boolean:
            ini.WriteString(section, p.name, *static_cast<bool*>(p.field) ? QStringLiteral("True") : QStringLiteral("False"));
            break;
        // FloatToText and the TextToFloat used in loading belong together; change the number
        // format in both.
        case Kind::Float: ini.WriteString(section, p.name, TIniFile::FloatToText(*static_cast<double*>(p.field))); break;
        case Kind::String: ini.WriteString(section, p.name, *static_cast<QString*>(p.field)); break;
        }
    }
}

QString LoadOptionsFromIni(TOptionsItem& o, const TIniFile& ini, const QString& section) {
    QStringList missing;
    for (const Prop& p : properties(o)) {
        auto value = ini.Value(section, p.name);
        // A key without a value still counts as present when a subsection has its name, such as
        // Options\Name. It goes on with an empty text: a String becomes empty and a Boolean keeps
        // its value.
        if (!value && !ini.SectionExists(section + "\\" + p.name)) {
            missing << p.name;
            continue;
        }
        QString v = value.value_or(QString());
        switch (p.kind) {
        case Kind::Integer: *static_cast<int*>(p.field) = TIniFile::TextToInteger(v).value_or(0); break;
        case Kind::Float: *static_cast<double*>(p.field) = TIniFile::TextToFloat(v).value_or(0.0); break;
        case Kind::String: *static_cast<QString*>(p.field) = v; break;
        case Kind::Boolean:
            // An identifier that is neither True nor False leaves the setting as it was and the
            // remaining keys are still read.
            if (v.trimmed().compare("True", Qt::CaseInsensitive) == 0)
                *static_cast<bool*>(p.field) = true;
            else if (v.trimmed().compare("False", Qt::CaseInsensitive) == 0)
                *static_cast<bool*>(p.field) = false;
            break;
        }
    }
    // The names follow the table's order, without spaces, as in "MaxGrade,Tag"; the result is
    // empty when every key was found.
    return missing.join(',');
}

}  // namespace galv
