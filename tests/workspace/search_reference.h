#pragma once
// The plain word search the program's fast path must agree with: every rubric of the first word is
// found by scanning the whole encoded rubric text image once for every dictionary word the word
// matches, every later word is searched inside each remaining rubric's own text, and the listed
// rubrics are sorted by comparing their texts with the collation, equal texts by rubric id, and
// repeated rubrics removed. Shared by the tests and the benchmark.
#include <algorithm>
#include <string>
#include <vector>

#include "storage/base/codepage.h"
#include "storage/util/bytesearch.h"
#include "workspace/repertory/index_chars.h"
#include "workspace/repertory/searchdata.h"
#include "workspace/search/collation.h"
#include "workspace/search/wordsearch.h"

namespace galv::searchref {

class TScanCollector : public TRubricCollector {
public:
    struct TNode {
        int32_t SymId;
        int32_t PhraseId;
        int32_t Row;
        std::string Text;
    };

    TScanCollector(const TRepSearchData& index, bool displayUppercase) : I(index), FUpper(displayUppercase) {
        FSymptomSearch.SetCaseSensitive(true);
        FRangeSearch.SetCaseSensitive(true);
        FSymptomSearch.SetBuffer(I.SymptomTextImage.data(), I.SymptomTextSize);
    }

    void ClearHits() override { FHits.clear(); }

    // Binary search by SymId: true when found; index is the hit or the insertion place.
    bool FindHitBySymId(int32_t symId, size_t& index) const {
        auto it = std::lower_bound(FHits.begin(), FHits.end(), symId,
                                   [](const TSymptomHit& h, int32_t id) { return h.SymId < id; });
        index = static_cast<size_t>(it - FHits.begin());
        return it != FHits.end() && it->SymId == symId;
    }

    void CollectRubricsForWord(const TIntList& numbers, bool firstWord, bool exclude) override {
        if (firstWord) {
            for (int32_t n : numbers) {
                FSymptomSearch.SetPattern("|" + IntToBase62(n, kWordNumberWidth));
                for (int32_t at = FSymptomSearch.FindFirst(); at >= 0; at = FSymptomSearch.FindNext()) {
                    const int32_t row = I.FindSymptomEntryByOffset(at);
                    if (row < 0) continue;
                    size_t place = 0;
                    if (FindHitBySymId(I.Rows[row].SymId, place)) continue;
                    TSymptomHit hit;
                    if (!I.FillSymptomHit(row, hit)) continue;
                    FHits.insert(FHits.begin() + static_cast<ptrdiff_t>(place), hit);
                }
            }
            return;
        }
        for (int32_t i = 0; i < numbers.Count(); ++i) {
            FRangeSearch.SetPattern("|" + IntToBase62(numbers[i], kWordNumberWidth));
            if (i == 0)
                for (TSymptomHit& h : FHits) h.Matched = false;
            for (TSymptomHit& h : FHits) {
                if (h.Matched) continue;
                FRangeSearch.SetBuffer(h.Text, h.Length);
                if (FRangeSearch.FindFirst() >= 0) h.Matched = true;
            }
        }
        std::erase_if(FHits, [exclude](const TSymptomHit& h) { return h.Matched == exclude; });
    }

    void ListHits() override {
        for (const TSymptomHit& h : FHits) {
            std::string text = I.DecodeSymptomText(h.Row);
            if (FUpper) text = cp1250::toUpper(text);
            FNodes.push_back({h.SymId, h.PhraseId, h.Row, std::move(text)});
        }
    }

    std::vector<TNode>& Nodes() { return FNodes; }

private:
    const TRepSearchData& I;
    bool FUpper;
    std::vector<TSymptomHit> FHits;
    std::vector<TNode> FNodes;
    TSearch FSymptomSearch;
    TSearch FRangeSearch;
};

struct TReferenceResult {
    TSearchEnd End = TSearchEnd::Listed;
    std::vector<TRubricHit> Rubrics;
    std::vector<std::string> Texts;
};

inline TReferenceResult ReferenceSearch(const TRepSearchData& index, TQueryData& data, const TRubricCollation& collation,
                                        std::string_view query, bool fold, bool useSynonyms,
                                        bool displayUppercase = false) {
    TReferenceResult out;
    TWordLookup lookup(index);
    TScanCollector collector(index, displayUppercase);
    out.End = RunSearchPasses(data, lookup, collector, query, fold, useSynonyms);
    if (out.End != TSearchEnd::Listed) return out;
    auto& nodes = collector.Nodes();
    std::vector<QString> texts;
    texts.reserve(nodes.size());
    for (auto& n : nodes) texts.push_back(cp1250::toUnicode(n.Text));
    std::vector<size_t> order(nodes.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const int c = collation.Compare(texts[a], texts[b]);
        if (c != 0) return c < 0;
        return nodes[a].SymId < nodes[b].SymId;
    });
    for (size_t i : order) {
        if (!out.Rubrics.empty() && out.Rubrics.back().SymId == nodes[i].SymId) continue;
        out.Rubrics.push_back({nodes[i].SymId, nodes[i].PhraseId, nodes[i].Row});
        out.Texts.push_back(nodes[i].Text);
    }
    return out;
}

}  // namespace galv::searchref
