// The materia medica browser on the make-bench-pack pack (50 MB, 3,000 remedies, 30 sources): filling
// the remedy tree, a remedy click up to its first tab drawn (texts read anew and from the cache), a
// search with a very common word (the browser's share beside the engine's), re-sorting and switching
// the grouping of that list, the highlighter on a 200 KB text with 2,000 hits, and the grid sorter
// beside std::sort on the same keys.
#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QItemSelectionModel>
#include <QComboBox>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QTableView>
#include <QTreeView>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>

#include "../tests/materia_medica/ui/viewer_test_app.h"
#include "ground/messages/prompt.h"
#include "bench_data.h"
#include "materia_medica/browser/mmbrowser.h"
#include "materia_medica/ui/mainmmform.h"
#include "materia_medica/ui/mmhitmarks.h"
#include "storage/base/codepage.h"

using namespace galv::mm;

namespace {

using Clock = std::chrono::steady_clock;
// Milliseconds since t0 on the steady clock, which changes of the system time don't affect.
// SetIterationTime wants seconds, hence the division by 1e3 at its calls.
double Ms(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// The order of the members matters: they are destroyed from last to first, so the window goes
// before the prompt scope, the scope before the prompt it points to, and the pack's folder last.
struct TBench {
    std::unique_ptr<QTemporaryDir> dir;
    galv::TScriptedPrompt prompt;
    std::unique_ptr<galv::TPromptScope> scope;
    std::unique_ptr<TMainMMForm> form;
    std::string word;  // the commonest word of the pack, in capitals
    std::vector<QModelIndex> remedies;
    double engineMs = 0;
};

QApplication& App() { return viewer_test::App(); }

// Counts the posting blocks of each word rather than its single hits, and takes the word with the
// most. Among equals the first one stays, and a database without a suitable word gives an empty
// string.
std::string CommonestWord(const TDatabase& db) {
    size_t best = 0;
    std::string word;
    for (const TWords& w : db.Words()) {
        // Words are kept in the one-byte code page cp1250, so this leaves out words shorter than
        // five characters.
        if (w.Word.size() < 5) continue;
        size_t n = 0;
        // The callback ignores the block's content; the number of calls is the count.
        db.ForEachBlock(w.Number, [&](const TPostingBlock&, bool) { ++n; });
        if (n > best) {
            best = n;
            word = w.Word;
        }
    }
    return galv::cp1250::toUpper(word);
}

// The window is made once for all benchmarks and closed in main, while the application still runs.
std::unique_ptr<TBench> gBench;

// Makes the pack and the window on the first call and returns the same ones afterwards. It gives
// null when there is no pack, and each benchmark then skips itself.
TBench* Bench() {
    std::unique_ptr<TBench>& b = gBench;
    // After a failure gBench still holds a TBench without a form, so later calls return null at
    // once instead of running the tool again.
    if (b) return b->form ? b.get() : nullptr;
    // Qt needs the application object before the first widget is made.
    App();
    b = std::make_unique<TBench>();
    // The scripted prompt is put in place before the window is built, so it already applies while
    // the window opens its packs.
    b->scope = std::make_unique<galv::TPromptScope>(&b->prompt);
    b->dir = std::make_unique<QTemporaryDir>();
    if (!galvbench::RunTool({"make-bench-pack", b->dir->path()})) return nullptr;
    b->form = std::make_unique<TMainMMForm>(b->dir->path(), TMMBrowserHooks());
    if (!b->form->Packs().Main) {
        b->form.reset();
        return nullptr;
    }
    b->form->FormShow();
    b->form->show();
    TDatabase& main = *b->form->Packs().Main;
    // The index has to be ready before CommonestWord walks the words, and preparing it here keeps
    // that work out of the timed searches.
    main.InitIndex();
    b->word = CommonestWord(main);
    QAbstractItemModel* m = b->form->RemedyTree->model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (!m->hasChildren(m->index(r, 0))) b->remedies.push_back(m->index(r, 0));
    return b.get();
}

void Skip(benchmark::State& state) { state.SkipWithError("no benchmark pack"); }

void BM_FillRemedyTree(benchmark::State& state) {
    TBench* b = Bench();
    if (!b) return Skip(state);
    // Each pass refills the same tree; the counter below shows the nodes after the last one.
    for (auto _ : state) b->form->FillRemedyTree();
    state.counters["nodes"] = static_cast<double>(b->form->Tree().Nodes.size());
}

// A click on a remedy of the tree up to its first source tab laid out and painted.
void BM_RemedyClickToFirstTab(benchmark::State& state) {
    TBench* b = Bench();
    if (!b) return Skip(state);
    // Argument 0 clears the text caches before each click, argument 1 leaves them filled.
    const bool cached = state.range(0) != 0;
    // The tree is filled before the indexes are collected: a plain QModelIndex doesn't survive a
    // rebuilt model, so nothing may refill the tree while the loop uses them.
    b->form->FillRemedyTree();
    QAbstractItemModel* m = b->form->RemedyTree->model();
    std::vector<QModelIndex> nodes;
    // Takes every seventh row (0, 7, 14 and so on) to spread the clicks over the tree, and keeps
    // up to 200 rows without children.
    for (int r = 0; r < m->rowCount() && nodes.size() < 200; r += 7)
        if (!m->hasChildren(m->index(r, 0))) nodes.push_back(m->index(r, 0));
    // Cached: two remedies read once, then clicked in turn.
    if (cached) nodes.resize(2);
    size_t next = 0;
    int tabs = 0;
    for (auto _ : state) {
        // The cached run alternates between nodes 0 and 1. With a single node the current index
        // wouldn't change after the first click, and no selection signal would follow.
        const QModelIndex node = nodes[next++ % nodes.size()];
        if (!cached)
            for (TDatabase* p : b->form->Packs().All()) p->ClearTextCache();
        // The clock starts after the caches are cleared, so clearing isn't counted.
        const auto t0 = Clock::now();
        b->form->RemedyTree->selectionModel()->setCurrentIndex(node, QItemSelectionModel::ClearAndSelect);
        // Asking for the size makes Qt finish the layout of the whole document, which it otherwise
        // does piece by piece.
        b->form->MMMemo->document()->documentLayout()->documentSize();
        // repaint() draws at once, while update() would leave the drawing to the event loop, after
        // the clock has been read.
        b->form->MMMemo->viewport()->repaint();
        state.SetIterationTime(Ms(t0) / 1e3);
        tabs = static_cast<int>(b->form->Tabs().size());
    }
    state.counters["tabs"] = tabs;
}

// The whole search of the search button, with the engine's own time beside it.
void BM_SearchCommonWord(benchmark::State& state) {
    TBench* b = Bench();
    if (!b) return Skip(state);
    double totalMs = 0, engineMs = 0;
    for (auto _ : state) {
        {
            // The engine runs with its own state and result list, so the window's results stay as
            // they were.
            TMMSearchState engineOnly;
            TResultList results;
            for (TDatabase* p : b->form->Packs().All()) p->ClearTextCache();
            const auto t0 = Clock::now();
            RunSearch(b->form->Packs(), engineOnly, b->word, results);
            engineMs += Ms(t0);
        }
        // The word is held in cp1250 bytes, while the combo box takes Unicode.
        b->form->SearchComboBox->setEditText(galv::cp1250::toUnicode(b->word));
        const auto t0 = Clock::now();
        b->form->SearchMMtButtonClick();
        const double ms = Ms(t0);
        totalMs += ms;
        // Only the button's search is reported as the iteration time; the engine's run goes into a
        // counter.
        state.SetIterationTime(ms / 1e3);
    }
    const double n = static_cast<double>(state.iterations());
    size_t rows = 0;
    // A result counts once for each of its sources: a remedy found in three sources adds 3 rows.
    for (const TResultIndex& r : b->form->Results()) rows += static_cast<size_t>(r.SourceIds.Count());
    b->engineMs = engineMs / n;
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["engine_ms"] = engineMs / n;
    // The mean of the whole search less the mean of the engine alone: 300 ms and 200 ms would give
    // 100 ms.
    state.counters["browser_ms"] = (totalMs - engineMs) / n;
    state.SetLabel(galv::cp1250::toUtf8(b->word));
}

// Lets a benchmark that needs the hit list run alone under a filter: the search is made only if no
// results are shown yet, and before the timed loop.
void EnsureResults(TBench& b) {
    if (b.form->ResultsShown()) return;
    b.form->SearchComboBox->setEditText(galv::cp1250::toUnicode(b.word));
    b.form->SearchMMtButtonClick();
}

void BM_ResortHitList(benchmark::State& state) {
    TBench* b = Bench();
    if (!b) return Skip(state);
    EnsureResults(*b);
    int column = 0;
    // The column alternates 0, 1, 0, 1, so each pass sorts a list that was last ordered by the
    // other column.
    for (auto _ : state) b->form->SortList(column++ % 2);
    state.counters["rows"] = b->form->StringGrid1->model()->rowCount();
}

void BM_GroupingSwitch(benchmark::State& state) {
    TBench* b = Bench();
    if (!b) return Skip(state);
    EnsureResults(*b);
    for (auto _ : state) {
        // toggle() changes the checked state but emits no clicked signal, so the handler is called
        // by hand. Six passes, an even number, end in the grouping they began with.
        b->form->GroupByRemediesToolBar->toggle();
        b->form->GroupByRemediesToolBarClick();
    }
    state.counters["rows"] = b->form->StringGrid1->model()->rowCount();
}

// 200 KB of text in lines of 60 to 100 characters, with 2,000 hits of "hlava" spread over it.
QString HitText() {
    // A fixed seed and plain remainders give the same text in each run; the standard fixes the
    // output of mt19937 but not that of its distributions.
    std::mt19937 rnd(18);
    const char* words[] = {"bolesť", "tlak", "zhoršenie", "večer", "teplo", "studený", "pot", "smäd", "nepokoj",
                           "únava", "oči", "ucho", "krk", "chrbát", "spánok", "sny", "strach", "plač"};
    QString text;
    int hits = 0, line = 0;
    while (text.size() < 200 * 1024) {
        QString l;
        // The remainder is 0 to 40, so a line aims at 60 to 100 characters. Whole words are added
        // until it gets there, so a line can end a little beyond its aim.
        const int want = 60 + static_cast<int>(rnd() % 41);
        while (l.size() < want) {
            // About one hit in 100 characters gives 2,000 in 200 KB.
            const bool hit = hits < 2000 && rnd() % 14 == 0;
            // Decoding from UTF-8 makes accented letters count as one character each in the line's
            // length.
            l += hit ? QStringLiteral("hlava") : QString::fromUtf8(words[rnd() % std::size(words)]);
            // The bool adds 1 for a hit and 0 otherwise; once 2,000 are placed, the rest of the
            // text gets ordinary words only.
            hits += hit;
            l += ' ';
        }
        text += l + '\n';
        ++line;
    }
    return text;
}

void BM_HighlighterParse(benchmark::State& state) {
    App();
    const QString text = HitText();
    TQuickParser parser;
    size_t hits = 0;
    for (auto _ : state) {
        // Without emptying the cache, later passes could be served from the first one's result
        // instead of parsing. The words are set after the reset and before Parse.
        parser.ClearCache();
        parser.Reset();
        parser.SetWords({"hlava"});
        parser.Parse(text, "BELL.", 0, -1, 1);
        hits = parser.Current() ? parser.Current()->size() : 0;
    }
    state.counters["hits"] = static_cast<double>(hits);
    state.counters["kb"] = text.size() / 1024.0;
}

void BM_HighlighterMarking(benchmark::State& state) {
    App();
    const QString text = HitText();
    TQuickParser parser;
    QTextEdit view;
    view.setPlainText(text);
    int marked = 0;
    for (auto _ : state) {
        // Filling the view and parsing are kept out of the timing, which covers MarkParserHits
        // alone. Setting the text anew also gives each pass a document without the marks of the
        // last.
        state.PauseTiming();
        view.setPlainText(text);
        parser.ClearCache();
        parser.Reset();
        parser.SetWords({"hlava"});
        // Far above the 2,000 hits of the text, so the limit doesn't cut the list.
        parser.FMaxHits = 1000000;
        // Read after setPlainText, because the number of blocks is that of the text just set.
        parser.FStep = view.document()->blockCount();
        // The parser gets the view's own text, so hit positions refer to the document that is
        // marked next.
        parser.Parse(view.toPlainText(), "BELL.", 0, -1, 1);
        state.ResumeTiming();
        marked = MarkParserHits(view.document(), parser);
    }
    state.counters["marked"] = marked;
}

// The ungrouped hit grid of the common word sorted by remedy: our sorter beside std::sort on the same
// (upper-cased) keys.
void BM_SorterBesideStdSort(benchmark::State& state) {
    TBench* b = Bench();
    if (!b) return Skip(state);
    EnsureResults(*b);
    TResultGrids grids;
    FillResultGrids(b->form->Packs(), b->form->Results(), 1, true, grids);
    // Kept unsorted: each pass sorts a fresh copy, made before the clock starts, as a list already
    // in order would be different work.
    const galv::TStringMatrix base = grids.Ungrouped;
    double oursMs = 0, stdMs = 0;
    for (auto _ : state) {
        galv::TStringMatrix grid = base;
        auto t0 = Clock::now();
        SortResultGrid(grid, 0, true);
        const double ours = Ms(t0);
        std::vector<std::pair<std::string, int>> keys;
        keys.reserve(static_cast<size_t>(base.RowCount()));
        t0 = Clock::now();
        // Row 0 is the heading, so the keys start at row 1 and the row counter below is one less
        // than RowCount(). Building the keys counts towards the std::sort time.
        for (int r = 1; r < base.RowCount(); ++r) {
            std::string k = base.Cells(0, r);
            // Only ASCII letters are raised, 'a' (97) to 'A' (65); accented cp1250 bytes stay as
            // they are.
            for (char& c : k)
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
            keys.emplace_back(std::move(k), r);
        }
        // Pairs compare by key and then by row number, so rows with equal keys keep their original
        // order.
        std::sort(keys.begin(), keys.end());
        const double theirs = Ms(t0);
        oursMs += ours;
        stdMs += theirs;
        state.SetIterationTime(ours / 1e3);
        benchmark::DoNotOptimize(keys.data());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["rows"] = base.RowCount() - 1;
    state.counters["std_sort_ms"] = stdMs / n;
    // Above 1 our sorter is the slower one: 30 ms against 20 ms gives 1.5.
    state.counters["ratio"] = oursMs / stdMs;
}

}  // namespace

BENCHMARK(BM_FillRemedyTree)->Unit(benchmark::kMillisecond)->Iterations(10);
// Run with the texts read anew first, then with the cache. Manual time makes the library use the
// value from SetIterationTime, which leaves out the preparation in each pass.
BENCHMARK(BM_RemedyClickToFirstTab)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_SearchCommonWord)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ResortHitList)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_GroupingSwitch)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_HighlighterParse)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_HighlighterMarking)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SorterBesideStdSort)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // A mistyped option ends the program here, before a pack or window is made.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gBench.reset();
    return 0;
}
