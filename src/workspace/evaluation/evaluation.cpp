/*
 * Scores the remedies of a catalogue against the rubrics of a desktop, filters and ranks them, and
 * derives a ranking of families. EvaluateDesktop sets the order: reset the records, compute
 * compensation, add up scores rubric by rubric, filter and sort, then families and rubric order.
 * FRemedyScores is indexed by RemId - 1 only until the filter runs; afterwards it ascends by
 * score, best last, and lookups go through FPosition. The family analysis reads that sorted list
 * from its end, so it depends on the sort having run.
 */
#include "workspace/evaluation/evaluation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <utility>

namespace galv {

namespace {

// The list sort of the platform (quicksort, middle pivot, loop on the right part): keeps the order
// of equal keys that users have always seen.
template <class T, class Less>
void ListQuickSort(std::vector<T>& v, int32_t l, int32_t r, Less compare) {
    int32_t i;
    do {
        i = l;
        int32_t j = r;
        // The pivot is a copy because the swaps below may move the element it came from.
        const T p = v[(l + r) >> 1];
        do {
            while (compare(v[i], p) < 0) ++i;
            while (compare(v[j], p) > 0) --j;
            if (i <= j) {
                std::swap(v[i], v[j]);
                ++i;
                --j;
            }
        } while (i <= j);
        // Recurses into the left part and loops on the right one. Callers must pass a range with
        // at least one element.
        if (l < j) ListQuickSort(v, l, j, compare);
        l = i;
    } while (i < r);
}

int64_t RoundScore100(double score) {
    // Rounds to hundredths, under the default rounding mode with halves to even: 0.125 becomes 12.
    const double v = std::nearbyint(score * 100);
    // Converting a double outside the int64_t range is undefined, so such values are clamped. The
    // negated tests also catch NaN, which ends as the minimum.
    if (!(v > static_cast<double>(std::numeric_limits<int64_t>::min()))) return std::numeric_limits<int64_t>::min();
    if (!(v < static_cast<double>(std::numeric_limits<int64_t>::max()))) return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(v);
}

// Sorts descending, the reverse of SortScoresByValue, so the best family comes first. Equal values
// end in no dependable order, which is why EvaluateFamilies sorts each run of them by name
// afterwards.
void SortFamiliesByValue(std::vector<TRepFamRec>& f, int32_t lo, int32_t hi) {
    int32_t i = lo, j = hi;
    const double pivot = f[(lo + hi) / 2].Value;
    do {
        while (f[i].Value > pivot) ++i;
        while (f[j].Value < pivot) --j;
        if (i <= j) {
            std::swap(f[i], f[j]);
            ++i;
            --j;
        }
    } while (i <= j);
    if (lo < j) SortFamiliesByValue(f, lo, j);
    if (i < hi) SortFamiliesByValue(f, i, hi);
}

void SortFamiliesByName(std::vector<TRepFamRec>& f, int32_t lo, int32_t hi) {
    int32_t i = lo, j = hi;
    const std::string pivot = f[(lo + hi) / 2].Name;
    do {
        while (f[i].Name < pivot) ++i;
        while (f[j].Name > pivot) --j;
        if (i <= j) {
            std::swap(f[i], f[j]);
            ++i;
            --j;
        }
    } while (i <= j);
    if (lo < j) SortFamiliesByName(f, lo, j);
    if (i < hi) SortFamiliesByName(f, i, hi);
}

}  // namespace

// --- sorting -------------------------------------------------------------------------------------

void SortScoresByValue(std::vector<TRepRemedyRec>& s, int32_t lo, int32_t hi) {
    // Ascending, so the best remedy ends up last. Readers that want the best first walk the list
    // backwards.
    int32_t i = lo, j = hi;
    const double pivot = s[(lo + hi) / 2].Score;
    do {
        while (s[i].Score < pivot) ++i;
        while (s[j].Score > pivot) --j;
        if (i <= j) {
            std::swap(s[i], s[j]);
            ++i;
            --j;
        }
    } while (i <= j);
    if (lo < j) SortScoresByValue(s, lo, j);
    if (i < hi) SortScoresByValue(s, i, hi);
}

// Sorts abbreviations descending within a run of equal scores. Read from the end, as the scores
// are, tied remedies then appear in ascending order: "Ars" and "Bry" with the same score are
// stored as Bry, Ars.
void SortScoresByName(std::vector<TRepRemedyRec>& s, const TEvalCatalogue& cat, int32_t lo, int32_t hi) {
    int32_t i = lo, j = hi;
    // std::string compares bytes as unsigned values, as the ordinal comparison of the abbreviations needs.
    const std::string pivot = cat.Abbrev(s[(lo + hi) / 2].RemId);
    do {
        while (cat.Abbrev(s[i].RemId) > pivot) ++i;
        while (cat.Abbrev(s[j].RemId) < pivot) --j;
        if (i <= j) {
            std::swap(s[i], s[j]);
            ++i;
            --j;
        }
    } while (i <= j);
    if (lo < j) SortScoresByName(s, cat, lo, j);
    if (i < hi) SortScoresByName(s, cat, i, hi);
}

// Folds only the letters a to z; other code page 1250 letters compare by their byte value, upper
// and lower case apart. When one text is the start of the other, the shorter comes first, so "ab"
// precedes "ABC".
int CompareText(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t k = 0; k < n; ++k) {
        unsigned char x = static_cast<unsigned char>(a[k]), y = static_cast<unsigned char>(b[k]);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

int CompareRubricNodes(const TEvalRubric& a, const TEvalRubric& b, int32_t sortMode) {
    // Mode 0 goes by name alone. Any other mode puts the heavier rubric first and uses the name
    // only between equal weights.
    if (sortMode != 0 && a.Weight != b.Weight) return a.Weight > b.Weight ? -1 : 1;
    return CompareText(a.SymName, b.SymName);
}

// --- the evaluation ------------------------------------------------------------------------------

void TEvaluation::ResetRemedyScores(int32_t maxRemId, int32_t categoryCount) {
    // Clearing before the resize builds every record anew, so no score or flag of the previous
    // evaluation survives.
    FRemedyScores.clear();
    FRemedyScores.resize(static_cast<size_t>(std::max(maxRemId, 0)));
    for (size_t i = 0; i < FRemedyScores.size(); ++i) {
        // Sets up the dense layout, remedy RemId at index RemId - 1, that scoring and compensation
        // use for direct access.
        FRemedyScores[i].RemId = static_cast<int32_t>(i + 1);
        FRemedyScores[i].CategoryHits.assign(static_cast<size_t>(std::max(categoryCount, 0)), 0);
    }
    FFamilyScores.clear();
    FRubricOrder.clear();
    rebuildPositions();
}

// Gives a share of the rubric's weight to remedies that belong to a category on the desktop but
// are missing from this rubric. It must run while InRubric still marks the rubric's own remedies,
// since those are skipped.
void TEvaluation::addCategoryCompensation(const TCompensationData& data, int32_t remedyCount, int32_t weight,
                                          int32_t catId) {
    const TAbsenceCurve curve = CategoryAbsenceCurve(data, catId, remedyCount);
    if (!curve.R) return;  // unknown category: every share is 0
    for (TRepRemedyRec& r : FRemedyScores) {
        if (!r.InCategory || r.InRubric) continue;
        int64_t count = GetCategoryRemedyStats(data, r.RemId, catId).Count;
        // Hits already on the desktop are taken off the statistics count: 5 in the category with 2
        // hits leaves 3, passed on as 300 because the curve works in hundredths.
        if (static_cast<size_t>(catId) <= r.CategoryHits.size()) count -= r.CategoryHits[catId - 1];
        r.Score += weight * curve.Weight(count * 100);
    }
}

TEvalOutcome TEvaluation::EvaluateDesktop(TEvalDesktop& desktop, const TEvalInputs& in) {
    static const TEvalCatalogue kNoCatalogue;
    const TEvalCatalogue& cat = in.Catalogue ? *in.Catalogue : kNoCatalogue;
    const TCompensationData* comp = in.Compensation;
    FPopupRemedy = -1;
    ResetRemedyScores(cat.MaxRemId, 0);

    const bool useGradeWeights = in.Switches.UseGradeWeights;
    const bool compensated = in.Switches.Compensated && comp && !comp->NotAllowed;

    PositiveFilterCount = 0;
    RubricCount = static_cast<int32_t>(desktop.size());
    if (compensated) {
        // The category hits are kept only where they are used.
        for (TRepRemedyRec& r : FRemedyScores) r.CategoryHits.assign(static_cast<size_t>(comp->CategoryCount()), 0);
        // Covers the whole desktop before any scoring, because the absence share of the first
        // rubric already needs the category hits of the later ones. It must also follow the reset,
        // which would wipe its marks.
        ComputeCompensationWeights(desktop, FRemedyScores, *comp);
    }
    // Leaves before the filter, so the list still holds a record with score 0 for each remedy
    // number.
    if (desktop.empty()) return TEvalOutcome::NoRubrics;

    const int32_t scoreCount = static_cast<int32_t>(FRemedyScores.size());
    for (const TEvalRubric& rubric : desktop) {
        const double w = rubric.Weight;
        if (rubric.SymFilter) ++PositiveFilterCount;
        // InRubric is set only for this rubric's remedies and cleared again after it (below), which
        // does what clearing every record would, in the time of the rubric's size.
        for (const TEvalRemedyNode& node : rubric.Remedies) {
            // Remedy numbers from a case file of another catalogue have no score record.
            if (node.RemId < 1 || node.RemId > scoreCount) continue;
            TRepRemedyRec& r = FRemedyScores[node.RemId - 1];
            // A remedy listed twice in one rubric (overlapping families of a filter) counts once.
            if (r.InRubric) continue;
            r.InRubric = true;
            if (useGradeWeights) {
                const int32_t g = node.Grade;
                // Grades 1 to 4 read the configured weights; any other grade counts as its own
                // number, which also keeps the array index in range.
                double gw = g >= 1 && g <= 4 ? in.GradeWeight[g] : static_cast<double>(g);
                // Compensation can raise a grade weight but not lower it. With rubric weight 10,
                // grade weight 1 and CompWeight 1.5, the remedy gains 15.
                if (compensated && gw < node.CompWeight) gw = node.CompWeight;
                r.Score += w * gw;
            } else {
                r.Score += w;
            }
            if (rubric.SymFilter)
                r.PositiveHits += 1;
            else if (rubric.SymNegFilter)
                r.Excluded = true;
        }
        // Stands before the loop that clears InRubric, which addCategoryCompensation reads.
        if (compensated)
            addCategoryCompensation(*comp, static_cast<int32_t>(rubric.Remedies.size()), rubric.Weight, rubric.CatId);
        for (const TEvalRemedyNode& node : rubric.Remedies)
            if (node.RemId >= 1 && node.RemId <= scoreCount) FRemedyScores[node.RemId - 1].InRubric = false;
    }

    FilterAndSortScores(cat, in.Switches.FilterPolychrests);
    // The families need the filtered, sorted scores. They are worked out even when no remedy is
    // left, which gives an empty list.
    if (in.Families) EvaluateFamilies(*in.Families);
    if (FRemedyScores.empty()) return TEvalOutcome::NothingLeft;
    BuildRubricOrder(desktop, in.RubricSortMode);
    return TEvalOutcome::Ranked;
}

void TEvaluation::FilterAndSortScores(const TEvalCatalogue& cat, bool filterPolychrests) {
    const int32_t positives = PositiveFilterCount;
    std::erase_if(FRemedyScores, [&](const TRepRemedyRec& r) {
        // A remedy must occur in every positive filter rubric: with two of them, PositiveHits 1 is
        // not enough. One occurrence in a negative filter rubric is enough to drop it. The negated
        // comparison also removes a NaN score, which the sort below could not order.
        return !(r.Score > 0) || r.Excluded || r.PositiveHits != positives ||
               (filterPolychrests && cat.IsPolychrest(r.RemId));
    });
    const int32_t count = static_cast<int32_t>(FRemedyScores.size());
    if (count > 0) {
        SortScoresByValue(FRemedyScores, 0, count - 1);
        int32_t start = 0;
        // Runs one step past the end so that the last run of equal scores is closed too. For 3, 5,
        // 5, 8 the run of fives closes at i = 3 and indexes 1 to 2 are sorted by name.
        for (int32_t i = 1; i <= count; ++i) {
            if (i < count && FRemedyScores[i].Score == FRemedyScores[start].Score) continue;
            if (i - start >= 2) SortScoresByName(FRemedyScores, cat, start, i - 1);
            start = i;
        }
    }
    rebuildPositions();
}

// Maps remedy numbers to list indexes, with -1 for those not in the list. It has to run again
// after each change to the content or order of FRemedyScores, or IndexOfRemedy would point at
// other remedies.
void TEvaluation::rebuildPositions() {
    int32_t maxId = 0;
    for (const TRepRemedyRec& r : FRemedyScores) maxId = std::max(maxId, r.RemId);
    FPosition.assign(static_cast<size_t>(maxId) + 1, -1);
    for (size_t i = 0; i < FRemedyScores.size(); ++i)
        if (FRemedyScores[i].RemId >= 0) FPosition[FRemedyScores[i].RemId] = static_cast<int32_t>(i);
}

int32_t TEvaluation::IndexOfRemedy(int32_t remId) const {
    if (remId < 0 || static_cast<size_t>(remId) >= FPosition.size()) return -1;
    return FPosition[remId];
}

const TRepRemedyRec* TEvaluation::FindRemedyScore(int32_t remId) const {
    const int32_t i = IndexOfRemedy(remId);
    // The pointer leads into FRemedyScores and becomes invalid when the next evaluation rebuilds
    // the list.
    return i < 0 ? nullptr : &FRemedyScores[i];
}

// Sorts indexes into the desktop and leaves the desktop itself as it is, so the result holds only
// while the rubrics keep their places. Negative filter rubrics are left out.
void TEvaluation::BuildRubricOrder(const TEvalDesktop& desktop, int32_t sortMode) {
    FRubricOrder.clear();
    for (size_t i = 0; i < desktop.size(); ++i)
        if (!desktop[i].SymNegFilter) FRubricOrder.push_back(static_cast<int32_t>(i));
    if (FRubricOrder.size() > 1)
        ListQuickSort(FRubricOrder, 0, static_cast<int32_t>(FRubricOrder.size()) - 1, [&](int32_t a, int32_t b) {
            return CompareRubricNodes(desktop[a], desktop[b], sortMode);
        });
}

void TEvaluation::EvaluateFamilies(const IFamilySource& families) {
    // The member function hides the free function of the same name, so the call needs the
    // namespace.
    FFamilyScores = galv::EvaluateFamilies(FRemedyScores, families);
}

// --- the family analysis -------------------------------------------------------------------------

std::vector<TRepFamRec> EvaluateFamilies(const std::vector<TRepRemedyRec>& scores, const IFamilySource& families) {
    std::vector<TRepFamRec> recs;  // in order of first collection, then by ascending FamId
    std::unordered_map<int32_t, int32_t> indexOf;
    std::vector<int32_t> ids;
    // Walking from the end collects the best scores first, so Scores100 of each family is
    // descending, as the median below requires.
    for (auto it = scores.rbegin(); it != scores.rend(); ++it) {
        families.GetFamiliesOfRemedy(it->RemId, ids);
        for (int32_t famId : ids) {
            // The map stores indexes, not pointers, because recs may reallocate as it grows. They
            // hold only until recs is sorted.
            auto [slot, added] = indexOf.try_emplace(famId, static_cast<int32_t>(recs.size()));
            if (added) {
                recs.emplace_back();
                recs.back().FamId = famId;
            }
            TRepFamRec& f = recs[slot->second];
            // Value is the plain sum during collection; the loop further down replaces it with the
            // final figure.
            f.Value += it->Score;
            f.Scores100.push_back(RoundScore100(it->Score));
            f.Remedies.push_back(it->RemId);
            f.Count += 1;
        }
    }
    // The list is sorted by FamId before the value sort, as the collection kept it.
    std::sort(recs.begin(), recs.end(), [](const TRepFamRec& a, const TRepFamRec& b) { return a.FamId < b.FamId; });
    // The sort calls below need at least one element.
    if (recs.empty()) return recs;

    for (TRepFamRec& f : recs) {
        // For hundredths 800, 500, 300, 200, h is 2 and the median (500 + 300) / 200 = 4. For
        // three scores h is 1, the middle one.
        const int32_t h = f.Count / 2;
        if (f.Count % 2 == 0)
            f.Median = (static_cast<double>(f.Scores100[h - 1]) + static_cast<double>(f.Scores100[h])) / 200;
        else
            f.Median = static_cast<double>(f.Scores100[h]) / 100;
        int32_t remedyCount = 0;
        // The name must be filled in before the sort by name that settles ties.
        families.GetFamilyInfo(f.FamId, f.Name, remedyCount);
        const double mean = f.Value / f.Count;
        // The higher of mean and median counts. Scores 8, 5, 3 and 2 have mean 4.5 and median 4,
        // so Value becomes 4.5.
        f.Value = mean > f.Median ? mean : f.Median;
    }
    const int32_t count = static_cast<int32_t>(recs.size());
    SortFamiliesByValue(recs, 0, count - 1);
    int32_t start = 0;
    for (int32_t i = 1; i <= count; ++i) {
        // Finds runs of equal values as FilterAndSortScores does, but here names ascend, since
        // this list is read from the front.
        if (i < count && recs[i].Value == recs[start].Value) continue;
        if (i - start >= 2) SortFamiliesByName(recs, start, i - 1);
        start = i;
    }
    // Drops families represented by a single remedy. erase_if keeps the order of the rest, so no
    // further sort is needed.
    std::erase_if(recs, [](const TRepFamRec& f) { return f.Count <= 1; });
    return recs;
}

}  // namespace galv
