// libFuzzer target: the synonym files. The input is synonyms.cfg, then (after a NUL byte)
// MM_synonyms.cfg, then (after another NUL) a query; without a query the files' own first keys make
// one. The lists are loaded and a small repertory searched with synonyms, where the program's search
// must agree with the plain scan; the materia medica lists are asked for every query word.
#include <QTemporaryDir>
#include <cstdint>
#include <string>
#include <string_view>

#include "../tests/workspace/search_reference.h"
#include "../tests/workspace/search_testdata.h"
#include "workspace/search/query.h"
#include "workspace/search/synonyms.h"
#include "workspace/search/wordsearch.h"

namespace fuzzsynonyms {

using namespace galv;

const TRepSearchData& Index() {
    static QTemporaryDir* dir = new QTemporaryDir;
    static const std::unique_ptr<TRepSearchData> index = searchdata::BuildIndex(
        dir->path(), {{1, 1, "Head, pain"},
                      {2, 1, "Head, pain, morning"},
                      {3, 1, "Headache, evening"},
                      {4, 1, "Vertigo, morning"},
                      {4, 2, "Dizziness, head"},
                      {5, 1, "Stomach, pain, cramping"},
                      {6, 1, "Abdomen, bellyache"},
                      {7, 1, cp1250::fromUtf8("Hlava, bolesť, ráno")},
                      {8, 1, cp1250::fromUtf8("Žalúdok, kŕče")}});
    return *index;
}

std::string_view Part(std::string_view& rest) {
    const size_t at = rest.find('\0');
    std::string_view part = rest.substr(0, at);
    rest = at == std::string_view::npos ? std::string_view() : rest.substr(at + 1);
    return part;
}

int Run(const uint8_t* data, size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string repText(Part(rest)), mmText(Part(rest));
    std::string query(Part(rest));

    static TWordSearchEngine* engine = [] {
        auto* e = new TWordSearchEngine;
        e->Attach(&Index());
        return e;
    }();
    static TQueryData* scanData = new TQueryData;
    LoadSynonymTexts(engine->QueryData(), repText, mmText);
    LoadSynonymTexts(*scanData, repText, mmText);
    const TQueryData& q = engine->QueryData();
    if (query.empty()) {
        for (size_t i = 0; i < q.RepSynonyms.Keys.size() && i < 3; ++i) query += q.RepSynonyms.Keys[i] + " ";
        if (!q.SynonymDefinitions.empty())
            for (const std::string& w : q.SynonymDefinitions.front().Words) query += w + " ";
        if (query.empty()) query = "head pain";
    }

    for (bool fold : {true, false}) {
        const TWordSearchResult fast = engine->Search(query, fold, true);
        const searchref::TReferenceResult ref =
            searchref::ReferenceSearch(Index(), *scanData, engine->Collation(), query, fold, true);
        if (fast.End != ref.End || fast.Rubrics.size() != ref.Rubrics.size()) __builtin_trap();
        for (size_t i = 0; i < fast.Rubrics.size(); ++i)
            if (fast.Rubrics[i].SymId != ref.Rubrics[i].SymId) __builtin_trap();
    }

    // The materia medica search asks its own list word by word.
    std::vector<TQuerySynonymGroup> groups;
    std::vector<std::string> result;
    for (const std::string& word : SplitText(query, ' ')) {
        GetWordSynonyms(q, word, true, false, true, groups, result);
        GetWordSynonyms(q, word, false, false, false, groups, result);
    }
    return 0;
}

}  // namespace fuzzsynonyms

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzzsynonyms::Run(data, size); }
