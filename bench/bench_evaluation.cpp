// Evaluation plus the contents of the three grids, on synthetic desktops of large rubrics
// (3,000 remedies; rubrics of a few hundred to a few thousand remedies), with and without compensation;
// and the same as the main window runs it (catalogue, statistics, desktop hand-over, grids) on the
// largest rubrics of the 200,000-rubric repertory of galvtool make-bench (made once per run in a
// temporary folder, or taken from GALV_BENCH_DIR).
#include <benchmark/benchmark.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <random>

#include "workspace/core/desktop_workspace.h"
#include "workspace/core/evaluation_run.h"
#include "workspace/core/evaluation_workspace.h"
#include "bench_data.h"
#include "bench_workspace.h"
#include "workspace/core/workspace.h"
#include "workspace/repertory/remedies.h"
#include "workspace/repertory/repdb_databases.h"
#include "workspace/repertory/repertory_open.h"

#include "workspace/evaluation/compensation.h"
#include "workspace/evaluation/evaluation.h"
#include "workspace/evaluation/families.h"
#include "workspace/evaluation/grids.h"

using namespace galv;

namespace {

// Remedy ids run from 1 to kRemedies, so tables indexed by id have one more slot, with slot 0
// unused.
constexpr int kRemedies = 3000;
constexpr int kCategories = 40;

// The synthetic input of BM_Evaluate and BM_EvaluateOnly. One generator with a fixed seed is drawn
// from throughout the constructor, so adding, removing or reordering draws changes all the data
// made after that point.
struct Data {
    TEvalCatalogue Catalogue;
    TCompensationData Compensation;
    std::string Image;
    TFamilyIndex Families;
    std::vector<TEvalRubric> Rubrics;  // 200 rubrics; desktops take the first n

    Data() {
        std::mt19937 rng(12345);
        Catalogue.MaxRemId = kRemedies;
        Catalogue.Abbrevs.resize(kRemedies + 1);
        Catalogue.Names.resize(kRemedies + 1);
        // Unlike the two tables above, the flags have no slot 0: remedy r is at position r - 1.
        Catalogue.PolychrestFlags.assign(kRemedies, '0');
        for (int r = 1; r <= kRemedies; ++r) {
            // 10007 is prime and larger than kRemedies, so all abbreviations differ, and their
            // order is unrelated to the ids: remedy 1 gets 7919, remedy 2 gets 15838 - 10007 =
            // 5831.
            Catalogue.Abbrevs[r] = "Rem" + std::to_string((r * 7919) % 10007) + ".";
            Catalogue.Names[r] = "Remedium " + std::to_string(r);
            if (r % 37 == 0) Catalogue.PolychrestFlags[r - 1] = '1';
        }
        // Category statistics of a plausible shape.
        Compensation.Scale = ComputeCompensationScale({0, 1, 2, 3, 4}, 4);
        // The scale has to be ready before this loop, since the coefficients of each category are
        // computed from it.
        for (int c = 0; c < kCategories; ++c) {
            TCategoryStatsRec s;
            s.AvgSymCount100 = 300 + 20 * c;
            s.AvgPercent = 15 + c % 10;
            s.AvgRemCount = 40 + c;
            s.AvgScore = 250 + 5 * c;
            s.StDevScore = 150 + 3 * c;
            s.SymCount = 500 + 50 * c;
            ComputeCategoryCoefficients(s, Compensation.Scale);
            Compensation.Categories.push_back(s);
        }
        // One 8-byte cell per category and remedy: 40 * 3000 * 8 = 960,000 bytes.
        Image.assign(static_cast<size_t>(kCategories) * kRemedies * 8, '\0');
        std::uniform_int_distribution<int> count(0, 30), pct(0, 100);
        for (size_t off = 0; off < Image.size(); off += 8) {
            // A cell is two 32-bit numbers, a count of 0 to 30 and a percentage of 0 to 100, each
            // written low byte first by the loops below.
            const int32_t v[2] = {count(rng), pct(rng)};
            for (int k = 0; k < 2; ++k)
                for (int b = 0; b < 4; ++b) Image[off + 4 * k + b] = static_cast<char>((v[k] >> (8 * b)) & 0xFF);
        }
        Compensation.RemCatStatsImage = Image;
        // Counted in cells, not bytes; it must agree with the number of cells per category in the
        // image.
        Compensation.RowLength = kRemedies;
        // Category numbers start at 1: rubric 1000 gives 1000 % 40 + 1 = 1, rubric 1039 gives 40.
        // The 200 rubrics below thus fall five to a category.
        Compensation.RubricCategory = [](int32_t symId, const std::string&) { return symId % kCategories + 1; };

        // Families: 1 at the top, 30 groups below it, 300 leaves of 25 remedies each.
        std::vector<TFamilyRow> rows{{1, false, 0, "Regnum"}};
        std::vector<TFamilyRemedyRow> rems;
        // Groups take ids 2 to 31, all with parent 1. The leaves start at 100 to stay clear of
        // them.
        for (int g = 0; g < 30; ++g) rows.push_back({2 + g, true, 1, "Group " + std::to_string(g)});
        std::uniform_int_distribution<int> rem(1, kRemedies);
        for (int l = 0; l < 300; ++l) {
            const int id = 100 + l;
            // The parent cycles through the groups, so each has ten leaves: l = 31 makes family
            // 131 under group 3.
            rows.push_back({id, true, 2 + l % 30, "Family " + std::to_string(l)});
            // The draws are independent, so a remedy can belong to several families and can also
            // be drawn twice for the same one.
            for (int k = 0; k < 25; ++k) rems.push_back({id, rem(rng)});
        }
        std::vector<int> rank(kRemedies + 1);
        // Each remedy's rank is simply its id.
        for (int r = 0; r <= kRemedies; ++r) rank[r] = r;
        Families.Build(rows, rems, rank);

        // Both bounds are inclusive. The largest size has to stay within kRemedies, because the
        // ids below are cut down to it.
        std::uniform_int_distribution<int> size(200, 2500), grade(1, 4), weight(1, 20);
        for (int i = 0; i < 200; ++i) {
            TEvalRubric rubric;
            rubric.SymId = 1000 + i;
            rubric.SymName = "Rubric " + std::to_string(i) + ", modality";
            rubric.Weight = weight(rng);
            std::vector<int> ids(kRemedies);
            for (int r = 0; r < kRemedies; ++r) ids[r] = r + 1;
            // Shuffling all ids and keeping the first few gives a random choice without
            // duplicates; the sort then puts the remedies in ascending order of id.
            std::shuffle(ids.begin(), ids.end(), rng);
            ids.resize(static_cast<size_t>(size(rng)));
            std::sort(ids.begin(), ids.end());
            for (int r : ids) {
                TEvalRemedyNode n;
                n.RemId = r;
                n.Grade = grade(rng);
                rubric.Remedies.push_back(n);
            }
            Rubrics.push_back(std::move(rubric));
        }
    }
};

Data& Shared() {
    // Built on first use, before the timed loop, and then shared by both synthetic benchmarks, so
    // repeated calls by the library don't build it again.
    static Data d;
    return d;
}

void BM_Evaluate(benchmark::State& state) {
    Data& d = Shared();
    const int n = static_cast<int>(state.range(0));
    const bool compensated = state.range(1) != 0;
    // Copies the first n rubrics, so n must not exceed the 200 that Data holds. A larger desktop
    // contains the smaller ones.
    TEvalDesktop desk(d.Rubrics.begin(), d.Rubrics.begin() + n);
    TEvalInputs in;
    in.Catalogue = &d.Catalogue;
    // Indexed by grade, each grade weighing its own value; entry 0 is unused here, as the grades
    // start at 1.
    in.GradeWeight = {0, 1, 2, 3, 4};
    in.Switches.Compensated = compensated;
    in.Compensation = &d.Compensation;
    in.Families = &d.Families;
    // The same object is evaluated again in every iteration, so the loop measures re-evaluation
    // and not its construction.
    TEvaluation ev;
    const QString dp = QStringLiteral(",");
    size_t cells = 0;
    for (auto _ : state) {
        ev.EvaluateDesktop(desk, in);
        // The grids are filled from the scores held in ev, so EvaluateDesktop has to come first.
        TGridContent result = ResultGridContent(ev, d.Catalogue, dp);
        TGridContent analysis = AnalysisGridContent(ev, desk, d.Catalogue, dp);
        TGridContent families = FamilyGridContent(ev.FFamilyScores, dp);
        cells = result.Slot.size() + analysis.Slot.size() + families.Slot.size();
        benchmark::DoNotOptimize(cells);
    }
    state.counters["remedies"] = static_cast<double>(ev.FRemedyScores.size());
    state.counters["cells"] = static_cast<double>(cells);
}

// Same inputs and arguments as BM_Evaluate but without the grids; the difference between the two
// times is the cost of the grid contents.
void BM_EvaluateOnly(benchmark::State& state) {
    Data& d = Shared();
    const int n = static_cast<int>(state.range(0));
    TEvalDesktop desk(d.Rubrics.begin(), d.Rubrics.begin() + n);
    TEvalInputs in;
    in.Catalogue = &d.Catalogue;
    in.GradeWeight = {0, 1, 2, 3, 4};
    in.Switches.Compensated = state.range(1) != 0;
    in.Compensation = &d.Compensation;
    in.Families = &d.Families;
    TEvaluation ev;
    for (auto _ : state) benchmark::DoNotOptimize(ev.EvaluateDesktop(desk, in));
}

// --- the make-bench repertory ---------------------------------------------------------------------

struct Repertory {
    // The order of these members matters: Rep is built on Ws, and Desktops on both. Members are
    // destroyed in reverse, so each goes before what it was built on.
    TWorkspace Ws;
    std::unique_ptr<TWorkspaceDesktopRepertory> Rep;
    std::unique_ptr<TDesktops> Desktops;
    TFamilyIndex Families;
    bool HasFamilies = false;
    bool Ok = false;
    std::vector<int32_t> Largest;  // the 200 rubrics with the most remedies

    Repertory() {
        const QString dir = galvbench::BenchFolder(false);
        // Returning here leaves Ok false, and the benchmarks then report themselves as skipped.
        if (dir.isEmpty() || !galvbench::OpenBenchWorkspace(Ws, dir)) return;
        try {
            LoadFamilyIndex(Ws, Families);
            HasFamilies = true;
        } catch (const std::exception&) {
            HasFamilies = false;  // a folder without families: the analysis runs without them
        }
        Largest = galvbench::LargestRubrics(Ws, 200);
        Rep = std::make_unique<TWorkspaceDesktopRepertory>(Ws);
        Desktops = std::make_unique<TDesktops>(*Rep, Ws.FGeneralInfo, Ws.FCaseFileName, Ws.FCaseModified);
        // Desktop(n) indexes Largest without a check and is asked for up to 200 rubrics, so a
        // shorter list makes the repertory unusable for these benchmarks.
        Ok = Largest.size() == 200;
    }

    // A desktop of the n largest rubrics, selected.
    TDesktop* Desktop(int n) {
        // The desktops are shared by all runs; without the reset the rubrics of the previous run
        // would still be there and distort the counts.
        Desktops->ResetDesktops();
        TDesktop* d = Desktops->CurrentDesktop();
        for (int i = 0; i < n; ++i) Desktops->AddRubricToDesktop("R" + std::to_string(Largest[i]), Largest[i]);
        return d;
    }
};

Repertory& BenchRepertory() {
    // Built on first use, so a run filtered to the synthetic benchmarks doesn't have to make or
    // open the repertory.
    static Repertory r;
    return r;
}

// Forgets the categories and statistics a compensated evaluation cached on the desktop.
void ForgetCompensationCache(TDesktop& d) {
    for (auto& r : d.Rubrics) {
        // -1 stands for "not looked up yet", here and in the two fields of each remedy below, so
        // the next compensated evaluation fetches them again.
        r->Data.CatId = -1;
        for (auto& c : r->Children) c->Data.CatRemSymCount = c->Data.CatRemPercent = -1;
    }
}

void BM_EvaluateRepertory(benchmark::State& state) {
    Repertory& r = BenchRepertory();
    if (!r.Ok) {
        state.SkipWithError("make-bench repertory not available");
        return;
    }
    const bool compensated = state.range(1) != 0;
    TDesktop* desktop = r.Desktop(static_cast<int>(state.range(0)));
    TEvaluationRun run(r.Ws);
    // A null pointer means an analysis without families. Otherwise it points into the static
    // Repertory, which outlives the run.
    run.SetFamilies(r.HasFamilies ? &r.Families : nullptr);
    TEvalSwitches sw;
    sw.Compensated = compensated;
    // Desktop() has just added fresh rubrics, so without this untimed call the first timed
    // iteration would carry the look-ups that BM_EvaluateRepertoryFirstCompensated measures.
    run.Evaluate(*desktop, sw);  // categories looked up once, as after a first run
    size_t cells = 0;
    for (auto _ : state) {
        const TEvaluationGrids g = run.Evaluate(*desktop, sw);
        cells = g.Result.Slot.size() + g.Analysis.Slot.size() + g.Families.Slot.size();
        benchmark::DoNotOptimize(cells);
    }
    const TEvaluation& ev = run.Evaluation();
    // The number of remedy entries over all rubrics shows how much work a desktop holds, as
    // rubrics differ widely in length.
    size_t entries = 0;
    for (const auto& rubric : desktop->Rubrics) entries += rubric->Children.size();
    state.counters["entries"] = static_cast<double>(entries);
    state.counters["remedies"] = static_cast<double>(ev.FRemedyScores.size());
    state.counters["cells"] = static_cast<double>(cells);
}

// The first compensated evaluation of a desktop: every rubric's category and every remedy's
// statistics looked up.
void BM_EvaluateRepertoryFirstCompensated(benchmark::State& state) {
    Repertory& r = BenchRepertory();
    if (!r.Ok) {
        state.SkipWithError("make-bench repertory not available");
        return;
    }
    TDesktop* desktop = r.Desktop(static_cast<int>(state.range(0)));
    TEvaluationRun run(r.Ws);
    run.SetFamilies(r.HasFamilies ? &r.Families : nullptr);
    TEvalSwitches sw;
    sw.Compensated = true;
    for (auto _ : state) {
        // Evaluate fills the cache again each time, so it has to be cleared before every
        // iteration; the clearing itself is kept out of the time.
        state.PauseTiming();
        ForgetCompensationCache(*desktop);
        state.ResumeTiming();
        const TEvaluationGrids g = run.Evaluate(*desktop, sw);
        benchmark::DoNotOptimize(g.Result.Slot.data());
    }
}

}  // namespace

// The product gives six runs, each size without and with compensation. Sizes above 200 would need
// more rubrics in Data and Repertory.
BENCHMARK(BM_EvaluateRepertory)->ArgsProduct({{10, 50, 200}, {0, 1}})->ArgNames({"rubrics", "comp"})->Unit(benchmark::kMillisecond);
// Takes the size alone, because this benchmark always compensates and never reads a second
// argument.
BENCHMARK(BM_EvaluateRepertoryFirstCompensated)->Arg(10)->Arg(50)->Arg(200)->ArgName("rubrics")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Evaluate)->ArgsProduct({{10, 50, 200}, {0, 1}})->ArgNames({"rubrics", "comp"})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EvaluateOnly)->ArgsProduct({{10, 50, 200}, {0, 1}})->ArgNames({"rubrics", "comp"})->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
