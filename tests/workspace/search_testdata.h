#pragma once
// Word indexes for the search tests and the search benchmark: from given rows, from kent-de, or a
// generated repertory of any size; and random queries over an index's own words.
#include <QFile>
#include <QString>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../kent_data.h"
#include "storage/base/codepage.h"
#include "workspace/repertory/index_files.h"
#include "workspace/repertory/index_words.h"
#include "workspace/repertory/searchdata.h"

namespace galv::searchdata {

struct TRow {
    int32_t SymId;
    int32_t PhraseId;
    std::string Text;  // code page 1250
};

inline std::unique_ptr<TRepSearchData> BuildIndex(const QString& folder, const std::vector<TRow>& rows, int repId = 1000) {
    const TIndexFileNames names = MakeIndexFileNames(folder, repId);
    {
        TWordIndexBuilder builder(names);
        for (const TRow& r : rows) builder.AddRow(r.SymId, r.PhraseId, r.Text);
        builder.Finish();
    }
    std::unique_ptr<TRepSearchData> data;
    int32_t maxSymId = 0;
    LoadSearchIndex(data, names, maxSymId);
    return data;
}

inline QString KentFolder() { return galvtest::KentDeFolder(); }

// kent_sym: `ID:"text"` per line. A few ids stand twice or out of order in the file, which a rubric
// table's key cannot; rubric ids here are the line numbers from 1, so they are unique and ascending.
inline std::vector<TRow> KentRows() {
    std::vector<TRow> rows;
    QFile f(KentFolder() + QStringLiteral("/kent_sym"));
    if (!f.open(QIODevice::ReadOnly)) return rows;
    while (!f.atEnd()) {
        QByteArray line = f.readLine().trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) continue;
        bool ok = false;
        line.left(colon).toInt(&ok);
        if (!ok) continue;
        const int id = static_cast<int>(rows.size());
        QByteArray text = line.mid(colon + 1);
        if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.mid(1, text.size() - 2);
        rows.push_back({id + 1, 1, cp1250::fromUtf8(std::string_view(text.constData(), static_cast<size_t>(text.size())))});
    }
    return rows;
}

// A generated repertory: chapters, German-like words with umlauts and Slovak letters, a second phrase
// for every seventh rubric, parentheses, hyphens and digits.
inline std::vector<TRow> SyntheticRows(int rubrics, uint32_t seed = 1) {
    std::mt19937 rng(seed);
    static const char* const kSyllables[] = {"kopf", "schm", "erz", "bauch", "ab", "end", "mor", "gen", "nacht",
                                             "lin", "ks", "rech", "ts", "hit", "ze", "kál", "te", "bol",
                                             "es", "hla", "va", "ruk", "a", "noh", "ü", "ö", "ä", "ß",
                                             "ch", "str", "ei", "au", "ung", "er", "sti", "čo", "ž", "ie"};
    auto makeWord = [&](int syllables) {
        std::string w;
        for (int i = 0; i < syllables; ++i)
            w += cp1250::fromUtf8(kSyllables[rng() % (sizeof kSyllables / sizeof *kSyllables)]);
        return w;
    };
    // A Zipf-like vocabulary: low numbers are common.
    std::vector<std::string> vocabulary;
    for (int i = 0; i < 60000; ++i) vocabulary.push_back(makeWord(1 + static_cast<int>(rng() % 4)));
    std::vector<std::string> chapters;
    for (int i = 0; i < 40; ++i) {
        std::string c = makeWord(2);
        c[0] = cp1250::upper(c[0]);
        chapters.push_back(c);
    }
    auto pick = [&]() -> const std::string& {
        const double u = std::uniform_real_distribution<double>(0.0, 1.0)(rng);
        const size_t i = static_cast<size_t>(std::pow(static_cast<double>(vocabulary.size()), u)) - 1;
        return vocabulary[std::min(i, vocabulary.size() - 1)];
    };
    std::vector<TRow> rows;
    rows.reserve(static_cast<size_t>(rubrics) * 8 / 7 + 1);
    for (int id = 1; id <= rubrics; ++id) {
        const int phrases = id % 7 == 0 ? 2 : 1;
        for (int p = 1; p <= phrases; ++p) {
            std::string t = chapters[(static_cast<size_t>(id) * 40 / static_cast<size_t>(rubrics + 1)) % chapters.size()];
            const int parts = 1 + static_cast<int>(rng() % 4);
            for (int k = 0; k < parts; ++k) {
                t += ", ";
                const int words = 1 + static_cast<int>(rng() % 3);
                for (int j = 0; j < words; ++j) {
                    if (j) t += (rng() % 9 == 0) ? "-" : " ";
                    t += pick();
                }
            }
            if (rng() % 10 == 0) t += " (" + pick() + ")";
            if (rng() % 25 == 0) t += " " + std::to_string(rng() % 200);
            rows.push_back({id, p, t});
        }
    }
    return rows;
}

// Random queries made of the index's own words: whole words, prefixes, capitals, wildcards, excluded
// words, '+' alternatives and an unknown word now and then.
class TQueryGenerator {
public:
    TQueryGenerator(const TRepSearchData& index, uint32_t seed) : I(index), FRng(seed) {}

    std::string Word() {
        if (I.WordCount == 0) return "x";
        return I.GetIndexWord(static_cast<int32_t>(FRng() % static_cast<uint32_t>(I.WordCount)));
    }

    std::string Term() {
        std::string w = Word();
        switch (FRng() % 12) {
            case 0: return w.substr(0, std::min<size_t>(w.size(), 3));           // short prefix
            case 1: return cp1250::toUpper(w);                                    // whole word
            case 2: { std::string c = w; c[0] = cp1250::upper(c[0]); return c; }  // anchored at start
            case 3: return w.substr(0, std::min<size_t>(w.size(), 2)) + "*";      // wildcard
            case 4: return "*" + w.substr(w.size() > 2 ? w.size() - 2 : 0);
            case 5: return w.size() > 3 ? w.substr(0, 1) + "?" + w.substr(2) : w;
            case 6: return w.substr(w.size() / 2);                                // inner part
            case 7: return std::string(1, w[0]);                                  // one letter
            case 8: return "qxzv";                                                // unknown
            default: return w;
        }
    }

    std::string Query() {
        std::string q;
        const int alternatives = FRng() % 6 == 0 ? 2 : 1;
        for (int a = 0; a < alternatives; ++a) {
            if (a) q += " + ";
            const int words = 1 + static_cast<int>(FRng() % 3);
            for (int i = 0; i < words; ++i) {
                if (i) q += ' ';
                q += Term();
            }
            if (FRng() % 5 == 0) q += " -" + Word().substr(0, 3);
        }
        return q;
    }

private:
    const TRepSearchData& I;
    std::mt19937 FRng;
};

}  // namespace galv::searchdata
