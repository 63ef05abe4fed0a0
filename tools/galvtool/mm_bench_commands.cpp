// galvtool make-bench-pack: a large deterministic main pack for the materia medica benchmarks.
#include <QElapsedTimer>

#include <cmath>
#include <iostream>

#include "galvtool/bench_random.h"
#include "galvtool/command.h"
#include "materia_medica/engine/packwriter.h"
#include "storage/base/codepage.h"

namespace {

using namespace galv::mm;

constexpr int kBenchRemedies = 3000;  // the remedy numbers of make-bench
constexpr int kBenchSources = 30;
// The texts draw on this vocabulary, not on make-bench's, which serves only for the remedies'
// names and abbreviations.
constexpr int kPackVocabulary = 150000;

// Draws the random numbers for the texts from one generator with a fixed seed, so the order of the
// draws is part of the result: an added, dropped or moved call changes everything after it. The
// plan of texts is drawn before megabytes is used, so packs of different sizes hold the same
// remedy and source pairs and differ in the length of the texts.
TPackSource BenchSource(int megabytes) {
    galvtool::TRandom rnd(20261213);
    const std::vector<std::string> vocabulary = galvtool::SyllableVocabulary(rnd, kPackVocabulary);
    const double logN = std::log(static_cast<double>(kPackVocabulary) + 1);
    // The exponent spreads the draws evenly over the logarithm of the rank. A draw of 0 gives rank
    // 0, a draw of 0.5 gives the root of 150001 less 1, so rank 386: about half of the words come
    // from the first 387 of 150000.
    auto word = [&]() -> const std::string& {
        // Zipf: rank r with probability about 1 / (r + 1).
        const size_t r = static_cast<size_t>(std::exp(rnd.uniform() * logN) - 1);
        // Keeps a rank that reaches the size of the vocabulary, as a draw at the very top of the
        // range could give, on the last word.
        return vocabulary[std::min(r, vocabulary.size() - 1)];
    };
    TPackSource src;
    {
        // make-bench's remedies, by number, abbreviation and name.
        galvtool::TRandom benchRnd(galvtool::kBenchSeed);
        // A second generator with make-bench's own seed yields its vocabulary again without using
        // up draws of rnd.
        const std::vector<std::string> benchWords = galvtool::SyllableVocabulary(benchRnd, galvtool::kBenchVocabulary);
        for (int r = 1; r <= kBenchRemedies; ++r) {
            TPackSource::Remedy rem;
            rem.Id = r;
            galvtool::BenchRemedy(benchWords, r, rem.Name, rem.Abbrev);
            src.Remedies.push_back(std::move(rem));
        }
    }
    for (int s = 1; s <= kBenchSources; ++s) {
        // Takes the words at 5001 to 5030, so the vocabulary must stay larger than that.
        std::string author = vocabulary[static_cast<size_t>(5000 + s)];
        author[0] = galv::cp1250::upper(author[0]);
        // Sources 7 and 23 get false in the last field, the others true.
        src.Sources.push_back({s, author + " " + std::to_string(s), "S" + std::to_string(s), s != 7 && s != 23});
    }
    // Which texts exist and how large: common remedies and large sources get long texts.
    struct TPlan {
        int remedy, source;
        double weight;
    };
    std::vector<TPlan> plan;
    double total = 0;
    for (int s = 1; s <= kBenchSources; ++s) {
        // 37 and 30 share no factor, so the remainder takes each value from 0 to 29 once over the
        // 30 sources, in scattered order. Coverage runs from 0.25 for source 30 up to 0.975;
        // source 1 has remainder 7 and so 0.425.
        const double coverage = 0.25 + 0.75 * ((s * 37) % kBenchSources) / double(kBenchSources);
        // Scattered in the same way with 11, so that size does not follow coverage: from 0.3 to
        // about 1.94, for source 1 about 0.92.
        const double size = 0.3 + 1.7 * ((s * 11) % kBenchSources) / double(kBenchSources);
        for (int r = 1; r <= kBenchRemedies; ++r) {
            // The first 50 remedies are in every source. The test of r comes first, so no number
            // is drawn for them.
            if (r > 50 && rnd.uniform() > coverage) continue;
            // The root makes remedy 100 a tenth as heavy as remedy 1, before the random factor.
            const double w = size / std::sqrt(static_cast<double>(r)) * (0.5 + rnd.uniform());
            plan.push_back({r, s, w});
            total += w;
        }
    }
    const double bytes = megabytes * 1048576.0;
    for (const TPlan& p : plan) {
        TPackSource::Text t{p.remedy, p.source, {}};
        // Each text gets its share of the wanted bytes, but at least 40. total is above zero, as
        // the plan holds at least 50 remedies for each of 30 sources. The sum comes out somewhat
        // above the request, because of this minimum and because the last line of a text is always
        // finished.
        const size_t target = static_cast<size_t>(std::max(40.0, bytes * p.weight / total));
        size_t written = 0;
        int lineNo = 0;
        while (written < target) {
            std::string line;
            if (lineNo % 12 == 0) {
                std::string h = word();
                h[0] = galv::cp1250::upper(h[0]);
                line = "<b>" + h + ":</b> ";
            }
            const int sentences = 1 + rnd.below(4);
            for (int k = 0; k < sentences; ++k) {
                const int n = 4 + rnd.below(12);
                // Both are drawn for every sentence, whatever the outcome. The italic tag sits
                // inside the colour tag and is closed first, so the tags nest.
                const bool colour = rnd.below(9) == 0, italic = rnd.below(13) == 0;
                if (colour) line += "<color=255>";
                if (italic) line += "<i>";
                for (int i = 0; i < n; ++i) {
                    std::string w = word();
                    if (i == 0) w[0] = galv::cp1250::upper(w[0]);
                    line += w;
                    line += i + 1 < n ? (rnd.below(10) == 0 ? ", " : " ") : "";
                }
                line += rnd.below(8) == 0 ? "!" : ".";
                if (italic) line += "</i>";
                if (colour) line += "</color>";
                if (k + 1 < sentences) line += ' ';
            }
            // Has to come before the move below, which takes the line's content away.
            written += line.size() + 2;
            t.Lines.push_back(std::move(line));
            ++lineNo;
        }
        src.Texts.push_back(std::move(t));
    }
    return src;
}

GALV_COMMAND("make-bench-pack", "DIR [--megabytes N] [--format N] [--plain]",
             "write a large main materia medica pack for the benchmarks into DIR (default 50 MB of text, compressed, "
             "format 4; --plain uncompressed) over make-bench's 3,000 remedies and 30 sources; deterministic",
             [](const galvtool::Args& a) -> int {
                 if (a.empty()) throw galvtool::UsageError{"expected DIR"};
                 int megabytes = 50;
                 TPackWriteOptions o;
                 o.Kind = TPackKind::Main;
                 o.Compressed = true;
                 o.Report = false;
                 for (size_t i = 1; i < a.size(); ++i) {
                     // An option that needs a value but stands last fails the size test in the
                     // next branch and is reported as an unknown argument.
                     if (a[i] == "--plain") {
                         o.Compressed = false;
                     } else if ((a[i] == "--megabytes" || a[i] == "--format") && i + 1 < a.size()) {
                         // The conditional names the variable itself, not its value, so the
                         // assignment reaches either o.Format or megabytes. The last of repeated
                         // options counts.
                         const int v = std::stoi(a[i + 1]);
                         (a[i] == "--format" ? o.Format : megabytes) = v;
                         ++i;
                     } else {
                         throw galvtool::UsageError{"unknown argument " + a[i]};
                     }
                 }
                 if (megabytes < 1 || megabytes > 2000) throw galvtool::UsageError{"--megabytes from 1 to 2000"};
                 // Started before the source is built, so the time printed covers both generating
                 // and writing.
                 QElapsedTimer timer;
                 timer.start();
                 const TPackSource src = BenchSource(megabytes);
                 const TWrittenPack w = WritePack(src, QString::fromLocal8Bit(a[0].c_str()), o);
                 std::cout << "texts: " << src.Texts.size() << ", words: " << w.Words.size() << ", "
                           << timer.elapsed() / 1000.0 << " s\n";
                 return 0;
             });

}  // namespace
