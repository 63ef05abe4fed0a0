/*
 * Turns category statistics into the weights of the compensated evaluation. The grade weights are
 * scaled first, because the scaled low and high weights go into the coefficients K1 to K6 of each
 * category record; the weight functions then only evaluate those curves. K1 to K4 serve a remedy
 * that is in a rubric, K5 and K6 one that is missing from it. ComputeCompensationWeights applies
 * the first kind to a whole desktop and keeps the looked-up categories and statistics on its
 * nodes.
 */
#include "workspace/evaluation/compensation.h"

#include <cmath>

#include "storage/base/codepage.h"
#include "storage/db/sqlitedb.h"
#include "workspace/evaluation/evaluation.h"
#include "workspace/repertory/index_aux.h"

namespace galv {

namespace {

// Dividing a log10 by kL gives the exponent for Pow2000, so Pow2000(log10(x) / kL) is x again. The
// coefficients rely on this.
const double kL = std::log10(2000.0);

double Pow2000(double e) { return std::pow(2000.0, e); }

// A curve value that came out of a degenerate statistic must not reach a score.
double Finite(double v) { return std::isfinite(v) ? v : 0.0; }

const TCategoryStatsRec* Category(const TCompensationData& data, int32_t catId) {
    return data.HasCategory(catId) ? &data.Categories[catId - 1] : nullptr;
}

}  // namespace

int32_t AutoWeight(int32_t n, int32_t model) {
    static constexpr int kK[] = {193, 205, 222, 251, 280, 330};
    if (n <= 0 || model < 0 || model > 5) return 0;
    // For n = 1 and model 0 the exponent is 100 / 194, the power about 50.3 and the weight 50; for
    // n = 100 it is 13. The exponent stays positive, so the result does not fall below 1.
    return static_cast<int32_t>(std::nearbyint(Pow2000(100.0 / (static_cast<double>(n) + kK[model]))));
}

TCompensationScale ComputeCompensationScale(const TGradeWeights& g, int32_t maxGrade) {
    double hi = maxGrade > 3 ? g[4] : g[3];
    if (hi < g[3]) hi = g[3];
    if (hi < g[2]) hi = g[2];
    if (hi < g[1]) hi = g[1];
    if (!(hi > 0)) hi = 1;
    double lo = g[1];
    for (int k = 2; k <= 4; ++k)
        if (lo > g[k] && g[k] > 0) lo = g[k];
    if (!(lo > 0)) lo = 1;
    TCompensationScale s;
    // Both weights grow by the same factor, which keeps their ratio. Weights 1, 2 and 3 with
    // maxGrade 3 end as low 100, high 300 and Scale 100.
    s.Scale = 1;
    // The grade weights are at most a few hundred; the cap only keeps a broken setting from looping.
    while (hi < 100 && s.Scale < 1000000000) {
        hi *= 10;
        lo *= 10;
        s.Scale *= 10;
    }
    s.LowWeight = lo;
    s.HighWeight = hi;
    return s;
}

void ComputeCategoryCoefficients(TCategoryStatsRec& r, const TCompensationScale& scale) {
    r.K1 = r.K2 = r.K3 = r.K4 = r.K5 = r.K6 = 0;
    const double lo = scale.LowWeight, hi = scale.HighWeight;
    // With a single grade weight (or a lowest weight above the highest) the curves are flat.
    if (!(hi > lo)) return;
    const double u = std::log10(lo + 1), v = std::log10(hi + 1);
    // K1 and K2 fix the curve 2000^(K1 / (x + K2)) - 1 by two points: it gives hi at x = 1 and lo
    // at x = AvgSymCount100.
    r.K1 = Finite(u * (1 - r.AvgSymCount100) * v / (kL * (u - v)));
    r.K2 = Finite(kL * r.K1 / v - 1);
    const double w = std::log10(hi - lo + 1);
    // K3 and K4 do the same for hi + 1 - 2000^(K3 / (x + K4)), which is 0 at x = 1 and lo at x =
    // AvgPercent. Equal logarithms would divide by zero.
    if (w != v) {
        r.K3 = Finite(w * (1 - r.AvgPercent) * v / (kL * (w - v)));
        r.K4 = Finite(kL * r.K3 / v - 1);
    }
    const double m = r.AvgScore / 100.0, s = (r.AvgScore + static_cast<double>(r.StDevScore)) / 100.0;
    // AvgScore 0 makes p equal q, and s 0 makes q 0: no absence curve for that category.
    if (s - m + 1 > 0 && s + 1 > 0) {
        const double p = std::log10(s - m + 1), q = std::log10(s + 1);
        if (p != q && q != 0) {
            // The absence curve is 0 at x = 1 and reaches AvgScore / 100 at x = AvgRemCount.
            r.K5 = Finite(p * (1 - r.AvgRemCount) * q / (kL * (p - q)));
            r.K6 = Finite(kL * r.K5 / q - 1);
        }
    }
}

int32_t GetRubricCategory(TDISqlite3UniDirQuery& query, int32_t symId, const std::string& rubricName) {
    if (query.Active()) query.Close();
    std::string sql;
    if (symId > 0) {
        sql = "SELECT CatId FROM SymCategory WHERE SymId=" + std::to_string(symId);
    } else {
        // Without a comma find returns npos and substr takes the whole name. "Mind, anger" looks
        // up "Mind".
        std::string t = rubricName.substr(0, rubricName.find(','));
        size_t b = 0, e = t.size();
        while (b < e && static_cast<unsigned char>(t[b]) <= ' ') ++b;
        while (e > b && static_cast<unsigned char>(t[e - 1]) <= ' ') --e;
        std::string quoted;
        // Doubling each quote keeps it inside the SQL literal, so a'b is sent as a''b.
        for (size_t i = b; i < e; ++i) {
            quoted += t[i];
            if (t[i] == '\'') quoted += '\'';
        }
        sql = "SELECT CatId FROM Categories WHERE CatName='" + cp1250::toUtf8(quoted) + "'";
    }
    query.Open(sql);
    int32_t catId = 0;
    if (!query.Eof() && !query.IsNull(0)) catId = query.AsInteger(0);
    query.Close();
    return catId;
}

TCategoryRemedyStats GetCategoryRemedyStats(const TCompensationData& data, int32_t remId, int32_t catId) {
    TCategoryRemedyStats s;
    if (catId <= 0 || remId <= 0 || remId > data.RowLength) return s;
    int32_t count = 0, percent = 0;
    if (GetRemCatStats(data.RemCatStatsImage, data.RowLength, catId, remId, count, percent)) {
        s.Count = count;
        s.Percent = percent;
    }
    return s;
}

double CategoryCompensationWeight(const TCompensationData& data, int32_t catId, int32_t count, int32_t percent) {
    const TCategoryStatsRec* r = Category(data, catId);
    if (!r || count == -1) return 0;
    const double scale = data.Scale.Scale > 0 ? data.Scale.Scale : 1;
    // A known remedy with no rubrics in the category gets the lowest grade weight, brought back to
    // its unscaled size.
    if (count == 0) return data.Scale.LowWeight / scale;
    const double da = count * 100.0 + r->K2, db = percent + r->K4;
    if (da == 0 || db == 0) return 0;
    const double a = Pow2000(r->K1 / da) - 1;
    double b = data.Scale.HighWeight + 1 - Pow2000(r->K3 / db);
    if (b < 0) b = 0;
    const double ab = a * b;
    // The geometric mean of both curves, unscaled. With low 100, high 300 and Scale 100, a remedy
    // at both averages has a = b = 100 and gets 1, the lowest grade weight. Coefficients left at 0
    // make a zero, and so the weight.
    return ab > 0 ? Finite(std::sqrt(ab) / scale) : 0.0;
}

TAbsenceCurve CategoryAbsenceCurve(const TCompensationData& data, int32_t catId, int32_t n) {
    TAbsenceCurve curve;
    const TCategoryStatsRec* r = Category(data, catId);
    // SymCount is a divisor in Weight; leaving R null makes that method return 0 before it
    // divides.
    if (!r || r->SymCount == 0) return curve;
    const double dn = n * 1000.0 + r->K6;
    if (dn == 0) return curve;
    curve.D = Finite((r->AvgScore + static_cast<double>(r->StDevScore)) / 100.0 + 1 - Pow2000(r->K5 / dn));
    // The curve points into data.Categories and must not outlive it or a change to that list.
    curve.R = r;
    return curve;
}

double TAbsenceCurve::Weight(int64_t x) const {
    if (!R) return 0;
    // Only a remedy whose remaining count lies below the category average gets a share. With
    // AvgSymCount100 500, x 200 and SymCount 3, e is 0.1.
    const double e = (static_cast<double>(R->AvgSymCount100) - static_cast<double>(x)) / (R->SymCount * 1000.0);
    return e > 0 ? Finite(e * D / 1000) : 0.0;
}

double CategoryAbsenceWeight(const TCompensationData& data, int32_t catId, int64_t x, int32_t n) {
    return CategoryAbsenceCurve(data, catId, n).Weight(x);
}

void ComputeCompensationWeights(TEvalDesktop& desktop, std::vector<TRepRemedyRec>& scores,
                                const TCompensationData& data) {
    const int32_t scoreCount = static_cast<int32_t>(scores.size());
    std::vector<char> seen(static_cast<size_t>(scoreCount), 0);
    for (TEvalRubric& rubric : desktop) {
        // A positive CatId is reused; a rubric without a category is asked again on each run.
        if (rubric.CatId <= 0 && data.RubricCategory) rubric.CatId = data.RubricCategory(rubric.SymId, rubric.SymName);
        const int32_t c = rubric.CatId;
        if (!data.HasCategory(c)) continue;
        for (TEvalRemedyNode& node : rubric.Remedies) {
            if (node.RemId >= 1 && node.RemId <= scoreCount) {
                // A remedy listed twice in one rubric (family filters) is still one hit of the category.
                if (!seen[node.RemId - 1]) {
                    seen[node.RemId - 1] = 1;
                    // Needs scores in their unsorted state, where the record of a remedy sits at
                    // RemId - 1.
                    TRepRemedyRec& rec = scores[node.RemId - 1];
                    rec.InCategory = true;
                    if (static_cast<size_t>(c) <= rec.CategoryHits.size()) rec.CategoryHits[c - 1] += 1;
                }
            }
            // -1 marks a pair not looked up yet. A remedy outside the statistics keeps -1 and gets
            // weight 0.
            if (node.CatRemSymCount == -1) {
                const TCategoryRemedyStats s = GetCategoryRemedyStats(data, node.RemId, c);
                node.CatRemSymCount = s.Count;
                node.CatRemPercent = s.Percent;
            }
            node.CompWeight = CategoryCompensationWeight(data, c, node.CatRemSymCount, node.CatRemPercent);
        }
        // Clears just the marks this rubric set, so the next one starts with none at the cost of
        // its own size.
        for (const TEvalRemedyNode& node : rubric.Remedies)
            if (node.RemId >= 1 && node.RemId <= scoreCount) seen[node.RemId - 1] = 0;
    }
}

}  // namespace galv
