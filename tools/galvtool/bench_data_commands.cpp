// galvtool make-bench DIR [--rubrics N]: a synthetic full-size program folder for the benchmarks:
// 3,000 remedies and a Slovak multi-phrase repertory 1000 of N rubrics (default 200,000) with about
// 12.5 remedies per rubric on average and a heavy tail (some rubrics hold thousands), categories and
// their statistics, notes and cross-references, the tree table and all index files. The same
// arguments always give the same data.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <iostream>
#include <numeric>
#include <stdexcept>
#include <unordered_set>

#include "galvtool/bench_random.h"
#include "galvtool/command.h"
#include "workspace/structures/demo_structures.h"
#include "galvtool/repfolder.h"
#include "storage/base/codepage.h"
#include "workspace/repertory/repertory_open.h"

namespace galvtool {
namespace {

using galv::TDISQLite3Database;

// Builds a whole benchmark folder from one seeded random stream. Rubrics are written first, in one
// transaction, while counts per remedy and category are gathered in memory; the category
// statistics and the remedy table are then filled from those counts. The catalogue row, the
// dimensions, the index files and the tree come last, because they build on the finished data. The
// order of the random draws is part of the result: adding, dropping or moving one changes the data
// that follows.
constexpr int kRemedies = 3000;
constexpr int kChapters = 40;
constexpr int kCategories = 12;
// Shared with other benchmark data: BenchRemedy picks words by index, so a different size would
// leave the names out of step.
constexpr int kVocabulary = kBenchVocabulary;
constexpr int kBenchRepId = 1000;

// Must take the first draws after seeding, so that any command starting from the same seed gets
// the same words.
std::vector<std::string> makeVocabulary(TRandom& rnd) { return SyllableVocabulary(rnd, kVocabulary); }

struct TBenchSummary {
    int Rubrics = 0, Phrases = 0;
    int64_t Entries = 0;
    int MaxRemedies = 0;
    int RubricsOver1000 = 0;
    // DataSeconds runs from the start up to the catalogue row. The other two come from the
    // reindexing step, and the time for writing the dimensions is in none of the three.
    double DataSeconds = 0, IndexSeconds = 0, TreeSeconds = 0;
};

TBenchSummary makeBench(const QString& dir, int rubricCount) {
    // Checked before anything is written, so an existing program folder is left untouched.
    if (QFile::exists(dir + "/base.db3") || QFile::exists(dir + "/repertories.db3"))
        throw std::runtime_error(QDir::toNativeSeparators(dir).toStdString() + " already holds a program folder");
    QElapsedTimer timer;
    timer.start();
    TBenchSummary sum;
    TRandom rnd(kBenchSeed);
    const std::vector<std::string> vocabulary = makeVocabulary(rnd);
    auto word = [&] {
        // Few words are common, most are rare.
        const double u = rnd.uniform();
        // Cubing u crowds the draws towards the front: u = 0.5 gives index 7500, so half of the
        // words come from the first eighth of the 60000.
        return vocabulary[static_cast<size_t>(kVocabulary * u * u * u)];
    };
    auto part = [&] {
        std::string p = word();
        // Six parts in ten are a single word, the others have two or three. The second draw is
        // taken only for the longer ones.
        const int extra = rnd.below(10) < 6 ? 0 : 1 + rnd.below(2);
        for (int i = 0; i < extra; ++i) p += " " + word();
        return p;
    };
    std::vector<std::string> chapters;
    for (int c = 0; c < kChapters; ++c) {
        std::string ch = word();
        // The words are still in code page 1250 here, where one byte is one letter, so this must
        // happen before the conversion to UTF-8.
        ch[0] = galv::cp1250::upper(ch[0]);
        // The number keeps chapters distinct even when the same word is drawn twice.
        chapters.push_back(ch + " " + std::to_string(c + 1));
    }

    EnsureWorkspaceDatabases(dir);
    QDir().mkpath(dir + "/Data");
    const QString mainFile = dir + "/Data/rep1000.db3";
    // The check at the top does not look for this file, so one left by an earlier run is removed
    // here.
    QFile::remove(mainFile);
    TDISQLite3Database db(utf8(mainFile));
    // Set before the file is created, so that the new database is made with it.
    db.Password = galv::GetRepertoryPassword(kBenchRepId);
    db.CreateDatabase();
    CreateRepertoryTables(db, true);
    // One transaction spares a separate commit for each insert statement.
    db.Execute("BEGIN");

    TRowInserter symSvk(db, "INSERT INTO SymptomsSVK VALUES ");
    TRowInserter sym(db, "INSERT INTO Symptoms VALUES ");
    TRowInserter bridge(db, "INSERT INTO RemSymptoms VALUES ");
    TRowInserter symCat(db, "INSERT INTO SymCategory VALUES ");
    TRowInserter notes(db, "INSERT INTO SymNotesBridge VALUES ");
    db.Execute("CREATE TABLE XRefTable (XRefFrom INTEGER, XRefTo INTEGER)");
    TRowInserter xref(db, "INSERT INTO XRefTable VALUES ");

    // Remedies and categories count from 1, so these tables have one extra slot and index 0 stays
    // unused.
    std::vector<int> remSymCount(kRemedies + 1, 0);
    std::vector<std::vector<int>> catRem(kCategories + 1, std::vector<int>(kRemedies + 1, 0));
    std::vector<int> catSyms(kCategories + 1, 0);
    std::vector<int64_t> catEntries(kCategories + 1, 0);
    std::vector<int> permutation(kRemedies);
    std::iota(permutation.begin(), permutation.end(), 1);
    // Holds the last rubric that picked each remedy. Comparing with s replaces clearing 3000 flags
    // for each rubric, and 0 is free as a start value because s begins at 1.
    std::vector<int> stamp(kRemedies + 1, 0);
    std::vector<int> chosen;
    std::vector<std::string> path;

    for (int s = 1; s <= rubricCount; ++s) {
        // Spreads the rubrics evenly over the chapters: with 200000 rubrics each chapter gets
        // 5000, so s = 5000 is still in chapter 0 and s = 5001 starts chapter 1.
        const int chapter = static_cast<int>(int64_t(s - 1) * kChapters / rubricCount);
        if (s == 1 || chapter != static_cast<int>(int64_t(s - 2) * kChapters / rubricCount)) path.clear();
        // The next rubric goes one level deeper, stays, or climbs back: a tree of shared prefixes.
        const int depth = static_cast<int>(path.size());
        // The level is how many parts of the old path are kept before a new one is added. At depth
        // 3, keeping 3 goes one deeper, keeping 2 gives a sibling, and 1 or 0 climbs back. The
        // path never exceeds five parts, and the inner max keeps below from dividing by zero at
        // depth 0.
        int level = depth < 5 && rnd.below(10) < 4 ? depth : std::max(0, depth - 1 - rnd.below(std::max(1, depth)));
        path.resize(static_cast<size_t>(level));
        path.push_back(part());
        std::string text = chapters[static_cast<size_t>(chapter)];
        for (const std::string& p : path) text += ", " + p;
        const std::string id = std::to_string(s);
        const std::string textSql = Q(galv::cp1250::toUtf8(text));
        symSvk.Add("(" + id + ",1," + textSql + ")");
        sym.Add("(" + id + "," + textSql + ")");
        ++sum.Phrases;
        if (rnd.below(10) < 2) {
            // Only the last part is replaced, so the second phrase stays under the same parent. A
            // separator is always found, because the path holds at least one part by now.
            std::string alt = text.substr(0, text.rfind(", ")) + ", " + part();
            symSvk.Add("(" + id + ",2," + Q(galv::cp1250::toUtf8(alt)) + ")");
            ++sum.Phrases;
        }
        // Forty chapters wrap around twelve categories, so categories 1 to 4 get four chapters
        // each and the others three.
        const int category = chapter % kCategories + 1;
        symCat.Add("(" + id + "," + std::to_string(category) + ")");
        ++catSyms[static_cast<size_t>(category)];
        if (rnd.below(50) == 0) notes.Add("(" + id + "," + std::to_string(1 + rnd.below(5)) + ",1)");
        if (rnd.below(100) == 0) xref.Add("(" + id + "," + std::to_string(1 + rnd.below(rubricCount)) + ")");

        // Remedies: a heavy tail of counts, common remedies chosen more often.
        const int count = std::min(kRemedies, static_cast<int>(1 + 2.8 * std::pow(rnd.uniform(), -0.8)));
        chosen.clear();
        // The count formula gives mostly small numbers with rare large ones: u = 0.5 gives 5 and u
        // = 0.001 gives 704. Above 200, a partial shuffle takes exactly count distinct remedies in
        // count draws, where picking and rejecting would repeat itself more and more. The
        // permutation stays mixed between rubrics, which does no harm as the swaps are random
        // again.
        if (count > 200) {
            for (int i = 0; i < count; ++i) {
                std::swap(permutation[static_cast<size_t>(i)],
                          permutation[static_cast<size_t>(i + rnd.below(kRemedies - i))]);
                chosen.push_back(permutation[static_cast<size_t>(i)]);
            }
        } else {
            while (static_cast<int>(chosen.size()) < count) {
                const double u = rnd.uniform();
                // The exponent favours low remedy numbers: u = 0.5 gives 531, so about half of the
                // draws fall on the first 531 of the 3000.
                const int r = 1 + static_cast<int>(kRemedies * std::pow(u, 2.5));
                // A remedy this rubric already has is drawn again, so the loop ends with count
                // distinct ones.
                if (stamp[static_cast<size_t>(r)] == s) continue;
                stamp[static_cast<size_t>(r)] = s;
                chosen.push_back(r);
            }
        }
        // Sorted before the grades are drawn, so moving the sort would give remedies other grades.
        std::sort(chosen.begin(), chosen.end());
        for (int r : chosen) {
            const double u = rnd.uniform();
            // Grades 1 to 4 get about 55, 27, 13 and 5 percent. The highest must agree with
            // MaxGrade in the catalogue row.
            const int grade = u < 0.55 ? 1 : u < 0.82 ? 2 : u < 0.95 ? 3 : 4;
            bridge.Add("(" + id + "," + std::to_string(r) + "," + std::to_string(grade) + ")");
            ++remSymCount[static_cast<size_t>(r)];
            ++catRem[static_cast<size_t>(category)][static_cast<size_t>(r)];
        }
        catEntries[static_cast<size_t>(category)] += count;
        sum.Entries += count;
        sum.MaxRemedies = std::max(sum.MaxRemedies, count);
        sum.RubricsOver1000 += count > 1000;
    }
    // Rows still held by the inserters must be written out before the transaction is committed.
    for (TRowInserter* t : {&symSvk, &sym, &bridge, &symCat, &notes, &xref}) t->Flush();

    // Five sentences, because the notes above refer to numbers 1 to 5.
    for (int n = 1; n <= 5; ++n)
        db.Execute("INSERT INTO Sentences VALUES (" + std::to_string(n) + ",'Pozn\xC3\xA1mka " + std::to_string(n) + "')");
    // The literal is split because the d after \xBE would otherwise be read as another hex digit.
    db.Execute("INSERT INTO NoteCond VALUES (1,'always','v\xC5\xBE" "dy')");
    TRowInserter cats(db, "INSERT INTO Categories VALUES ");
    TRowInserter groups(db, "INSERT INTO CatGroupStats VALUES ");
    TRowInserter remCats(db, "INSERT INTO RemCatStats VALUES ");
    TRowInserter percent(db, "INSERT INTO CatPercentGroupStats VALUES ");
    for (int c = 1; c <= kCategories; ++c) {
        // With few rubrics a category can stay empty, and the floor of 1 then prevents a division
        // by zero.
        const int syms = std::max(1, catSyms[static_cast<size_t>(c)]);
        cats.Add("(" + std::to_string(c) + ",'Kateg\xC3\xB3ria " + std::to_string(c) + "')");
        groups.Add("(" + std::to_string(c) + "," + std::to_string(catEntries[static_cast<size_t>(c)] / syms) + "," +
                   std::to_string(catSyms[static_cast<size_t>(c)]) + ")");
        int64_t present = 0, sumCount = 0;
        for (int r = 1; r <= kRemedies; ++r) {
            const int n = catRem[static_cast<size_t>(c)][static_cast<size_t>(r)];
            if (n == 0) continue;
            // The last value is the share of the category's rubrics that hold the remedy: 50 of
            // 200 gives 25. Remedies with no entry get no row.
            remCats.Add("(" + std::to_string(c) + "," + std::to_string(r) + "," + std::to_string(n) + "," +
                        std::to_string(int64_t(n) * 100 / syms) + ")");
            ++present;
            sumCount += n;
        }
        const int64_t avgCount = present ? sumCount / present : 0;
        // These rows are made up, not measured: the threshold grows in a straight line with p, so
        // an average of 100 gives 101 at p = 50.
        for (int p = 1; p <= 99; ++p)
            percent.Add("(" + std::to_string(p) + "," + std::to_string(c) + "," + std::to_string(avgCount * p / 50 + 1) +
                        "," + std::to_string(std::max<int64_t>(1, avgCount * 100 / syms)) + "," +
                        std::to_string(100 + p) + "," + std::to_string(10 + p / 3) + ")");
    }
    for (TRowInserter* t : {&cats, &groups, &remCats, &percent}) t->Flush();
    db.Execute("COMMIT");
    // Building the indexes after the load is cheaper than updating them for each inserted row.
    CreateRepertoryIndexes(db, true);
    db.Close();

    {
        TDISQLite3Database base(utf8(dir + "/base.db3"));
        base.Open();
        base.Execute("BEGIN");
        TRowInserter rem(base, "INSERT INTO Remedies VALUES ");
        // The remedies wait until now because their rubric counts are complete only after the last
        // rubric.
        for (int r = 1; r <= kRemedies; ++r) {
            std::string name, abbrev;
            BenchRemedy(vocabulary, r, name, abbrev);
            rem.Add("(" + std::to_string(r) + "," + Q(galv::cp1250::toUtf8(name)) + "," + Q(galv::cp1250::toUtf8(abbrev)) +
                    "," + (r <= 40 ? "'1'" : "'0'") + "," + std::to_string(remSymCount[static_cast<size_t>(r)]) + ")");
        }
        rem.Flush();
        base.Execute("COMMIT");
    }
    TCatalogueRow row;
    row.RepId = kBenchRepId;
    row.Name = "Benchmark repertory (" + std::to_string(rubricCount) + " rubrics)";
    row.Order = 1;
    row.MainFile = "Data/rep1000.db3";
    row.TreeFile = "Data/rep1000_tree.db3";
    row.NonASCII = true;
    row.MaxGrade = 4;
    row.Compensation = true;
    WriteCatalogueRow(dir, row);
    sum.Rubrics = rubricCount;
    sum.DataSeconds = timer.nsecsElapsed() / 1e9;

    galv::WriteRepertoryDimensions(dir, kBenchRepId, QString::fromStdString(row.Name),
                                   QString::fromStdString(row.TreeFile));
    // Gets only the folder and the id, so the catalogue row has to be in place first.
    const TReindexTimes t = ReindexRepertory(dir, kBenchRepId, true);
    sum.IndexSeconds = t.IndexSeconds;
    sum.TreeSeconds = t.TreeSeconds;
    return sum;
}

GALV_COMMAND("make-bench", "DIR [--rubrics N]",
             "write a synthetic full-size program folder for the benchmarks into DIR (repertory 1000, default "
             "200,000 rubrics, 3,000 remedies, about 2.5 million rubric-remedy entries); deterministic",
             [](const Args& a) -> int {
                 if (a.empty()) throw UsageError{"expected DIR"};
                 int rubrics = 200000;
                 for (size_t i = 1; i < a.size(); ++i) {
                     if (a[i] == "--rubrics" && i + 1 < a.size()) {
                         try {
                             rubrics = std::stoi(a[++i]);
                         } catch (...) {
                             throw UsageError{"--rubrics needs a number"};
                         }
                     } else {
                         throw UsageError{"unknown option " + a[i]};
                     }
                 }
                 // The lower limit also protects makeBench, which divides by the number of
                 // rubrics.
                 if (rubrics < 1 || rubrics > 5000000) throw UsageError{"--rubrics must lie in 1..5000000"};
                 const TBenchSummary s = makeBench(QString::fromLocal8Bit(a[0].c_str()), rubrics);
                 std::cout << "repertory 1000: " << s.Rubrics << " rubrics (" << s.Phrases << " phrases), " << kRemedies
                           << " remedies, " << s.Entries << " rubric-remedy entries (largest rubric " << s.MaxRemedies
                           << ", " << s.RubricsOver1000 << " rubrics above 1000); data " << s.DataSeconds
                           << " s, index files " << s.IndexSeconds << " s, tree " << s.TreeSeconds << " s\n";
                 return 0;
             });

}  // namespace
}  // namespace galvtool
