/*
 * SetUp builds a main pack from text in a temporary folder and opens it as a database; AddUserPack
 * does the same with a second pack when a test wants one. Run sets the options, searches the main
 * pack and then the user pack if there is one, and turns the shared result list into one string to
 * compare. Host and the search state live as long as the test, so recorded questions and found
 * words can be read after a search.
 */
#pragma once
// A small main pack and a user pack for the search tests, a host that records what the browser
// would be asked, and a fixture that searches them.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <map>

#include "materia_medica/engine/mmsearch.h"
#include "materia_medica/engine/packwriter.h"
#include "storage/base/codepage.h"

namespace mmsearch_fixture {

using namespace galv::mm;
using galv::cp1250::fromUtf8;
using galv::cp1250::toUtf8;


// The words hlava, hlavatý and bolehlava overlap, so whole words and parts of words can be told
// apart: of the three, remedy 1 in source 2 has only hlavatý and remedy 2 in source 2 only
// bolehlava.
const char* const kMain =
    "@remedy\t1\tAcon.\tAconitum napellus\n"
    "@remedy\t2\tBell.\tBelladonna\n"
    "@remedy\t3\tCalc.\tCalcarea carbonica\n"
    "@source\t1\tKent\tKT\t1\n"
    "@source\t2\tBoericke\tBO\t1\n"
    "@text\t1\t1\n"
    "Hlava horúca, noha studená.\n"
    "Bolehlava a hlavatý nerv.\n"
    "Strach. Noha v noci.\n"
    "@end\n"
    "@text\t2\t1\n"
    "hlava bolí\n"
    "\n"
    "noha studená\n"
    "@end\n"
    "@text\t3\t1\n"
    "Hlava je ťažká. Noha nie.\n"
    "@end\n"
    "@text\t1\t2\n"
    "hlavatý tlak\n"
    "@end\n"
    "@text\t2\t2\n"
    "bolehlava\n"
    "@end\n"
    "@text\t3\t2\n"
    "hlava a noha spolu. Zima ab.\n"
    "@end\n";

// A user pack numbering its remedy and source like the main pack's first ones.
const char* const kUser =
    "@remedy\t1\tNux-v.\tNux vomica\n"
    "@source\t1\tVlastný\tVL\t1\n"
    "@text\t1\t1\n"
    "hlava a noha\n"
    "@end\n";

// A test sets the answers beforehand: an empty fileName or choose counts as a refusal, and a name
// not in picks gets an empty abbreviation. PickRemedy and ChooseSuggestion record the question
// even when the answer is empty.
struct Host : TMMSearchHost {
    std::vector<QString> errors;
    QString fileName;
    bool SaveResultsFileName(QString& n) override {
        n = fileName;
        return !n.isEmpty();
    }
    bool OpenResultsFileName(QString& n) override {
        n = fileName;
        return !n.isEmpty();
    }
    void ShowError(const QString& t) override { errors.push_back(t); }
    std::map<std::string, std::string> picks;  // name -> abbreviation
    std::vector<std::string> asked;
    std::vector<std::string> suggested;  // "word: a b"
    std::string choose;
    std::vector<std::string> replaced;
    std::string PickRemedy(const std::string& name) override {
        asked.push_back(name);
        return picks.count(name) ? picks[name] : std::string();
    }
    bool ChooseSuggestion(const std::string& word, const std::vector<std::string>& list, std::string& chosen) override {
        std::string s = word + ":";
        for (const std::string& w : list) s += " " + w;
        suggested.push_back(s);
        chosen = choose;
        return !choose.empty();
    }
    void ReplaceInQuery(const std::string& o, const std::string& n) override { replaced.push_back(o + ">" + n); }
};

// Nested in MMSearch, these member initialisers would not be available to the default argument {}
// of Run.
struct Opt {
    bool all = true, paragraph = false, sentence = false, exact = false, synonyms = false, diacritics = false;
};

// Members are destroyed in reverse order, so the databases go before the options they were given a
// pointer to and before dir removes their files. Keep the declarations in this order.
class MMSearch : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TMMSearchOptions options;
    Host host;
    TMMSearchState state;
    galv::TQueryData synonyms;
    std::unique_ptr<TDatabase> main, user;
    TResultList results;

    void SetUp() override {
        TPackWriteOptions w;
        w.Kind = TPackKind::Main;
        WritePack(ParsePackSource(kMain), dir.filePath("main"), w);
        main = std::make_unique<TDatabase>(true, QString(), -1, dir.filePath("main") + "/", &options);
        main->InitIndex();
        main->AddDefaultUsedSources();
        UpdateDiacriticsAvailable({main.get()});
        state.Host = &host;
        galv::LoadSynonymTexts(synonyms, "", fromUtf8("head;HLAVA\nfoot;noha\n"));
        state.QueryData = &synonyms;
    }

    // Has to be called before the Run that should see the user pack. The call in SetUp covered the
    // main pack alone, so UpdateDiacriticsAvailable is repeated here with both.
    void AddUserPack() {
        TPackWriteOptions w;
        w.Kind = TPackKind::Folder;
        WritePack(ParsePackSource(kUser), dir.filePath("user"), w);
        user = std::make_unique<TDatabase>(true, QString(), 0, dir.filePath("user") + "/", &options);
        user->InitIndex();
        user->AddDefaultUsedSources();
        UpdateDiacriticsAvailable({main.get(), user.get()});
        state.UserPackRegistered = true;
    }

    void Set(const Opt& o) {
        options.MatchAllWords = o.all;
        options.SameParagraph = o.paragraph;
        options.SameSentence = o.sentence;
        options.ExactMatch = o.exact;
        options.UseSynonyms = o.synonyms;
        options.UseDiacritics = o.diacritics;
    }

    // The pairs of the result list as "Abbrev:source", sorted (and "@pack" for user packs).
    std::string Run(const char* utf8, const Opt& o = {}) {
        Set(o);
        double elapsed = 0;
        // Both searches get the same result list; the last argument is true for the first database
        // of a run and false for the second.
        Search(*main, state, fromUtf8(utf8), results, elapsed, main->PackIndex(), true);
        if (user) Search(*user, state, fromUtf8(utf8), results, elapsed, user->PackIndex(), false);
        return Pairs(results);
    }
    // SourceIds and PackIndexes run in step: Nux-v. with source 1 and pack index 0 gives
    // Nux-v.:1@0, while a negative pack index adds no suffix. Sorting hides the order of the list,
    // so a test of that order has to read results itself.
    static std::string Pairs(const TResultList& r) {
        std::vector<std::string> pairs;
        for (const TResultIndex& e : r)
            for (int32_t i = 0; i < e.SourceIds.Count(); ++i)
                pairs.push_back(e.Abbrev + ":" + std::to_string(e.SourceIds[i]) +
                                (e.PackIndexes[i] >= 0 ? "@" + std::to_string(e.PackIndexes[i]) : ""));
        std::sort(pairs.begin(), pairs.end());
        std::string s;
        for (const std::string& p : pairs) s += (s.empty() ? "" : " ") + p;
        return s;
    }
    std::string Found() const {
        std::string s;
        for (const std::string& w : state.FoundWords) s += (s.empty() ? "" : " ") + toUtf8(w);
        return s;
    }
};

}  // namespace mmsearch_fixture
