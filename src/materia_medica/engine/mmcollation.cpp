/*
 * Compares and sorts texts through one QCollator, set up in the constructor and only read after
 * that; code page 1250 texts are converted to QString first.
 */
#include "materia_medica/engine/mmcollation.h"

#include <QLocale>

#include <algorithm>
#include <numeric>

#include "storage/base/codepage.h"

namespace galv::mm {

TMMCollation::TMMCollation()
    : FCollator(QLocale().language() == QLocale::C ? QLocale(QLocale::Slovak) : QLocale()) {
    FCollator.setCaseSensitivity(Qt::CaseInsensitive);
}

int TMMCollation::Compare(const QString& a, const QString& b) const { return FCollator.compare(a, b); }

int TMMCollation::Compare(const std::string& a, const std::string& b) const {
    return FCollator.compare(cp1250::toUnicode(a), cp1250::toUnicode(b));
}

void TMMCollation::SortUnique(std::vector<std::string>& texts) const {
    // One key per text: the lists may be long and a comparison of two texts converts both.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(texts.size());
    for (const std::string& t : texts) keys.push_back(FCollator.sortKey(cp1250::toUnicode(t)));
    std::vector<size_t> order(texts.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Sorting indexes keeps keys and texts matched. The sort must be stable, or the text kept from
    // a group of equals might not be the first one given.
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) { return keys[x].compare(keys[y]) < 0; });
    std::vector<std::string> out;
    out.reserve(texts.size());
    // Equal texts are neighbours now, so one look back finds each repeat.
    for (size_t k = 0; k < order.size(); ++k)
        if (k == 0 || keys[order[k]].compare(keys[order[k - 1]]) != 0) out.push_back(std::move(texts[order[k]]));
    texts = std::move(out);
}

}  // namespace galv::mm
