#pragma once
// The order of the browser's word lists (remedy names, found words, word suggestions): the user's
// locale, without regard to case; Slovak rules when the system has no locale of its own (C).
#include <QCollator>

#include <string>
#include <vector>

namespace galv::mm {

class TMMCollation {
public:
    TMMCollation();
    // Code page 1250 texts; negative, zero or positive.
    int Compare(const std::string& a, const std::string& b) const;
    int Compare(const QString& a, const QString& b) const;
    // Sorted in this order; of texts that compare equal only the first stays.
    void SortUnique(std::vector<std::string>& texts) const;

private:
    QCollator FCollator;
};

}  // namespace galv::mm
