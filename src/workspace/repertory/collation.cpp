/*
 * Orders rubric texts either by the system collator or by a byte key built here, a choice the
 * constructor makes once for the object's life. Compare and Ranks both follow that choice, so a
 * rank agrees with a direct comparison. Code page 1250 texts are converted to Unicode for the
 * collator, and Unicode texts to code page 1250 for the key.
 */
#include "workspace/repertory/collation.h"

#include <algorithm>
#include <numeric>

#include "storage/base/codepage.h"
#include "workspace/repertory/index_chars.h"

namespace galv {

namespace {

// Without diacritics and case, then case, then bytes: a total order on code page 1250 texts.
std::string FallbackKey(const std::string& s) {
    std::string lower = cp1250::toLower(s);
    std::string key = FoldedCopy(lower);
    // The zero byte sorts below any other, so a text comes before its own extensions, and case or
    // accents count only when the folded parts are equal.
    key.push_back('\0');
    key += lower;
    key.push_back('\0');
    key += s;
    return key;
}

int CompareBytes(const std::string& a, const std::string& b) {
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

TRubricCollation::TRubricCollation() : TRubricCollation(QLocale(QLocale::Slovak, QLocale::Slovakia)) {}

TRubricCollation::TRubricCollation(const QLocale& locale, bool forceFallback) : FCollator(locale) {
    FCollator.setCaseSensitivity(Qt::CaseSensitive);
    FCollator.setNumericMode(false);
    FCollator.setIgnorePunctuation(false);
    FUseLocale = !forceFallback;
    // Under Slovak rules "ch" is a letter of its own after "h", so it must sort even after "hz".
    if (FUseLocale && locale.language() == QLocale::Slovak) {
        // Without the Slovak rules "ch" sorts before "h"; the plain order is then no better than ours.
        FUseLocale = FCollator.compare(QStringLiteral("ch"), QStringLiteral("hz")) > 0;
    }
}

int TRubricCollation::Compare(const QString& a, const QString& b) const {
    if (FUseLocale) {
        const int c = FCollator.compare(a, b);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return CompareBytes(FallbackKey(cp1250::fromUnicode(a)), FallbackKey(cp1250::fromUnicode(b)));
}

int TRubricCollation::Compare(const std::string& a, const std::string& b) const {
    if (FUseLocale) return Compare(cp1250::toUnicode(a), cp1250::toUnicode(b));
    return CompareBytes(FallbackKey(a), FallbackKey(b));
}

std::vector<int32_t> TRubricCollation::Ranks(const std::vector<std::string>& texts,
                                             const std::vector<int32_t>& ids) const {
    // Surplus elements of the longer list are ignored.
    const size_t n = std::min(texts.size(), ids.size());
    std::vector<int32_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    if (FUseLocale) {
        // One sort key per text spares the sort from collating the same text again at every
        // comparison.
        std::vector<QCollatorSortKey> keys;
        keys.reserve(n);
        for (size_t i = 0; i < n; ++i) keys.push_back(FCollator.sortKey(cp1250::toUnicode(texts[i])));
        std::sort(order.begin(), order.end(), [&](int32_t x, int32_t y) {
            const int c = keys[x].compare(keys[y]);
            if (c != 0) return c < 0;
            return ids[x] < ids[y] || (ids[x] == ids[y] && x < y);
        });
    } else {
        std::vector<std::string> keys;
        keys.reserve(n);
        for (size_t i = 0; i < n; ++i) keys.push_back(FallbackKey(texts[i]));
        // The input position settles equal texts with equal ids, as std::sort does not keep their
        // order by itself.
        std::sort(order.begin(), order.end(), [&](int32_t x, int32_t y) {
            const int c = keys[x].compare(keys[y]);
            if (c != 0) return c < 0;
            return ids[x] < ids[y] || (ids[x] == ids[y] && x < y);
        });
    }
    std::vector<int32_t> rank(n);
    // Inverts the order: with order {2, 0, 1}, text 2 comes first and rank becomes {1, 2, 0}.
    for (size_t i = 0; i < n; ++i) rank[static_cast<size_t>(order[i])] = static_cast<int32_t>(i);
    return rank;
}

}  // namespace galv
