#pragma once
// The order of rubric texts in the search list: the user's collation (Slovak rules where the system
// has them), equal texts by rubric id.
#include <QCollator>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

namespace galv {

class TRubricCollation {
public:
    // Slovak collation when the system knows its rules (ch after h), else the fallback below.
    TRubricCollation();
    // A given locale; forceFallback uses the fallback whatever the system offers.
    explicit TRubricCollation(const QLocale& locale, bool forceFallback = false);

    // True when the system's collation is used; false for the fallback: texts compared without
    // diacritics and case first, then by case, then byte by byte (code page 1250).
    bool UsesLocale() const { return FUseLocale; }

    int Compare(const QString& a, const QString& b) const;
    // Code page 1250 texts.
    int Compare(const std::string& a, const std::string& b) const;

    // Position of every text in the list order (texts by Compare, equal texts by id). texts and ids
    // are parallel; the result is a permutation of 0 .. n-1.
    std::vector<int32_t> Ranks(const std::vector<std::string>& texts, const std::vector<int32_t>& ids) const;

private:
    QCollator FCollator;
    bool FUseLocale = false;
};

}  // namespace galv
