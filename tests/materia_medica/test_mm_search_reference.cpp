// The search engine against the linear reference on random queries over the demo packs and a small
// benchmark pack: the same containers, result lists and found words under every option set.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <iostream>
#include <random>

#include "../tool_run.h"
#include "mmsearch_reference.h"

using namespace galv::mm;

namespace {

// Runs the same random queries through the search engine and through a linear reference, and
// counts the queries on which both agree. Open loads each pack, adds its words to a shared pool
// and hands it the address of options, so a Packs must stay where it is once a pack is open.
// Compare then draws its queries from that pool and searches all packs twice, once with each
// search state. The packs have to be opened before UpdateDiacriticsAvailable and Compare are
// called.
struct Packs {
    TMMSearchOptions options;
    std::vector<std::unique_ptr<TDatabase>> all;
    std::vector<TWords> words;
};

// Runs count random queries and returns how many compared equal; nonEmpty counts those with results.
int Compare(Packs& p, int count, unsigned seed, int& nonEmpty) {
    nonEmpty = 0;
    std::mt19937 rng(seed);
    TMMSearchState engine, ref;
    engine.UserPackRegistered = ref.UserPackRegistered = true;
    reference::UseReference(ref);
    int same = 0;
    for (int i = 0; i < count; ++i) {
        const std::string q = reference::RandomQuery(rng, p.words);
        const int mode = static_cast<int>(rng() % 6);
        const bool synonyms = rng() % 2 == 0, diacritics = rng() % 3 == 0;
        // Called before each of the two runs, so both start from the same options whatever a
        // search does to them. Mode 0 drops MatchAllWords, 1 and 5 ask for all words and nothing
        // more, 2 adds the paragraph, 3 the sentence, and 4 the sentence with ExactMatch.
        auto set = [&]() {
            p.options.MatchAllWords = mode != 0;
            p.options.SameParagraph = mode == 2;
            p.options.SameSentence = mode == 3 || mode == 4;
            p.options.ExactMatch = mode == 4;
            p.options.UseSynonyms = synonyms;
            p.options.UseDiacritics = diacritics;
        };
        TResultList a, b;
        double e = 0;
        std::vector<std::vector<TSearchResultContainer>> containers;
        set();
        for (size_t k = 0; k < p.all.size(); ++k) {
            Search(*p.all[k], engine, q, a, e, p.all[k]->PackIndex(), k == 0);
            // Copied, because the reference run below searches the same databases and overwrites
            // their ResultContainers.
            containers.push_back(p.all[k]->ResultContainers);
        }
        set();
        bool ok = true;
        for (size_t k = 0; k < p.all.size(); ++k) {
            Search(*p.all[k], ref, q, b, e, p.all[k]->PackIndex(), k == 0);
            ok = ok && reference::SameContainers(containers[k], p.all[k]->ResultContainers);
        }
        ok = ok && reference::SameResults(a, b) && engine.FoundWords == ref.FoundWords;
        EXPECT_TRUE(ok) << galv::cp1250::toUtf8(q) << " mode " << mode;
        same += ok;
        nonEmpty += !a.empty();
    }
    return same;
}

void Open(Packs& p, const QString& folder, int index) {
    const bool main = index < 0;
    p.all.push_back(std::make_unique<TDatabase>(true, QString(), index, folder + "/", &p.options));
    TDatabase& db = *p.all.back();
    db.InitIndex();
    // A failure returns from Open alone; the calling test goes on with the pack already in the
    // list.
    ASSERT_TRUE(db.IndexReady());
    db.AddDefaultUsedSources();
    p.words.insert(p.words.end(), db.WordsDC().begin(), db.WordsDC().end());
    (void)main;
}

TEST(MMSearchReference, DemoPacks) {
    QTemporaryDir dir;
    ASSERT_EQ(galvtest::galvtool({"make-demo", dir.path()}).code, 0);
    Packs p;
    Open(p, dir.path(), -1);
    Open(p, dir.filePath("MMPacks/Poranenia"), 0);
    std::vector<TDatabase*> raw;
    for (auto& d : p.all) raw.push_back(d.get());
    UpdateDiacriticsAvailable(raw);
    int nonEmpty = 0;
    EXPECT_EQ(Compare(p, 1500, 1, nonEmpty), 1500);
    // Two empty results also compare equal, so more than a fifth of the queries must find
    // something for the agreement to mean anything.
    EXPECT_GT(nonEmpty, 300);
    std::cout << "non-empty " << nonEmpty << "\n";
}

TEST(MMSearchReference, BenchPack) {
    QTemporaryDir dir;
    ASSERT_EQ(galvtest::galvtool({"make-bench-pack", dir.path(), "--megabytes", "1"}).code, 0);
    Packs p;
    Open(p, dir.path(), -1);
    UpdateDiacriticsAvailable({p.all.front().get()});
    int nonEmpty = 0;
    EXPECT_EQ(Compare(p, 300, 2, nonEmpty), 300);
    EXPECT_GT(nonEmpty, 60);
    std::cout << "non-empty " << nonEmpty << "\n";
}

}  // namespace
