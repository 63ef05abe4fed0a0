// Search results saved as a .gvs file and loaded back: the layout byte for byte, round trips, what
// is left out, the options in force only while loading, and damaged files that change nothing.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <set>

#include "mmsearch_fixture.h"

using namespace mmsearch_fixture;
using namespace std::string_literals;

namespace {

std::string le(uint32_t v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

std::string ReadAll(const QString& name) {
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray b = f.readAll();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

void WriteAll(const QString& name, const std::string& bytes) {
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

class MMResultsFile : public MMSearch {
protected:
    QString File(const char* name = "r.gvs") { return dir.filePath(name); }
    bool Save(const QString& name) {
        host.fileName = name;
        return SaveResults(*main, state);
    }
    bool Load(const QString& name) {
        host.fileName = name;
        return LoadResults(*main, state, results);
    }
};

TEST_F(MMResultsFile, LayoutByteForByte) {
    Run("zima");
    ASSERT_TRUE(Save(File()));
    const std::string expected = le(1, 4) + le(4, 4) + "zima" + le(1, 4) + "\x01\x00\x00\x00"s + le(1, 4) + le(4, 4) +
                                 "zima" + le(1, 4) +                       // one hit
                                 le(3, 2) + le(2, 1) + le(0, 1) + le(0xFFFFFFFF, 4) +  // Calc., BO, kept, main pack
                                 le(1, 4) + le(0, 4) + le(1, 4) + le(0, 4) + le(0, 1) +  // line 0, one word, tag 0
                                 le(1, 4) + le(0, 4);                     // tags
    EXPECT_EQ(ReadAll(File()), expected);
}

TEST_F(MMResultsFile, RoundTripRestoresTheResultAndKeepsTheOptions) {
    const Opt para{true, true};
    const std::string searched = Run("HLAVA noha -studená", para);
    const std::vector<std::string> found = state.FoundWords;
    ASSERT_TRUE(Save(File()));
    // Eliminated hits and occurrences of the excluded word are not written.
    TResultsFile f = ParseResultsFile(ReadAll(File()), main.get());
    for (const TSearchHit& h : f.Containers.at(0).Hits) {
        EXPECT_FALSE(h.Eliminated);
        for (const TOccurrence& o : h.Occurrences) EXPECT_FALSE(o.ExcludedWord);
    }
    // Loaded under other options and with a source switched off: the saved result, the saved found
    // words in their order, every source on, and the user's options back afterwards.
    Set(Opt{false});
    options.UsedSources.at(1).Used = false;
    results.clear();
    state.FoundWords = {"x"};
    ASSERT_TRUE(Load(File()));
    EXPECT_EQ(Pairs(results), searched);
    EXPECT_EQ(state.FoundWords, found);
    EXPECT_TRUE(options.UsedSources.at(1).Used);
    EXPECT_FALSE(options.MatchAllWords);
    EXPECT_FALSE(options.SameParagraph);
    EXPECT_EQ(state.CountText, QString::fromUtf8("2 záznamy"));
}

TEST_F(MMResultsFile, LaterAlternativesKeepNoWordCount) {
    // The second container keeps no query text; its saved hits come back in every mode, and under all
    // words it counts the words its hits show.
    const struct {
        Opt opt;
        const char* searched;
        const char* loaded;
        int laterCount;
    } cases[] = {
        {Opt{}, "Acon.:1 Bell.:1 Bell.:2 Calc.:1 Calc.:2", "Acon.:1 Bell.:1 Bell.:2 Calc.:1 Calc.:2", 1},
        {Opt{false}, "Acon.:1 Bell.:1 Bell.:2 Calc.:1 Calc.:2", "Acon.:1 Bell.:1 Bell.:2 Calc.:1 Calc.:2", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run("HLAVA + bolehlava", c.opt), c.searched);
        ASSERT_TRUE(Save(File()));
        ASSERT_TRUE(Load(File()));
        EXPECT_EQ(Pairs(results), c.loaded);
        ASSERT_EQ(main->ResultContainers.size(), 2u);
        EXPECT_EQ(main->ResultContainers[1].IncludedWordCount, c.laterCount);
        EXPECT_EQ(main->ResultContainers[1].QueryText, "");
        // The hit views and the highlighter look for the query the file gives the box: the first one.
        EXPECT_EQ(options.QueryText, "HLAVA");
    }
}

// A pack where the words of an alternative often stand apart, in other sentences or lines, or alone in
// a text; no text holds all of "lámavé kosti noha", two hold two of them.
const char* const kAlternatives =
    "@remedy\t1\tAcon.\tAconitum napellus\n"
    "@remedy\t2\tBell.\tBelladonna\n"
    "@remedy\t3\tCalc.\tCalcarea carbonica\n"
    "@remedy\t4\tRuta\tRuta graveolens\n"
    "@remedy\t5\tSil.\tSilicea\n"
    "@remedy\t6\tArn.\tArnica montana\n"
    "@remedy\t7\tZinc.\tZincum metallicum\n"
    "@source\t1\tKent\tKT\t1\n"
    "@source\t2\tBoericke\tBO\t1\n"
    "@text\t1\t1\nHlava bolí a kosti tiež.\nNoha studená.\n@end\n"
    "@text\t1\t2\nbolesť hlavy\nkosti\n@end\n"
    "@text\t2\t1\nKosti lámavé. Hlava horúca.\n@end\n"
    "@text\t2\t2\nnoha a hlava\n@end\n"
    "@text\t3\t1\nBolesť kosti v noci. Hlava ťažká.\n@end\n"
    "@text\t3\t2\nstudená noha\n@end\n"
    "@text\t4\t1\nkosti a šľachy\nbolesť\n@end\n"
    "@text\t4\t2\nhlava\n@end\n"
    "@text\t5\t1\nbolesť hlavy a kosti\n@end\n"
    "@text\t5\t2\nNoha bolí. Kosti bolia. Noha studená a hlava.\n@end\n"
    "@text\t6\t1\nbolesť kosti\n@end\n"
    "@text\t6\t2\nÚder do hlavy. Bolesť.\n@end\n"
    "@text\t7\t1\nNoha lámavé nechty.\n@end\n";

class MMResultsAlternatives : public MMResultsFile {
protected:
    void SetUp() override {
        MMResultsFile::SetUp();
        TPackWriteOptions w;
        w.Kind = TPackKind::Main;
        WritePack(ParsePackSource(kAlternatives), dir.filePath("alternatives"), w);
        options.UsedSources.clear();
        main = std::make_unique<TDatabase>(true, QString(), -1, dir.filePath("alternatives") + "/", &options);
        main->InitIndex();
        main->AddDefaultUsedSources();
        UpdateDiacriticsAvailable({main.get()});
    }
    // The browser's modes: any word, all words, in one paragraph, in one sentence, the exact phrase (in
    // one sentence, as the browser searches it) and the exact phrase anywhere in the text.
    static std::vector<std::pair<const char*, Opt>> Modes() {
        return {{"any", Opt{false}},
                {"all", Opt{true}},
                {"paragraph", Opt{true, true}},
                {"sentence", Opt{true, false, true}},
                {"exact", Opt{true, false, true, true}},
                {"exact anywhere", Opt{true, false, false, true}}};
    }
    // The texts a file holds, as Pairs lists them.
    std::string Written(const std::string& bytes) const {
        TResultList list;
        for (const TSearchResultContainer& c : ParseResultsFile(bytes, main.get()).Containers) {
            for (const TSearchHit& h : c.Hits) {
                auto e = std::find_if(list.begin(), list.end(), [&](const TResultIndex& r) { return r.RemedyId == h.RemedyId; });
                if (e == list.end()) {
                    e = list.insert(list.end(), TResultIndex{});
                    e->RemedyId = h.RemedyId;
                    e->Abbrev = main->GetRemedyAbbrev(h.RemedyId);
                }
                bool present = false;
                for (int32_t i = 0; i < e->SourceIds.Count(); ++i) present = present || e->SourceIds[i] == h.SourceId;
                if (!present) {
                    e->SourceIds.Add(h.SourceId);
                    e->PackIndexes.Add(h.PackIndex);
                }
            }
        }
        return Pairs(list);
    }
    // The hit view of every listed text.
    std::map<std::string, std::string> Views() {
        std::map<std::string, std::string> views;
        for (const TResultIndex& e : results)
            for (int32_t i = 0; i < e.SourceIds.Count(); ++i)
                views[e.Abbrev + ":" + std::to_string(e.SourceIds[i])] = main->GetMarkedText(
                    main->GetText(e.Abbrev, e.SourceIds[i]), e.RemedyId, false, false, false, e.SourceIds[i]);
        return views;
    }
    // Two and three alternatives, in both orders, with alternatives of two words that many texts hold
    // only one of (or both, but not in one sentence, or not as a phrase).
    static std::vector<const char*> Queries() {
        return {"hlava + kosti",
                "kosti + hlava",
                "bolesť kosti + hlava",
                "hlava + bolesť kosti",
                "kosti + bolesť hlavy",
                "bolesť hlavy + kosti",
                "noha + hlav + kosti",
                "kosti + noha studená + hlav",
                "hlava noha + bolesť kosti",
                "bolesť kosti + hlava noha",
                "noha studená + bolesť hlavy + kosti lámavé",
                "hlava + lámavé kosti noha"};
    }
};

// The texts a search of '+' alternatives lists come back from its file, and no others.
TEST_F(MMResultsAlternatives, ALoadedFileListsTheTextsItsSearchListed) {
    int later = 0;  // searches that list a text only a later alternative found
    for (const auto& [mode, opt] : Modes()) {
        for (const char* query : Queries()) {
            SCOPED_TRACE(std::string(mode) + ": " + query);
            const std::string searched = Run(query, opt);
            const std::string first = Run(std::string(query).substr(0, std::string(query).find(" +")).c_str(), opt);
            if (searched != first) ++later;
            Run(query, opt);
            ASSERT_TRUE(Save(File()));
            // The file holds the texts listed and no others.
            EXPECT_EQ(Written(ReadAll(File())), searched);
            Run("studená", Opt{false});
            ASSERT_TRUE(Load(File()));
            EXPECT_EQ(Pairs(results), searched);
            // Loaded and saved again: the same file.
            const std::string bytes = ReadAll(File());
            ASSERT_TRUE(Save(File("again.gvs")));
            EXPECT_EQ(ReadAll(File("again.gvs")), bytes);
        }
    }
    EXPECT_GE(later, 55) << "the table shows later alternatives' texts";
}

// Under the paragraph or sentence rule, and without all words, a loaded text shows the places its search
// showed, a later alternative's too (a one-word alternative searched without the rule). The file keeps
// the rule of the first alternative alone: one of one word, searched without it, leaves the rule of the
// later ones unknown, so those first alternatives have two words here.
TEST_F(MMResultsAlternatives, ALoadedTextShowsThePlacesItsSearchShowed) {
    const std::vector<std::pair<const char*, Opt>> modes = {{"any", Opt{false}},
                                                            {"paragraph", Opt{true, true}},
                                                            {"sentence", Opt{true, false, true}},
                                                            {"exact", Opt{true, false, true, true}}};
    for (const auto& [mode, opt] : modes) {
        for (const char* query : {"bolesť kosti + hlava", "hlava noha + bolesť kosti", "bolesť kosti + hlava noha",
                                  "noha studená + bolesť hlavy + kosti lámavé", "kosti noha + hlav + bolesť"}) {
            SCOPED_TRACE(std::string(mode) + ": " + query);
            Run(query, opt);
            const std::map<std::string, std::string> searched = Views();
            ASSERT_TRUE(Save(File()));
            ASSERT_TRUE(Load(File()));
            EXPECT_EQ(Views(), searched);
        }
    }
}

// A file written before a container held only the texts that qualified for its alternative: under all
// words a later container also holds texts with some of the alternative's words. They are left out on
// loading, as far as the hits tell (a text qualifies with as many tags as the most-tagged hit has, and
// with a tag for every word another hit names).
TEST_F(MMResultsAlternatives, AnOlderFileLeavesOutTheTextsThatDidNotQualify) {
    int more = 0;
    for (const auto& [mode, opt] : Modes()) {
        for (const char* query : Queries()) {
            SCOPED_TRACE(std::string(mode) + ": " + query);
            const std::string searched = Run(query, opt);
            // As the older writer wrote them: every hit not eliminated (a later container's options are
            // not in the file).
            std::vector<TSearchResultContainer> containers = main->ResultContainers;
            for (size_t i = 1; i < containers.size(); ++i) {
                containers[i].AllWords = containers[i].SameParagraph = containers[i].SameSentence = false;
            }
            const std::string bytes = ResultsFileBytesOf(containers, state.FoundWords);
            WriteAll(File(), bytes);
            if (Written(bytes) != searched) ++more;
            ASSERT_TRUE(Load(File()));
            EXPECT_EQ(Pairs(results), searched);
        }
    }
    EXPECT_GE(more, 5) << "files that hold texts their search did not list";
}

TEST_F(MMResultsFile, OnlyTheMainPacksHitsAreSaved) {
    AddUserPack();
    EXPECT_EQ(Run("HLAVA"), "Acon.:1 Bell.:1 Calc.:1 Calc.:2 Nux-v.:1@0");
    ASSERT_TRUE(Save(File()));
    ASSERT_TRUE(Load(File()));
    EXPECT_EQ(Pairs(results), "Acon.:1 Bell.:1 Calc.:1 Calc.:2");
}

// A remedy list in the query leaves out the other remedies of the file too: loaded back with every
// source used, the list is the main pack's part of the saved one.
TEST_F(MMResultsFile, ARemedyListRestrictsTheSavedHits) {
    AddUserPack();
    const struct {
        const char* query;
        const char* searched;
        const char* loaded;
    } cases[] = {
        {"HLAVA [Bell.; Nux-v.]", "Bell.:1 Nux-v.:1@0", "Bell.:1"},
        {"HLAVA [Acon.]", "Acon.:1", "Acon.:1"},
        {"HLAVA + noha [Calc.]", "Calc.:1 Calc.:2", "Calc.:1 Calc.:2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(Run(c.query), c.searched);
        ASSERT_TRUE(Save(File()));
        ASSERT_TRUE(Load(File()));
        EXPECT_EQ(Pairs(results), c.loaded);
    }
}

TEST_F(MMResultsFile, ExactPhraseAppliesOnLoading) {
    EXPECT_EQ(Run("hlava a noha", Opt{true, false, false, true}), "Calc.:2");
    ASSERT_TRUE(Save(File()));
    Set(Opt{});
    ASSERT_TRUE(Load(File()));
    EXPECT_EQ(Pairs(results), "Calc.:2");
    EXPECT_FALSE(options.ExactMatch);
}

// An exact search of two alternatives writes only the texts that hold the phrase: Calc. in Kent has
// "Hlava" and "Noha" but neither word as typed, and the file (whose later alternatives keep no query and
// are not filtered again on loading) never brings it back. A source switched off while searching keeps
// its texts that do hold the phrase, since loading switches every source on.
TEST_F(MMResultsFile, AnExactSearchOfAlternativesWritesOnlyTextsWithThePhrase) {
    const struct {
        int off;  // the source switched off while searching, 0 for none
        const char* searched;
    } cases[] = {
        {0, "Acon.:1 Acon.:2 Bell.:1 Bell.:2 Calc.:2"},
        {1, "Acon.:2 Bell.:2 Calc.:2"},
        {2, "Acon.:1 Bell.:1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.off);
        for (TUsedSourceRec& r : options.UsedSources) r.Used = r.SourceId != c.off;
        // As the browser searches exactly: all words, in one sentence.
        EXPECT_EQ(Run("hlava + noha", Opt{true, false, true, true}), c.searched);
        ASSERT_TRUE(Save(File()));
        // The bytes as written: the first container's texts.
        const TResultsFile f = ParseResultsFile(ReadAll(File()), nullptr);
        ASSERT_EQ(f.Containers.size(), 2u);
        std::set<std::pair<int, int>> written;
        for (const TSearchHit& h : f.Containers[0].Hits) written.insert({h.RemedyId, h.SourceId});
        EXPECT_EQ(written, (std::set<std::pair<int, int>>{{1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 2}}));
        ASSERT_TRUE(Load(File()));
        EXPECT_EQ(Pairs(results), "Acon.:1 Acon.:2 Bell.:1 Bell.:2 Calc.:2");
    }
}

// A loaded file compares as its search did: exact when it was exact, and folded exactly when its stored
// query has no letter that folding changes, whatever the diacritics option is at loading.
TEST_F(MMResultsFile, ExactnessAndFoldingComeFromTheFile) {
    const struct {
        bool searchedWithDiacritics;
        const char* stored;
        bool folded;
    } cases[] = {{false, "noha studena", true}, {true, "noha studená", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Opt exact{true, false, false, true};
        exact.diacritics = c.searchedWithDiacritics;
        EXPECT_EQ(Run("noha studená", exact), "Acon.:1 Bell.:1");
        ASSERT_TRUE(Save(File()));
        ASSERT_EQ(ParseResultsFile(ReadAll(File()), main.get()).Containers.at(0).QueryText, fromUtf8(c.stored));
        for (bool diacritics : {false, true}) {
            SCOPED_TRACE(diacritics);
            Opt plain;
            plain.diacritics = diacritics;
            EXPECT_EQ(Run("noha", plain), "Acon.:1 Bell.:1 Calc.:1 Calc.:2");
            options.ExactResults = false;  // as the browser's plain search leaves it
            ASSERT_TRUE(Load(File()));
            EXPECT_EQ(Pairs(results), "Acon.:1 Bell.:1");
            EXPECT_TRUE(options.ExactResults);
            EXPECT_EQ(options.QueryFolded, c.folded);
            EXPECT_EQ(options.UseDiacritics, diacritics) << "the user's option stays";
        }
    }
}

TEST_F(MMResultsFile, NoContainersWriteACountOfZero) {
    main->ResultContainers.clear();
    ASSERT_TRUE(Save(File()));
    EXPECT_EQ(ReadAll(File()), le(0, 4));
    ASSERT_TRUE(Load(File()));
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(state.CountText, QString::fromUtf8("0 záznamy"));
}

TEST_F(MMResultsFile, DamagedFilesChangeNothing) {
    Run("HLAVA + bolehlava");
    ASSERT_TRUE(Save(File("good.gvs")));
    const std::string good = ReadAll(File("good.gvs"));
    Run("hlava noha");
    const std::string before = Pairs(results);
    const auto containers = main->ResultContainers;
    const std::vector<std::string> found = state.FoundWords;
    options.UsedSources.at(1).Used = false;
    std::vector<std::string> bad;
    for (size_t n = 0; n < good.size(); ++n) bad.push_back(good.substr(0, n));  // every early end
    bad.push_back(good + "x");                                                    // a stray byte
    bad.push_back(le(0x7FFFFFFF, 4) + good.substr(4));                          // a count the file cannot hold
    std::string longString = good;
    longString.replace(4, 4, le(0xFFFFFFF0, 4));                                 // a string past the end
    bad.push_back(longString);
    for (const std::string& b : bad) {
        SCOPED_TRACE(b.size());
        WriteAll(File("bad.gvs"), b);
        host.errors.clear();
        EXPECT_FALSE(Load(File("bad.gvs")));
        ASSERT_EQ(host.errors.size(), 1u);
        EXPECT_TRUE(host.errors[0].contains(File("bad.gvs")));
        EXPECT_EQ(Pairs(results), before);
        EXPECT_EQ(main->ResultContainers.size(), containers.size());
        EXPECT_EQ(state.FoundWords, found);
        EXPECT_FALSE(options.UsedSources.at(1).Used);
    }
    host.errors.clear();
    EXPECT_FALSE(Load(File("missing.gvs")));
    EXPECT_EQ(host.errors.size(), 1u);
}

TEST_F(MMResultsFile, HitsOfUnknownRemediesAndSourcesAreDropped) {
    Run("zima");
    const std::string good = ResultsFileBytes(*main, state.FoundWords);
    const size_t hit = good.size() - (2 + 1 + 1 + 4 + 4 + 13 + 8);
    for (const std::string& patched : {good.substr(0, hit) + le(99, 2) + good.substr(hit + 2),
                                       good.substr(0, hit + 2) + le(9, 1) + good.substr(hit + 3)}) {
        WriteAll(File(), patched);
        ASSERT_TRUE(Load(File()));
        EXPECT_TRUE(results.empty());
        EXPECT_TRUE(main->ResultContainers.at(0).Hits.empty());
    }
}

TEST_F(MMResultsFile, AFailedSaveKeepsTheOldFile) {
    Run("zima");
    ASSERT_TRUE(Save(File()));
    const std::string old = ReadAll(File());
    QDir(dir.path()).mkdir("folder.gvs");
    EXPECT_FALSE(Save(File("folder.gvs")));
    EXPECT_EQ(host.errors.size(), 1u);
    Run("hlava");
    host.fileName.clear();
    EXPECT_FALSE(SaveResults(*main, state));  // cancelled
    EXPECT_EQ(ReadAll(File()), old);
}

}  // namespace
