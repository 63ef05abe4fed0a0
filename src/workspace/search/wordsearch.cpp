/*
 * Finds the rubrics that hold all words of a query and returns them in display order. Attach
 * builds, for each dictionary word, the list of its rubrics, and each rubric's display rank.
 * Search then lets RunSearchPasses turn query words into dictionary numbers through TWordLookup
 * and hand these to a collector, which narrows its hits word by word. Every alternative and
 * synonym variant adds its hits to one shared set, read out at the end. The engine keeps only a
 * pointer to the index, which must outlive the attachment.
 */
#include "workspace/search/wordsearch.h"

#include <QElapsedTimer>
#include <algorithm>
#include <bit>
#include <unordered_map>
#include <unordered_set>

#include "storage/base/codepage.h"
#include "workspace/repertory/index_chars.h"
#include "workspace/repertory/search_order.h"
#include "workspace/repertory/searchdata.h"
#include "workspace/search/query.h"

namespace galv {

// Finds the first element not less than value by halving, so the list must already be ascending.
void InsertSortedUnique(TIntList& list, int32_t value) {
    int32_t lo = 0, hi = list.Count();
    const int32_t* a = list.begin();
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (a[mid] < value) lo = mid + 1;
        else hi = mid;
    }
    if (lo < list.Count() && a[lo] == value) return;
    list.Insert(lo, value);
}

// ---------------------------------------------------------------------------------------------------
// Dictionary lookup

TWordLookup::TWordLookup(const TRepSearchData& index) : FIndex(index) {
    // SearchWordInIndex lower-cases the pattern itself, so the scan can compare bytes exactly.
    FWordSearch.SetCaseSensitive(true);
    FFoldedSearch.SetCaseSensitive(true);
}

namespace {
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Digits tie nothing here, so "12" also finds "112". Wildcards do pass this test; the blank they
// cause is trimmed off the mask again.
inline bool AnchorsIndexWord(char c) { return cp1250::upper(c) == c && !IsDigit(c) && !IsSmallLetterWithoutCapital(c); }
}  // namespace

// Adds to numbers without clearing it, so that synonyms can be merged into a word's list. The
// result is true for any match, even if its number was already there.
bool TWordLookup::SearchWordInIndex(std::string_view word, bool fold, bool sorted, TIntList& numbers) {
    const std::string w = TrimQuery(word);
    if (w.empty() || FIndex.WordCount == 0) return false;
    std::string lower = cp1250::toLower(w);
    if (fold) FoldDiacritics(lower);
    std::string pattern = lower;
    // Words in the image are bounded by blanks, so a blank in the pattern ties it to a word's
    // edge: "Kopf" becomes " kopf" and finds only words beginning so, while "kopf" also matches
    // inside a word.
    if (AnchorsIndexWord(w.front())) pattern.insert(pattern.begin(), ' ');
    if (AnchorsIndexWord(w.back())) pattern.push_back(' ');

    std::string mask;
    const bool wild = HasWildcards(w);
    if (wild) {
        mask = pattern;
        // An end without blank or wildcard is open and gets a '*': "kop*n" becomes "*kop*n*". For
        // "Kop*n" the blank in front prevents that, and trimming leaves "kop*n*", tied to the
        // start.
        if (mask.front() != ' ' && mask.front() != '*' && mask.front() != '?') mask.insert(mask.begin(), '*');
        if (mask.back() != ' ' && mask.back() != '*' && mask.back() != '?') mask.push_back('*');
        mask = TrimQuery(mask);
        // The scan looks only for the longest literal part, without blanks because it may stand
        // anywhere in the word; the mask then decides on the whole word. Wildcards alone find
        // nothing.
        pattern = LiteralPartOfPattern(lower);
        if (pattern.empty()) return false;
    }

    const std::string& image = fold ? FIndex.PlainWordListImage : FIndex.WordListImage;
    TSearch& searcher = fold ? FFoldedSearch : FWordSearch;
    searcher.SetPattern(pattern);
    const char* base = image.data();
    const int32_t size = FIndex.WordListSize;
    bool found = false;
    int32_t start = 0;
    // After a hit the scan goes on at the next word's leading blank: one word never counts twice, and
    // a hit that ends on the blank a word shares with the next one cannot hide that word's own hit.
    while (start < size) {
        searcher.SetBuffer(base + start, size - start);
        const int32_t at = searcher.FindFirst();
        if (at < 0) break;
        // FindFirst counts from the start of the buffer, which moves on after each hit, so start
        // is added to get the place in the image.
        const int32_t number = FIndex.FindWordByOffset(start + at);
        if (number < 0) break;
        if (!wild || MatchesMask(FIndex.GetIndexWord(number, fold), mask)) {
            // The plain append serves a list that starts empty, since the scan runs forward
            // through the words. Synonyms come later and may fall anywhere, hence the sorted
            // insert.
            if (sorted) InsertSortedUnique(numbers, number);
            else numbers.Add(number);
            found = true;
        }
        if (number + 1 >= FIndex.WordCount) break;
        start = FIndex.WordOffsets[static_cast<size_t>(number) + 1];
    }
    return found;
}

// ---------------------------------------------------------------------------------------------------
// Passes

TSearchEnd RunSearchPasses(TQueryData& data, TWordLookup& lookup, TRubricCollector& collector,
                           std::string_view query, bool fold, bool useSynonyms) {
    // In "kopf schmerz + husten" a rubric needs both words of the first alternative or the one of
    // the second.
    data.Alternatives = SplitText(TrimQuery(query), '+');
    // The synonym variants repeat most words of the pass before; a word's dictionary numbers (with
    // those of its one-word synonyms) are looked up once per search. Only the first pass must run the
    // synonym lookup itself, since it also collects the phrase groups.
    struct TLookup {
        // A word that was not found is remembered too, so later passes do not scan for it again.
        bool Found = false;
        TIntList Numbers;
    };
    // Kept apart because the numbers of a searched word include its synonyms, while excluded words
    // are looked up without them.
    std::unordered_map<std::string, TLookup> wordNumbers, excludedNumbers;
    bool anyWords = false, anyAlternative = false;
    for (const std::string& rawAlternative : data.Alternatives) {
        const std::string alternative = TrimQuery(rawAlternative);
        if (alternative.empty()) continue;
        anyAlternative = true;
        // The groups belong to the words of one alternative; left over, they would produce
        // variants for the next one.
        ClearQuerySynonyms(data);
        data.QueryWords = SplitText(alternative, ' ');
        data.ExcludedWords.clear();
        ParseQueryWords(data.QueryWords, data.ExcludedWords);
        data.VariantWords = data.QueryWords;
        // Only excluded words (or a bare '-'): this alternative lists nothing, the others still do.
        if (data.QueryWords.empty()) continue;
        anyWords = true;

        bool firstPass = true;
        int64_t variant = 0;
        // The first pass searches the words as typed; after it the variants run from the highest
        // number down to 1.
        for (;;) {
            collector.ClearHits();
            // Set afresh for each pass, because a synonym may itself contain a "-word", which the
            // next line moves here and which must not affect other variants.
            data.VariantExcludedWords = data.ExcludedWords;
            ParseQueryWords(data.VariantWords, data.VariantExcludedWords);
            SortQueryWords(data.VariantWords);
            // Must follow the parsing of QueryWords. The word loop adds further groups for single
            // words, so the variants can be counted only after this pass.
            if (firstPass && useSynonyms) CollectQuerySynonyms(data);

            bool allFound = true;
            bool firstWord = true;
            const std::vector<std::string> words = data.VariantWords;
            for (const std::string& word : words) {
                auto known = wordNumbers.find(word);
                if (firstPass || known == wordNumbers.end()) {
                    TLookup l;
                    l.Found = lookup.SearchWordInIndex(word, fold, false, l.Numbers);
                    if (useSynonyms) {
                        // One-word synonyms join the word's own number list, so a rubric holding
                        // any of them counts as holding the word.
                        GetWordSynonyms(data, word, fold, true, firstPass, data.QuerySynonymGroups, data.SynonymOutput);
                        for (const std::string& synonym : data.SynonymOutput)
                            if (lookup.SearchWordInIndex(synonym, fold, true, l.Numbers)) l.Found = true;
                    }
                    known = wordNumbers.insert_or_assign(word, std::move(l)).first;
                }
                // Ends this pass, not the search: the word's phrase synonyms are already recorded,
                // and a variant may replace it.
                if (!known->second.Found) {
                    allFound = false;
                    break;
                }
                collector.CollectRubricsForWord(known->second.Numbers, firstWord, false);
                firstWord = false;
            }
            if (allFound) {
                // Exclusions come last because they can only take away from hits already
                // collected.
                for (const std::string& excluded : data.VariantExcludedWords) {
                    auto known = excludedNumbers.find(excluded);
                    if (known == excludedNumbers.end()) {
                        TLookup l;
                        l.Found = lookup.SearchWordInIndex(excluded, fold, false, l.Numbers);
                        known = excludedNumbers.emplace(excluded, std::move(l)).first;
                    }
                    // A word that no rubric holds excludes nothing.
                    if (known->second.Found) collector.CollectRubricsForWord(known->second.Numbers, false, true);
                }
                // Adds to what earlier passes listed.
                collector.ListHits();
            } else {
                collector.ClearHits();
            }

            if (!useSynonyms) break;
            if (firstPass) {
                firstPass = false;
                variant = SearchableSynonymVariants(data);
            } else {
                --variant;
            }
            if (variant <= 0) break;
            BuildSynonymVariant(data, variant);
        }
    }
    // "-kopf" alone gives NoWords. An empty query or a bare "+" has no alternative at all and
    // gives Listed without hits.
    return anyAlternative && !anyWords ? TSearchEnd::NoWords : TSearchEnd::Listed;
}

// ---------------------------------------------------------------------------------------------------
// Word-to-rubric lists

class TSearchAccel {
public:
    // A rubric is a run of rows with one SymId.
    std::vector<int32_t> GroupRow;
    std::vector<int32_t> GroupSymId;
    // Rubrics of word w: Post[PostStart[w] .. PostStart[w+1]), ascending.
    std::vector<int32_t> PostStart;
    // All lists lie end to end: for words with 2, 0 and 1 rubrics PostStart is 0, 2, 2, 3, and
    // equal neighbours mean an empty list.
    std::vector<int32_t> Post;
    // Display order: Rank[g] is rubric g's place, RankGroup the inverse.
    std::vector<int32_t> Rank;
    std::vector<int32_t> RankGroup;
    bool UniqueIds = true;  // no SymId has two runs of rows

    int32_t GroupCount() const { return static_cast<int32_t>(GroupRow.size()); }

    void Build(const TRepSearchData& index, const TRubricCollation& collation, bool displayUppercase,
               bool useStoredOrder) {
        GroupRow = RubricFirstRows(index);
        GroupSymId.reserve(GroupRow.size());
        for (int32_t r : GroupRow) {
            // Neighbouring runs differ in SymId, so ids that never fall cannot repeat. Only a fall
            // calls for the full check with a set below.
            if (!GroupSymId.empty() && index.Rows[r].SymId < GroupSymId.back()) UniqueIds = false;
            GroupSymId.push_back(index.Rows[r].SymId);
        }
        if (!UniqueIds) {
            std::unordered_set<int32_t> seen;
            for (int32_t id : GroupSymId) seen.insert(id);
            UniqueIds = seen.size() == GroupSymId.size();
        }
        const int32_t groups = GroupCount();
        const int32_t words = index.WordCount;
        const char* text = index.SymptomTextImage.data();
        // A rubric's text reaches to the first row of the next rubric, the last one's to the end
        // of the image.
        auto groupEnd = [&](int32_t g) {
            return g + 1 < groups ? index.Rows[GroupRow[g + 1]].Offset : index.SymptomTextSize;
        };
        // Two walks over the texts: count, then fill.
        std::vector<int32_t> last(static_cast<size_t>(words), -1);
        std::vector<int32_t> count(static_cast<size_t>(words) + 1, 0);
        auto walk = [&](auto&& add) {
            // last holds the rubric that last listed each word, so a word repeated in one rubric
            // is added once. Without the reset the second walk would skip a word at the rubric
            // where the first walk ended, leaving its list short.
            std::fill(last.begin(), last.end(), -1);
            for (int32_t g = 0; g < groups; ++g) {
                const int32_t end = groupEnd(g);
                // The bound keeps the '|' and all digits of the word number within this rubric's
                // text.
                for (int32_t i = index.Rows[GroupRow[g]].Offset; i + kWordNumberWidth < end; ++i) {
                    if (text[i] != '|') continue;
                    const int32_t w = Base62ToInt(text + i + 1, kWordNumberWidth);
                    i += kWordNumberWidth;
                    // Numbers outside the dictionary are passed over; they would index beyond last
                    // and count.
                    if (w < 0 || w >= words || last[w] == g) continue;
                    last[w] = g;
                    add(w, g);
                }
            }
        };
        // Counted one place higher, so that the running sum gives each word's start.
        walk([&](int32_t w, int32_t) { ++count[w + 1]; });
        PostStart.assign(static_cast<size_t>(words) + 1, 0);
        for (int32_t w = 0; w < words; ++w) PostStart[w + 1] = PostStart[w] + count[w + 1];
        Post.resize(static_cast<size_t>(PostStart[words]));
        // The next free place of each word. Rubrics are walked in ascending order, so each list
        // comes out ascending, as the collector's binary search requires.
        std::vector<int32_t> fill(PostStart.begin(), PostStart.end() - 1);
        walk([&](int32_t w, int32_t g) { Post[fill[w]++] = g; });

        // Sorting every rubric text by the collation is most of the work; the order stored beside the
        // index serves when it was made from this index under the same rules.
        const TStoredSearchOrder& stored = index.StoredOrder;
        if (useStoredOrder && stored.Valid() && stored.Rank.size() == GroupRow.size() &&
            stored.Collation == CollationFingerprint(collation, displayUppercase))
            Rank = stored.Rank;
        else
            Rank = ComputeSearchOrder(index, GroupRow, collation, displayUppercase);
        RankGroup.assign(static_cast<size_t>(groups), 0);
        // Rank must hold each of 0 ... groups - 1 once: its values are used as indexes here and in
        // the collector's bit set.
        for (int32_t g = 0; g < groups; ++g) RankGroup[Rank[g]] = g;
    }

    const int32_t* PostBegin(int32_t w) const { return Post.data() + PostStart[w]; }
    const int32_t* PostEnd(int32_t w) const { return Post.data() + PostStart[w + 1]; }
};

namespace {

// A set of small numbers, one bit each, that can be walked in ascending order without sorting.
// Indexes are not checked against the size.
class TBitSet {
public:
    // Rounds up to whole 64-bit words, 130 bits taking 3, and clears them all.
    void Resize(int32_t n) { FWords.assign((static_cast<size_t>(n) + 63) / 64, 0); }
    void ClearAll() { std::fill(FWords.begin(), FWords.end(), 0); }
    // For i = 70 this sets bit 6 of word 1.
    void Set(int32_t i) { FWords[static_cast<size_t>(i) >> 6] |= uint64_t{1} << (i & 63); }
    bool Test(int32_t i) const { return (FWords[static_cast<size_t>(i) >> 6] >> (i & 63)) & 1; }
    template <class F>
    void ForEach(F&& f) const {
        for (size_t k = 0; k < FWords.size(); ++k) {
            uint64_t bits = FWords[k];
            while (bits) {
                f(static_cast<int32_t>(k * 64 + static_cast<size_t>(std::countr_zero(bits))));
                // Drops the lowest set bit, so binary 1100 yields 2 and then 3.
                bits &= bits - 1;
            }
        }
    }

private:
    std::vector<uint64_t> FWords;
};

// Holds the hits of the running pass in FHits and everything listed so far in FListed. The marks
// are scratch space, cleared before each use. The TSearchAccel is only referenced and must outlive
// the collector.
class TPostingCollector : public TRubricCollector {
public:
    explicit TPostingCollector(const TSearchAccel& accel) : A(accel) {
        FMarks.Resize(A.GroupCount());
        FListed.Resize(A.GroupCount());
    }

    // Leaves FListed alone, which carries the results across passes.
    void ClearHits() override { FHits.clear(); }

    // The first word sets the hits; each later one keeps those that hold any of its numbers or,
    // with exclude, those that hold none.
    void CollectRubricsForWord(const TIntList& numbers, bool firstWord, bool exclude) override {
        if (firstWord) {
            // A single list can be copied as it is, already ascending and without repeats.
            if (numbers.Count() == 1) {
                FHits.assign(A.PostBegin(numbers[0]), A.PostEnd(numbers[0]));
                return;
            }
            FMarks.ClearAll();
            for (int32_t w : numbers)
                for (const int32_t* p = A.PostBegin(w); p != A.PostEnd(w); ++p) FMarks.Set(*p);
            FHits.clear();
            // Reading the marks back unites the lists in ascending order, each rubric once.
            FMarks.ForEach([&](int32_t g) { FHits.push_back(g); });
            return;
        }
        // Later words only remove hits, so an empty set stays empty.
        if (FHits.empty()) return;
        // Marking every rubric of the word costs its list lengths; asking each hit's lists costs a
        // binary search per hit and number. Take the cheaper.
        int64_t postings = 0;
        for (int32_t w : numbers) postings += A.PostStart[w + 1] - A.PostStart[w];
        // With 100 hits and 2 numbers this is 3200: lists of up to 3200 entries together are
        // marked, longer ones searched.
        const int64_t probes = static_cast<int64_t>(FHits.size()) * numbers.Count() * 16;
        size_t kept = 0;
        if (postings <= probes) {
            FMarks.ClearAll();
            for (int32_t w : numbers)
                for (const int32_t* p = A.PostBegin(w); p != A.PostEnd(w); ++p) FMarks.Set(*p);
            // Compacts in place, which is safe because kept never overtakes the hit being read.
            // Comparing with exclude serves both cases: a present rubric stays when false, an
            // absent one when true.
            for (int32_t g : FHits)
                if (FMarks.Test(g) != exclude) FHits[kept++] = g;
        } else {
            for (int32_t g : FHits) {
                bool has = false;
                for (int32_t w : numbers) {
                    if (std::binary_search(A.PostBegin(w), A.PostEnd(w), g)) {
                        has = true;
                        break;
                    }
                }
                if (has != exclude) FHits[kept++] = g;
            }
        }
        FHits.resize(kept);
    }

    void ListHits() override {
        // Set by rank instead of rubric number, so Result gets display order from a plain walk. A
        // rubric hit in several passes sets the same bit again.
        for (int32_t g : FHits) FListed.Set(A.Rank[g]);
    }

    std::vector<TRubricHit> Result(const TRepSearchData& index) const {
        std::vector<TRubricHit> out;
        std::unordered_set<int32_t> seen;
        FListed.ForEach([&](int32_t rank) {
            const int32_t g = A.RankGroup[rank];
            const int32_t row = A.GroupRow[g];
            // If a SymId has several runs of rows, only the one shown first is returned; with
            // unique ids the set is not needed.
            if (!A.UniqueIds && !seen.insert(A.GroupSymId[g]).second) return;
            out.push_back({A.GroupSymId[g], index.Rows[row].PhraseId, row});
        });
        return out;
    }

private:
    const TSearchAccel& A;
    std::vector<int32_t> FHits;
    TBitSet FMarks;
    TBitSet FListed;
};

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Engine

TWordSearchEngine::TWordSearchEngine() = default;
// Defaulted here, where TSearchAccel is a complete type, because destroying FAccel needs its
// definition.
TWordSearchEngine::~TWordSearchEngine() = default;

// Drops the old structures first, so a null index simply detaches. The new ones hold row and word
// numbers of this index, so it must be attached again if its contents change.
void TWordSearchEngine::Attach(const TRepSearchData* index, bool displayUppercase) {
    FAccel.reset();
    FLookup.reset();
    FIndex = index;
    FDisplayUppercase = displayUppercase;
    if (!index) return;
    FAccel = std::make_unique<TSearchAccel>();
    FAccel->Build(*index, FCollation, displayUppercase, FUseStoredOrder);
    FLookup = std::make_unique<TWordLookup>(*index);
}

void TWordSearchEngine::SetCollation(const TRubricCollation& collation) {
    FCollation = collation;
    // The ranks depend on the collation, so everything is rebuilt. Set before Attach, it costs no
    // second build.
    if (FIndex) Attach(FIndex, FDisplayUppercase);
}

TWordSearchResult TWordSearchEngine::Search(std::string_view query, bool fold, bool useSynonyms) {
    TWordSearchResult result;
    QElapsedTimer timer;
    timer.start();
    if (!FIndex || !FAccel) return result;
    // Collected hits last for one search, but FQuery and FLookup are changed by it, so an engine
    // can run only one search at a time.
    TPostingCollector collector(*FAccel);
    result.End = RunSearchPasses(FQuery, *FLookup, collector, query, fold, useSynonyms);
    if (result.End == TSearchEnd::Listed) result.Rubrics = collector.Result(*FIndex);
    result.ElapsedMs = timer.elapsed();
    return result;
}

// The hit must come from the index now attached, as its row number means nothing in another.
std::string TWordSearchEngine::HitText(const TRubricHit& hit) const {
    if (!FIndex) return {};
    std::string text = FIndex->DecodeSymptomText(hit.Row);
    return FDisplayUppercase ? cp1250::toUpper(text) : text;
}

}  // namespace galv
