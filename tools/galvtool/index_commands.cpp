// galvtool reindex DIR REPID and import-text-repertory SRC DIR: rebuilding a repertory's index files,
// and bringing a plain-text repertory (kent-de format) into a program folder.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTextStream>
#include <algorithm>
#include <iostream>
#include <map>
#include <stdexcept>

#include "galvtool/command.h"
#include "workspace/structures/demo_structures.h"
#include "galvtool/repfolder.h"
#include "storage/base/codepage.h"
#include "workspace/repertory/index_rebuild.h"
#include "workspace/repertory/repdb_databases.h"
#include "workspace/repertory/repertory_open.h"
#include "workspace/repertory/symtree.h"

namespace galvtool {
namespace {

using galv::TDISQLite3Database;
using galv::TDISqlite3UniDirQuery;

// Rebuilds the index files of a repertory and imports plain-text repertories into a program
// folder. An import first reads and checks all the text files into a TTextRepertory, so a faulty
// source throws before any database is changed. It then matches the remedies with base.db3, writes
// the repertory database under a temporary name, renames it, adds the catalogue row and finally
// runs the same ReindexRepertory as the reindex command. Ids in the text files are positions
// counted from 0, and they are translated to database numbers only while writing.
int parseInt(const std::string& s, const char* what) {
    size_t used = 0;
    int v = 0;
    try {
        v = std::stoi(s, &used);
    } catch (...) {
        used = 0;
    }
    if (used == 0 || used != s.size()) throw UsageError{std::string("not a number for ") + what + ": " + s};
    return v;
}

// ---- the plain-text repertory ----

struct TTextRemedy {
    std::string Name, Abbrev;  // UTF-8
};

// Rubrics and Remedy run in parallel: Remedy[i] holds the entries of Rubrics[i], and the remedy id
// in each pair is an index into Remedies. Adding or dropping a rubric in one vector alone would
// shift the grades to other rubrics.
struct TTextRepertory {
    std::string Name;  // UTF-8
    int MaxGrade = 3;
    std::vector<TTextRemedy> Remedies;                        // index = remedy id of the files
    std::vector<std::string> Rubrics;                         // line order; UTF-8
    std::vector<std::vector<std::pair<int, int>>> Remedy;     // per rubric: (remedy id, grade)
};

// Reports a fault as file:line: reason. Callers pass their index plus 1, and since this never
// returns they can go on as if the checked condition held.
[[noreturn]] void bad(const QString& file, int line, const std::string& why) {
    throw std::runtime_error(QDir::toNativeSeparators(file).toStdString() + ":" + std::to_string(line) + ": " + why);
}

// Splits the file at line feeds and keeps empty lines, so that index + 1 remains the line number
// for error messages. A line feed at the very end does not add an empty line.
std::vector<std::string> readLines(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + QDir::toNativeSeparators(file).toStdString());
    // The data files are a few megabytes: one read, then split.
    const QByteArray all = f.readAll();
    std::vector<std::string> lines;
    qsizetype start = 0;
    while (start < all.size()) {
        qsizetype nl = all.indexOf('\n', start);
        if (nl < 0) nl = all.size();
        qsizetype end = nl;
        // Drops the carriage return of a Windows line end; the test end > start keeps an empty
        // line from looking at the byte before it.
        if (end > start && all[end - 1] == '\r') --end;
        lines.emplace_back(all.constData() + start, static_cast<size_t>(end - start));
        start = nl + 1;
    }
    return lines;
}

// The text between the first and the last double quote of s.
bool quoted(std::string_view s, std::string& out) {
    const size_t a = s.find('"'), b = s.rfind('"');
    // A lone quote is found by both searches at the same place, so b <= a refuses it. Quotes
    // further inside are kept as text.
    if (a == std::string_view::npos || b <= a) return false;
    out.assign(s.substr(a + 1, b - a - 1));
    return true;
}

// A leading "ID:" as a number; -1 when the line does not start so.
int leadingId(const std::string& line, size_t& colon) {
    colon = line.find(':');
    // At most nine digits are accepted, so the largest id is 999999999 and std::stoi cannot
    // overflow an int. For "12:x" the result is 12 with colon at 2; callers use colon only after
    // checking the result.
    if (colon == 0 || colon == std::string::npos || colon > 9) return -1;
    for (size_t i = 0; i < colon; ++i)
        if (line[i] < '0' || line[i] > '9') return -1;
    return std::stoi(line.substr(0, colon));
}

// Text that code page 1250 can hold, so the index texts and the database agree.
std::string checkedText(const QString& file, int line, const std::string& utf8Text) {
    const QString u = QString::fromUtf8(utf8Text);
    // A result of 0 means that the code page has no such character, except for the null character
    // itself, which maps to 0.
    for (QChar c : u)
        if (galv::cp1250::fromUnicodeChar(c.unicode()) == 0 && c.unicode() != 0)
            bad(file, line, "character outside code page 1250");
    return utf8Text;
}

// Reads the header, then remedies, rubrics and their entries. The order is needed: the header
// names the other files, and the entries are checked against the number of remedies and rubrics
// already read.
TTextRepertory readTextRepertory(const QString& src) {
    TTextRepertory rep;
    // The header names the data files.
    std::map<std::string, std::string> header;
    const QString rd = QDir(src).entryList({"*.rd"}, QDir::Files).value(0);
    if (rd.isEmpty()) throw std::runtime_error("no .rd header in " + QDir::toNativeSeparators(src).toStdString());
    for (const std::string& l : readLines(src + "/" + rd)) {
        const size_t a = l.find('<'), b = l.find('>'), c = l.rfind("</");
        // For <name>Kent</name> the key is name and the value Kent. Lines without an opening tag,
        // a value part and a closing tag are skipped, and a repeated key keeps its last value.
        if (a == std::string::npos || b == std::string::npos || c == std::string::npos || c <= b) continue;
        header[l.substr(a + 1, b - a - 1)] = l.substr(b + 1, c - b - 1);
    }
    // Turns a header entry into a path in the source folder. A missing or blank entry, or one
    // containing a slash or two dots, ends the import.
    auto file = [&](const char* key) {
        auto it = header.find(key);
        if (it == header.end() || it->second.empty() || it->second.find('/') != std::string::npos ||
            it->second.find("..") != std::string::npos)
            throw std::runtime_error(std::string("the header names no usable ") + key);
        return src + "/" + QString::fromStdString(it->second);
    };
    rep.Name = header.count("name") ? header["name"] : QFileInfo(src).fileName().toStdString();
    if (header.count("maximum_grade")) {
        // atoi gives 0 for text that is no number, so the range check refuses that too. Without
        // the entry the maximum stays 3.
        rep.MaxGrade = std::atoi(header["maximum_grade"].c_str());
        if (rep.MaxGrade < 1 || rep.MaxGrade > 4) throw std::runtime_error("maximum grade outside 1..4");
    }

    const QString remFile = file("remedy_file");
    const auto remLines = readLines(remFile);
    for (size_t i = 0; i < remLines.size(); ++i) {
        const std::string& l = remLines[i];
        if (l.empty()) continue;
        size_t colon = 0;
        const int id = leadingId(l, colon);
        // Each id must equal the number of remedies read so far, which makes it the index into
        // Remedies. The -1 for a line without an id fails the same test.
        if (id != static_cast<int>(rep.Remedies.size())) bad(remFile, int(i + 1), "remedy ids must run 0, 1, 2, ...");
        // "Full name"#"Abbrev."[#"description"]
        std::vector<std::string> fields;
        std::string rest = l.substr(colon + 1);
        size_t pos = 0;
        while (pos < rest.size()) {
            // The search finds the closing quote of a field. For "Sulphur"#"Sulph." it is at 8, so
            // end is 9 and the first part keeps both its quotes; pos becomes 10, past the # and on
            // the next opening quote.
            size_t hash = rest.find("\"#\"", pos);
            size_t end = hash == std::string::npos ? rest.size() : hash + 1;
            std::string f;
            if (!quoted(std::string_view(rest).substr(pos, end - pos), f)) bad(remFile, int(i + 1), "bad field");
            fields.push_back(f);
            pos = end + 1;
        }
        // Name and abbreviation are required; a description is parsed but not kept.
        if (fields.size() < 2 || fields[0].empty() || fields[1].empty()) bad(remFile, int(i + 1), "name and abbreviation expected");
        rep.Remedies.push_back({checkedText(remFile, int(i + 1), fields[0]), checkedText(remFile, int(i + 1), fields[1])});
    }

    const QString symFile = file("symptom_file");
    const auto symLines = readLines(symFile);
    for (size_t i = 0; i < symLines.size(); ++i) {
        if (symLines[i].empty()) continue;
        size_t colon = 0;
        // Rubrics are taken in line order: the ids of the file repeat in a few places.
        if (leadingId(symLines[i], colon) < 0) bad(symFile, int(i + 1), "ID: expected");
        std::string text;
        if (!quoted(std::string_view(symLines[i]).substr(colon + 1), text)) bad(symFile, int(i + 1), "quoted text expected");
        // Blanks at the ends of a part are not part of the rubric text.
        while (!text.empty() && text.back() == ' ') text.pop_back();
        if (text.empty()) bad(symFile, int(i + 1), "empty rubric text");
        rep.Rubrics.push_back(checkedText(symFile, int(i + 1), text));
    }
    // Gives each rubric a list, which stays empty when no entry line names the rubric.
    rep.Remedy.resize(rep.Rubrics.size());

    const QString rsFile = file("remsymptom_file");
    const auto rsLines = readLines(rsFile);
    for (size_t i = 0; i < rsLines.size(); ++i) {
        const std::string& l = rsLines[i];
        if (l.empty()) continue;
        size_t colon = 0;
        const int sym = leadingId(l, colon);
        // The id is used as a position in Rubrics, so 0 means the first rubric read, and the bound
        // is the number of rubrics.
        if (sym < 0 || sym >= static_cast<int>(rep.Rubrics.size())) bad(rsFile, int(i + 1), "unknown rubric id");
        // A reference, so several lines for one rubric add to the same list.
        auto& list = rep.Remedy[static_cast<size_t>(sym)];
        size_t pos = colon + 1;
        while (pos < l.size()) {
            size_t semi = l.find(';', pos);
            if (semi == std::string::npos) semi = l.size();
            const std::string item = l.substr(pos, semi - pos);
            pos = semi + 1;
            // Skips the gap left by a doubled semicolon. 3#2;;7#1 gives the pairs (3, 2) and (7,
            // 1).
            if (item.empty()) continue;
            const size_t hash = item.find('#');
            if (hash == std::string::npos) bad(rsFile, int(i + 1), "REMID#GRADE expected");
            int rem = -1, grade = -1;
            try {
                rem = std::stoi(item.substr(0, hash));
                grade = std::stoi(item.substr(hash + 1));
            } catch (...) {
                bad(rsFile, int(i + 1), "REMID#GRADE expected");
            }
            if (rem < 0 || rem >= static_cast<int>(rep.Remedies.size())) bad(rsFile, int(i + 1), "unknown remedy id");
            if (grade < 1 || grade > rep.MaxGrade) bad(rsFile, int(i + 1), "grade outside 1.." + std::to_string(rep.MaxGrade));
            list.emplace_back(rem, grade);
        }
        // A remedy listed twice in one rubric keeps its highest grade.
        std::sort(list.begin(), list.end(), [](auto& a, auto& b) { return a.first < b.first || (a.first == b.first && a.second > b.second); });
        // unique keeps the first of equal neighbours, so it relies on the sort putting higher
        // grades first within a remedy: (7,1), (3,2), (7,3) is sorted to (3,2), (7,3), (7,1) and
        // ends as (3,2), (7,3).
        list.erase(std::unique(list.begin(), list.end(), [](auto& a, auto& b) { return a.first == b.first; }), list.end());
    }
    return rep;
}

struct TImportSummary {
    int RepId = 0;
    int Rubrics = 0, Remedies = 0, NewRemedies = 0;
    int64_t Entries = 0;
    double Seconds = 0;
};

TImportSummary importTextRepertory(const QString& src, const QString& dir, int repId, bool tree) {
    QElapsedTimer timer;
    timer.start();
    const TTextRepertory rep = readTextRepertory(src);
    EnsureWorkspaceDatabases(dir);
    TImportSummary sum;
    // An id of 0 or less asks for a free one. The range check below covers both the given and the
    // found id.
    sum.RepId = repId > 0 ? repId : FreeBuiltInRepId(dir);
    if (sum.RepId < galv::kFirstBuiltInRepId || sum.RepId > galv::kLastBuiltInRepId)
        throw std::runtime_error("a repertory id must lie in 1000..1019");

    // Remedies: the base database's number for every abbreviation it already knows, new numbers after
    // its highest one for the rest.
    std::vector<int> remId(rep.Remedies.size(), 0);
    // Counts the rubrics that contain each remedy. A remedy occurs at most once in a rubric's list
    // by now, so entries and rubrics are the same number here.
    std::vector<int> symCount(rep.Remedies.size(), 0);
    for (const auto& list : rep.Remedy)
        for (auto [r, g] : list) ++symCount[static_cast<size_t>(r)];
    {
        TDISQLite3Database base(utf8(dir + "/base.db3"));
        base.Open();
        QHash<QString, int> known;
        int maxId = 0;
        TDISqlite3UniDirQuery q(&base);
        q.Open("SELECT RemId, RemAbb FROM Remedies ORDER BY RemId");
        while (!q.Eof()) {
            maxId = std::max(maxId, q.AsInteger(0));
            // Abbreviations are compared in lower case. insert replaces an earlier entry, so when
            // two remedies share an abbreviation, the one with the higher RemId is used because of
            // the ORDER BY.
            known.insert(q.AsQString(1).toLower(), q.AsInteger(0));
            q.Next();
        }
        q.Close();
        base.Execute("BEGIN");
        for (size_t i = 0; i < rep.Remedies.size(); ++i) {
            const QString key = QString::fromStdString(rep.Remedies[i].Abbrev).toLower();
            auto it = known.find(key);
            if (it != known.end()) {
                remId[i] = it.value();
            } else {
                // With 500 as the highest number, the first new remedy gets 501. It is added to
                // known as well, so a later line with the same abbreviation finds it instead of
                // inserting another row.
                remId[i] = ++maxId;
                known.insert(key, remId[i]);
                ++sum.NewRemedies;
                base.Execute("INSERT INTO Remedies (RemId, RemName, RemAbb, Poly, SymCount) VALUES (" +
                             std::to_string(remId[i]) + "," + Q(rep.Remedies[i].Name) + "," + Q(rep.Remedies[i].Abbrev) +
                             ",'0',0)");
            }
            // Keeps the larger count: a stored 40 stays when this repertory gives 12. IFNULL is
            // needed because SQLite's two-argument MAX returns NULL as soon as one argument is
            // NULL.
            base.Execute("UPDATE Remedies SET SymCount=MAX(IFNULL(SymCount,0)," + std::to_string(symCount[i]) +
                         ") WHERE RemId=" + std::to_string(remId[i]));
        }
        base.Execute("COMMIT");
    }
    // Only remedies with at least one entry are counted, so the number can be lower than the
    // length of the remedy file.
    sum.Remedies = static_cast<int>(std::count_if(symCount.begin(), symCount.end(), [](int c) { return c > 0; }));

    // The repertory database, written beside its final name and renamed when complete.
    const std::string mainRel = "Data/rep" + std::to_string(sum.RepId) + ".db3";
    const std::string treeRel = "Data/rep" + std::to_string(sum.RepId) + "_tree.db3";
    const QString mainFile = dir + "/" + QString::fromStdString(mainRel);
    QDir().mkpath(QFileInfo(mainFile).absolutePath());
    const QString tmpFile = mainFile + ".new";
    // A file left by an interrupted import would otherwise be in the way of CreateDatabase.
    QFile::remove(tmpFile);
    {
        TDISQLite3Database db(utf8(tmpFile));
        db.Password = galv::GetRepertoryPassword(sum.RepId);
        db.CreateDatabase();
        CreateRepertoryTables(db, false);
        db.Execute("BEGIN");
        TRowInserter sym(db, "INSERT INTO Symptoms VALUES ");
        TRowInserter bridge(db, "INSERT INTO RemSymptoms VALUES ");
        for (size_t i = 0; i < rep.Rubrics.size(); ++i) {
            // Rubric ids count from 1 in the program's tables.
            const std::string id = std::to_string(i + 1);
            sym.Add("(" + id + "," + Q(rep.Rubrics[i]) + ")");
            for (auto [r, g] : rep.Remedy[i]) {
                // Here the file's remedy id is translated to the number in base.db3, which the
                // repertory shares with the remedy table.
                bridge.Add("(" + id + "," + std::to_string(remId[static_cast<size_t>(r)]) + "," + std::to_string(g) + ")");
                ++sum.Entries;
            }
        }
        // Both inserters must be flushed before the COMMIT so that rows they still hold become
        // part of the transaction.
        sym.Flush();
        bridge.Flush();
        db.Execute("COMMIT");
        // Building the indexes after the rows are in saves updating them on each insert.
        CreateRepertoryIndexes(db, false);
        db.Close();
    }
    // The old repertory is removed only once the new one is complete and closed. The removal is
    // needed because QFile::rename does not overwrite an existing file.
    if (QFile::exists(mainFile) && !QFile::remove(mainFile))
        throw std::runtime_error("cannot replace " + QDir::toNativeSeparators(mainFile).toStdString());
    if (!QFile::rename(tmpFile, mainFile)) throw std::runtime_error("cannot write " + QDir::toNativeSeparators(mainFile).toStdString());

    TCatalogueRow row;
    row.RepId = sum.RepId;
    row.Name = rep.Name;
    // Places built-in repertories by their id: 1000 gets order 1 and 1019 gets 20.
    row.Order = sum.RepId - galv::kFirstBuiltInRepId + 1;
    row.MainFile = mainRel;
    row.TreeFile = treeRel;
    row.MaxGrade = rep.MaxGrade;
    row.Weights[0] = 10, row.Weights[1] = 15, row.Weights[2] = 25, row.Weights[3] = 30;
    // The row has to be written before ReindexRepertory, which receives only the folder and the id
    // and so depends on what the folder holds about the repertory.
    WriteCatalogueRow(dir, row);
    galv::WriteRepertoryDimensions(dir, sum.RepId, QString::fromStdString(row.Name), QString::fromStdString(treeRel));
    ReindexRepertory(dir, sum.RepId, tree);
    sum.Rubrics = static_cast<int>(rep.Rubrics.size());
    // Nanoseconds to seconds; the time covers the whole import, index files included.
    sum.Seconds = timer.nsecsElapsed() / 1e9;
    return sum;
}

GALV_COMMAND("reindex", "DIR REPID [--tree]",
             "rebuild the nine index files of built-in repertory REPID of program folder DIR (--tree: also its "
             "tree table)",
             [](const Args& a) -> int {
                 // A third argument is accepted only as --tree, so below this check a size of 3 is
                 // the tree switch itself.
                 if (a.size() < 2 || a.size() > 3 || (a.size() == 3 && a[2] != "--tree"))
                     throw UsageError{"expected DIR REPID [--tree]"};
                 const TReindexTimes t =
                     ReindexRepertory(QString::fromLocal8Bit(a[0].c_str()), parseInt(a[1], "REPID"), a.size() == 3);
                 std::cout << "index files: " << t.IndexSeconds << " s";
                 if (a.size() == 3) std::cout << ", tree table: " << t.TreeSeconds << " s";
                 std::cout << "\n";
                 return 0;
             });

GALV_COMMAND("import-text-repertory", "SRC DIR [--repid N] [--no-tree]",
             "import a plain-text repertory (folder with a .rd header, as kent-de) into program folder DIR: "
             "remedies, rubrics, grades, tree table and index files",
             [](const Args& a) -> int {
                 if (a.size() < 2) throw UsageError{"expected SRC DIR"};
                 // 0 means that no id was chosen, and the import then looks for a free one.
                 int repId = 0;
                 bool tree = true;
                 for (size_t i = 2; i < a.size(); ++i) {
                     if (a[i] == "--repid" && i + 1 < a.size()) repId = parseInt(a[++i], "--repid");
                     else if (a[i] == "--no-tree") tree = false;
                     else throw UsageError{"unknown option " + a[i]};
                 }
                 const TImportSummary s = importTextRepertory(QString::fromLocal8Bit(a[0].c_str()),
                                                              QString::fromLocal8Bit(a[1].c_str()), repId, tree);
                 std::cout << "repertory " << s.RepId << ": " << s.Rubrics << " rubrics, " << s.Remedies
                           << " remedies (" << s.NewRemedies << " new in base.db3), " << s.Entries
                           << " rubric-remedy entries, " << s.Seconds << " s\n";
                 return 0;
             });

}  // namespace
}  // namespace galvtool
