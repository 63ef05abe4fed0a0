/*
 * Builds a complete demo program folder from fixed content tables: databases, repertory index
 * files, synonym lists, help pages and settings. The Slovak rubrics are made in memory first and
 * the English ones are derived from them; both lists are then passed read-only to the writers. All
 * output goes to a scratch folder inside the target, and the files are moved to their places once
 * everything is written. The base database has to be written before the repertories, because each
 * repertory attaches it while its indexes are built. Failures travel as exceptions to the
 * outermost function, which removes the scratch folder and rethrows.
 */
#include "workspace/repertory/repdb_demo.h"
#include "workspace/repertory/repdb_demo_extras.h"
#include "workspace/repertory/repdb_demo_browse.h"
#include "workspace/repertory/repdb_demo_synmm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "storage/base/codepage.h"
#include "storage/base/inifile.h"
#include "storage/db/sqlitedb.h"
#include "storage/services/services.h"
#include "workspace/repertory/index_rebuild.h"
#include "workspace/repertory/repdb_databases.h"
#include "workspace/repertory/repdb_demo_content.h"
#include "workspace/repertory/repertory_open.h"
#include "workspace/repertory/symtree.h"
#include "workspace/types/options.h"

namespace galv {

using namespace demo;

namespace {

// The scratch folder lies inside the target folder, so the final renames normally stay on one
// volume and need no copying.
const QString kScratch = QStringLiteral(".make-demo");
const QString kDataDir = QStringLiteral("Data");

// splitmix64 with a fixed seed: the same sequence on every machine and library.
class TDemoRandom {
public:
    // Each maker of random content owns a generator with its own seed, so extra draws in one of
    // them do not shift the values of another.
    explicit TDemoRandom(uint64_t seed) : state_(seed) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Yields 0 to n-1. For n of zero or less it returns 0 without drawing, so the sequence does
    // not advance.
    int Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<uint64_t>(n)); }

private:
    uint64_t state_;
};

// Makes an SQL string literal out of UTF-8 text. Apostrophes are doubled so that one inside a name
// does not end the literal: d'or becomes 'd''or'.
std::string Q(const std::string& utf8) { return "'" + TVexaServices::DoubleChar(utf8, '\'') + "'"; }

// One rubric in memory, shared by all the writers. In both rubric lists SymId is the position in
// the vector plus 1, and the English maker relies on this to find a parent by index.
struct TRubric {
    int SymId = 0;
    // SkAlt is a second Slovak wording and stays empty when the symptom has none. English rubrics
    // fill only En.
    std::string Sk, SkAlt, En;  // UTF-8
    int Category = 0;
    int Parent = 0;  // SymId of the rubric without the modality; 0 for a symptom rubric
    // A remedy occurs at most once per rubric, so counting these pairs for a remedy counts its
    // rubrics.
    std::vector<std::pair<int, int>> Remedies;  // (RemId, grade), ascending RemId
};

// Draws x from 0 to 99: 0-54 gives grade 1, 55-84 grade 2, 85-96 grade 3 and 97-99 grade 4, that
// is 55, 30, 12 and 3 percent. With maxGrade 3 the top 3 percent fall back to grade 3, which then
// has 15 percent.
int Grade(TDemoRandom& rnd, int maxGrade) {
    int x = rnd.Below(100);
    int g = x < 55 ? 1 : x < 85 ? 2 : x < 97 ? 3 : 4;
    return std::min(g, maxGrade);
}

// Polychrests are drawn three times as often as the other remedies.
std::vector<int> RemedyPool() {
    // Holds RemIds, which are the position in kRemedies plus 1. The weighting comes from
    // repetition: a polychrest stands in the pool three times, so a uniform draw hits it three
    // times as often.
    std::vector<int> pool;
    for (size_t i = 0; i < kRemedyCount; ++i)
        for (int k = 0; k < (kRemedies[i].Polychrest ? 3 : 1); ++k) pool.push_back(static_cast<int>(i) + 1);
    return pool;
}

// Fills r.Remedies, from scratch when parent is null and otherwise from the parent's list. An
// inherited grade moves by -1, 0 or +1 and is clamped to 1..maxGrade: with maxGrade 4, a parent
// grade 4 plus 1 stays 4, and a grade 1 minus 1 stays 1. The parent's own remedies must already be
// assigned.
void AssignRemedies(TRubric& r, const TRubric* parent, TDemoRandom& rnd, int maxGrade,
                    const std::vector<int>& pool) {
    // The map keeps remedies distinct and sorted by RemId, which gives the order that TRubric
    // promises.
    std::map<int, int> chosen;
    if (!parent) {
        // n lies between 6 and 40. The loop below repeats until n different remedies are found,
        // since emplace ignores a duplicate, so the remedy table must hold at least 40 entries for
        // it to end.
        int n = 6 + rnd.Below(35);
        while (static_cast<int>(chosen.size()) < n) chosen.emplace(pool[rnd.Below(static_cast<int>(pool.size()))], 0);
        // Grades are drawn only after the set is complete, so a rejected duplicate costs no grade
        // draw.
        for (auto& [rem, grade] : chosen) grade = Grade(rnd, maxGrade);
    } else {
        // A modality rubric lists a part of its symptom's remedies, now and then one more.
        for (auto [rem, grade] : parent->Remedies)
            if (rnd.Below(100) < 30) chosen.emplace(rem, std::max(1, std::min(maxGrade, grade + rnd.Below(3) - 1)));
        // An empty selection gets one remedy here, so no rubric is left without remedies; the
        // category statistics depend on that. Otherwise one rubric in four draws an extra remedy,
        // and if it is already chosen, emplace keeps the inherited grade.
        if (chosen.empty() || rnd.Below(4) == 0)
            chosen.emplace(pool[rnd.Below(static_cast<int>(pool.size()))], Grade(rnd, maxGrade));
    }
    r.Remedies.assign(chosen.begin(), chosen.end());
}

// The Slovak repertory: every symptom of every chapter, then most of its modalities.
std::vector<TRubric> MakeSlovakRubrics() {
    // Rubrics come out in tree order, each symptom directly followed by its modalities. A parent
    // therefore has a smaller SymId than its children, which MakeEnglishRubrics needs for its
    // renumbering.
    TDemoRandom rnd(1000);
    const std::vector<int> pool = RemedyPool();
    std::vector<TRubric> out;
    for (size_t c = 0; c < kChapterCount; ++c) {
        const TDemoChapter& ch = kChapters[c];
        for (size_t s = 0; s < ch.SymptomCount; ++s) {
            const TDemoSymptom& sy = ch.Symptoms[s];
            TRubric p;
            // Numbers run from 1 without gaps, because the id is taken from the size of the list
            // just before the rubric is appended.
            p.SymId = static_cast<int>(out.size()) + 1;
            p.Sk = std::string(ch.Sk) + ", " + sy.Sk;
            if (sy.SkAlt) p.SkAlt = std::string(ch.Sk) + ", " + sy.SkAlt;
            p.En = std::string(ch.En) + ", " + sy.En;
            p.Category = ch.Category;
            AssignRemedies(p, nullptr, rnd, 4, pool);
            out.push_back(p);
            // A copy, not a reference: the push_back calls in the loop below can reallocate the
            // vector and would leave a reference dangling.
            const TRubric parent = out.back();
            for (size_t m = 0; m < kModalityCount; ++m) {
                // Leaves out about one modality in eight, so that the symptoms do not all have the
                // same children. A skipped modality uses up no SymId.
                if (rnd.Below(8) == 0) continue;
                TRubric r;
                r.SymId = static_cast<int>(out.size()) + 1;
                r.Sk = parent.Sk + ", " + kModalities[m].Sk;
                // A modality has a second wording only when its symptom has one; the modality text
                // itself is the same in both.
                if (!parent.SkAlt.empty()) r.SkAlt = parent.SkAlt + ", " + kModalities[m].Sk;
                r.En = parent.En + ", " + kModalities[m].En;
                r.Category = ch.Category;
                r.Parent = parent.SymId;
                AssignRemedies(r, &parent, rnd, 4, pool);
                out.push_back(r);
            }
        }
    }
    // Every remedy of the base database occurs somewhere.
    std::set<int> used;
    // Collects the remedies that were drawn at least once, so that the loop below can place the
    // rest.
    for (const auto& r : out)
        for (auto [rem, g] : r.Remedies) used.insert(rem);
    int k = 0;
    for (int rem = 1; rem <= static_cast<int>(kRemedyCount); ++rem) {
        if (used.count(rem)) continue;
        // Spreads the unused remedies over the list in steps of 37: the first goes to index 0, the
        // second to 37, the third to 74, wrapping round at the end. The list must not be empty, as
        // its size is the divisor.
        TRubric& r = out[static_cast<size_t>(k++ * 37) % out.size()];
        r.Remedies.emplace_back(rem, 1);
        // The remedy was appended at the end, so the list is sorted again to restore ascending
        // RemId.
        std::sort(r.Remedies.begin(), r.Remedies.end());
    }
    return out;
}

// The English repertory: the symptom rubrics and every third modality rubric, renumbered, with
// remedies of its own and three grades.
std::vector<TRubric> MakeEnglishRubrics(const std::vector<TRubric>& slovak) {
    // Takes only texts, categories and the parent structure from the Slovak list. Remedies are
    // drawn anew, and a modality inherits from its English parent, not from its Slovak
    // counterpart.
    TDemoRandom rnd(1001);
    const std::vector<int> pool = RemedyPool();
    std::vector<TRubric> out;
    std::map<int, int> newId;
    for (const TRubric& s : slovak) {
        // Symptom rubrics are always kept; a modality is kept when its Slovak SymId is divisible
        // by 3. With symptom 1 and modalities 2 to 6, rubrics 1, 3 and 6 remain and become 1, 2
        // and 3.
        if (s.Parent != 0 && s.SymId % 3 != 0) continue;
        TRubric r;
        r.SymId = static_cast<int>(out.size()) + 1;
        r.En = s.En;
        r.Category = s.Category;
        // The lookup finds its entry because the parent is a symptom rubric, which is never
        // skipped and comes earlier in the Slovak list.
        r.Parent = s.Parent ? newId[s.Parent] : 0;
        newId[s.SymId] = r.SymId;
        // Points into out and is valid only until the push_back below, so the remedies have to be
        // assigned before that.
        const TRubric* parent = r.Parent ? &out[static_cast<size_t>(r.Parent - 1)] : nullptr;
        // The cap of 3 matches MaxGrade in the catalogue row of repertory 1001.
        AssignRemedies(r, parent, rnd, 3, pool);
        out.push_back(r);
    }
    return out;
}

void Exec(TDISQLite3Database& db, const std::string& sql) { db.Execute(sql); }

// Points the handle at a new file and creates it. The handle is closed first, so name and password
// are never changed on an open database. Files that are later attached as plain databases must be
// created without a password.
void CreateFile(TDISQLite3Database& db, const QString& fileName, const std::string& password = {}) {
    db.Close();
    db.DatabaseName = fileName.toUtf8().toStdString();
    db.Password = password;
    db.CreateDatabase();
}

// Translates an abbreviation of the content tables into a RemId. The comparison is exact,
// including case, and an unknown abbreviation throws, so a typing error in the tables stops the
// build instead of producing a dangling id.
int RemIdOf(const char* abbrev) {
    for (size_t i = 0; i < kRemedyCount; ++i)
        if (std::string(kRemedies[i].Abbrev) == abbrev) return static_cast<int>(i) + 1;
    throw std::runtime_error(std::string("demo data: unknown remedy ") + abbrev);
}

// Writes remedies, families and remedy relations. The rubric list is needed only for SymCount, and
// the caller passes the Slovak one, so the counts refer to repertory 1000.
void WriteBase(const QString& fileName, const std::vector<TRubric>& rubrics) {
    std::map<int, int> symCount;
    for (const auto& r : rubrics)
        for (auto [rem, g] : r.Remedies) ++symCount[rem];
    TDISQLite3Database db;
    CreateFile(db, fileName);
    // One transaction for all inserts; otherwise SQLite would commit, and wait for the disk, after
    // every single row.
    Exec(db, "BEGIN");
    Exec(db,
         "CREATE TABLE Remedies (RemId INTEGER PRIMARY KEY, RemName VARCHAR(100), RemAbb VARCHAR(30), Poly "
         "VARCHAR(1), SymCount INTEGER DEFAULT 0)");
    Exec(db, "CREATE INDEX Remedies_Name ON Remedies (RemName)");
    for (size_t i = 0; i < kRemedyCount; ++i) {
        int id = static_cast<int>(i) + 1;
        // The values follow the column order of the CREATE TABLE above, as the statement names no
        // columns.
        Exec(db, "INSERT INTO Remedies VALUES (" + std::to_string(id) + "," + Q(kRemedies[i].Name) + "," +
                     Q(kRemedies[i].Abbrev) + "," + Q(kRemedies[i].Polychrest ? "1" : "0") + "," +
                     std::to_string(symCount[id]) + ")");
    }
    Exec(db,
         "CREATE TABLE Families (FamId INTEGER PRIMARY KEY, FamParentId INTEGER, FamilyName VARCHAR(100), "
         "FamOrderId INTEGER)");
    Exec(db, "CREATE TABLE RemFamilies (FamId INTEGER, RemId INTEGER)");
    for (size_t i = 0; i < kFamilyCount; ++i) {
        const TDemoFamily& f = kFamilies[i];
        // A ParentId of 0 in the table means a top family and is stored as NULL. The order number
        // is the position in kFamilies.
        Exec(db, "INSERT INTO Families VALUES (" + std::to_string(f.Id) + "," +
                     (f.ParentId ? std::to_string(f.ParentId) : std::string("NULL")) + "," + Q(f.Name) + "," +
                     std::to_string(i + 1) + ")");
        // Members is a list of abbreviations separated by spaces; empty pieces, such as those from
        // a double space, are skipped.
        for (const std::string& abb : TVexaServices::SplitByChar(f.Members, ' '))
            if (!abb.empty())
                Exec(db, "INSERT INTO RemFamilies VALUES (" + std::to_string(f.Id) + "," +
                             std::to_string(RemIdOf(abb.c_str())) + ")");
    }
    for (const char* t :
         {"RemFilters_AntidotedBy", "RemFilters_FollowsWell", "RemFilters_Complementary", "RemFilters_Incompatible"})
        Exec(db, std::string("CREATE TABLE ") + t + " (RemId INTEGER, TargetRemId INTEGER)");
    // Table in each relation entry must be one of the four names created above, or the insert
    // fails.
    for (size_t i = 0; i < kRelationCount; ++i)
        Exec(db, std::string("INSERT INTO ") + kRelations[i].Table + " VALUES (" +
                     std::to_string(RemIdOf(kRelations[i].From)) + "," + std::to_string(RemIdOf(kRelations[i].To)) +
                     ")");
    Exec(db, "CREATE TABLE VersInfo (Version VARCHAR(20), Note VARCHAR(100))");
    Exec(db, "INSERT INTO VersInfo VALUES ('1.0', " + Q("Demo - základné údaje o liekoch") + ")");
    Exec(db, "COMMIT");
    db.Close();
}

// One catalogue row. The rows below are filled by position, so the order of the fields here
// matters.
struct TRepRow {
    int RepId, Order;
    std::string Name, Main, Tree;
    int NonASCII, MaxGrade, AutoWeightModel;
    int Weights[4];  // grades 1..4 in tenths
    int CompensationLevel, Compensation;
};

void WriteCatalogue(const QString& fileName) {
    TDISQLite3Database db;
    CreateFile(db, fileName);
    Exec(db, "BEGIN");
    Exec(db, CreateRepertoriesTableSql());
    // The paths are relative, so they resolve against whatever folder the program data lies in.
    // The files they name must match those that WriteRepertory creates. For repertory 1001 the
    // highest grade is 3 and the weight for grade 4 is therefore 0; a weight of 15 stands for 1.5.
    const TRepRow rows[] = {
        {1000, 1, "Repertórium homeopatickej materia medica (SK)", "Data/rep1000.db3", "Data/rep1000_tree.db3", 1, 4,
         1, {10, 20, 30, 40}, 30, 1},
        {1001, 2, "Homeopathic Repertory (EN)", "Data/rep1001.db3", "Data/rep1001_tree.db3", 0, 3, 2,
         {10, 15, 25, 0}, 20, 0},
        {9999, 99, "Používateľské štruktúry", "", "", 0, 4, 1, {10, 20, 30, 40}, 30, 0},
    };
    // No column names are given, so the values must stay in the order of
    // CreateRepertoriesTableSql; a new column there needs a value here.
    for (const TRepRow& r : rows)
        Exec(db, "INSERT INTO Repertories VALUES (" + std::to_string(r.RepId) + "," + Q(r.Name) + "," +
                     std::to_string(r.Order) + "," + Q(r.Main) + "," + Q(r.Tree) + "," + std::to_string(r.NonASCII) +
                     "," + std::to_string(r.MaxGrade) + "," + std::to_string(r.AutoWeightModel) + "," +
                     std::to_string(0xFFFFC6) + "," + std::to_string(0xA6FFFF) + "," + std::to_string(0x77FFBB) +
                     "," + std::to_string(0x0080FF) + "," + std::to_string(r.Weights[0]) + "," +
                     std::to_string(r.Weights[1]) + "," + std::to_string(r.Weights[2]) + "," +
                     std::to_string(r.Weights[3]) + "," + std::to_string(r.CompensationLevel) + "," +
                     std::to_string(r.Compensation) + ")");
    Exec(db, "COMMIT");
    db.Close();
}

// Creates only an empty Dimensions table. The file is needed even without user structures, because
// opening the workspace reports a missing editors.db3 as an error.
void WriteEditors(const QString& fileName) {
    TDISQLite3Database db;
    CreateFile(db, fileName);
    Exec(db, CreateDimensionsTableSql());
    db.Close();
}

// Writes a small English dictionary. The ids are fixed in the arrays below and refer to one
// another, so a changed term or description id must be followed through all of them.
void WriteDictionary(const QString& fileName) {
    TDISQLite3Database db;
    CreateFile(db, fileName);
    Exec(db, "BEGIN");
    Exec(db,
         "CREATE TABLE terms (term_id INTEGER PRIMARY KEY, term_text VARCHAR(100), term_type_id INTEGER, desc_id "
         "INTEGER, lex_id INTEGER)");
    Exec(db, "CREATE TABLE description (desc_id INTEGER PRIMARY KEY, desc_text VARCHAR(255))");
    Exec(db, "CREATE TABLE group_members (group_member_id INTEGER, group_parent_id INTEGER)");
    Exec(db, "CREATE TABLE relations (rel_parent_id INTEGER, rel_child_id INTEGER, rel_type VARCHAR(2))");
    Exec(db, "CREATE TABLE relation_types (rel_type_id VARCHAR(2), rel_user_type VARCHAR(50))");
    struct Desc {
        int id;
        const char* text;
    };
    const Desc descs[] = {
        {1, "pain in the head caused by dilation of cerebral arteries or muscle contractions"},
        {2, "a symptom of some physical hurt or disorder"},
        {3, "a feeling of mild pain"},
        {4, "a vague unpleasant emotion that is experienced in anticipation of some misfortune"},
        {5, "an emotion experienced in anticipation of some specific pain or danger"},
        {6, "a reflex that sends air up the windpipe to clear the airway"},
        {7, "a reaction of feeling sick in the stomach with an urge to vomit"},
        {8, "a sensation of whirling and loss of balance"},
        {9, "a body temperature above the normal of 98.6 degrees Fahrenheit"},
        {10, "an inability to sleep; chronic sleeplessness"},
        {11, "the state of being ill"},
    };
    for (const Desc& d : descs)
        Exec(db, "INSERT INTO description VALUES (" + std::to_string(d.id) + "," + Q(d.text) + ")");
    struct Term {
        int id;
        const char* text;
        int type, desc, lex;
    };
    // Terms with the same desc share one description: headache, cephalalgia and head_ache all
    // point to description 1.
    const Term terms[] = {
        {1, "headache", 1, 1, 0},   {2, "cephalalgia", 1, 1, 1}, {3, "head_ache", 1, 1, 2},
        {4, "pain", 1, 2, 0},       {5, "ache", 1, 3, 0},        {6, "anxiety", 1, 4, 0},
        {7, "anxiousness", 1, 4, 1}, {8, "fear", 1, 5, 0},       {9, "cough", 1, 6, 0},
        {10, "nausea", 1, 7, 0},    {11, "sickness", 1, 7, 1},   {12, "vertigo", 1, 8, 0},
        {13, "dizziness", 1, 8, 1}, {14, "fever", 1, 9, 0},      {15, "pyrexia", 1, 9, 1},
        {16, "insomnia", 1, 10, 0}, {17, "illness", 1, 11, 0},   {18, "symptom", 1, 2, -1},
    };
    for (const Term& t : terms)
        Exec(db, "INSERT INTO terms VALUES (" + std::to_string(t.id) + "," + Q(t.text) + "," + std::to_string(t.type) +
                     "," + std::to_string(t.desc) + "," + std::to_string(t.lex) + ")");
    // Pairs of term ids, member first and then the leading term: {2, 1} puts cephalalgia under
    // headache, {7, 6} anxiousness under anxiety.
    const int groups[][2] = {{2, 1}, {3, 1}, {7, 6}, {11, 10}, {13, 12}, {15, 14}};
    for (auto g : groups)
        Exec(db, "INSERT INTO group_members VALUES (" + std::to_string(g[0]) + "," + std::to_string(g[1]) + ")");
    struct Rel {
        int parent, child;
        const char* type;
    };
    // Parent and child are term ids, and the type is a key of relation_types. Some links are
    // stored from both ends with opposite types, such as 4-1 with '@' and 1-4 with '~'.
    const Rel rels[] = {{4, 1, "@"}, {1, 4, "~"}, {4, 5, "~"}, {5, 4, "@"}, {8, 6, "@"}, {6, 8, "~"},
                        {17, 7, "@"}, {17, 9, "~"}, {17, 14, "~"}, {17, 12, "~"}, {17, 16, "~"}, {10, 17, "@"}};
    for (const Rel& r : rels)
        Exec(db, "INSERT INTO relations VALUES (" + std::to_string(r.parent) + "," + std::to_string(r.child) + "," +
                     Q(r.type) + ")");
    Exec(db, "INSERT INTO relation_types VALUES ('@', 'hypernym')");
    Exec(db, "INSERT INTO relation_types VALUES ('~', 'hyponym')");
    Exec(db, "INSERT INTO relation_types VALUES ('S', 'synonym')");
    Exec(db, "COMMIT");
    db.Close();
}

// Both repertories get the note tables, but they are filled only for the Slovak one. SymptomsSVK
// exists only there, so code that reads it must know which kind of repertory it has.
void CreateRubricTables(TDISQLite3Database& db, bool slovak) {
    Exec(db, "CREATE TABLE Symptoms (SymId INTEGER PRIMARY KEY, SymName VARCHAR(255))");
    if (slovak) {
        Exec(db, "CREATE TABLE SymptomsSVK (SymId INTEGER, PhraseId INTEGER, SymName VARCHAR(255))");
        // Allows several wordings per rubric but only one row for each wording number.
        Exec(db, "CREATE UNIQUE INDEX SymptomsSVK_Id ON SymptomsSVK (SymId, PhraseId)");
    }
    Exec(db, "CREATE TABLE RemSymptoms (SymId INTEGER, RemId INTEGER, RemGrade INTEGER)");
    // Finding the remedies of one rubric would otherwise need a scan of the whole table.
    Exec(db, "CREATE INDEX RemSymptoms_Sym ON RemSymptoms (SymId)");
    Exec(db, "CREATE TABLE SymNotesBridge (SymId INTEGER, SentId INTEGER, NCID INTEGER)");
    Exec(db, "CREATE TABLE Sentences (SentId INTEGER PRIMARY KEY, SymNote VARCHAR(255))");
    Exec(db, "CREATE TABLE NoteCond (NCID INTEGER PRIMARY KEY, ENGPhrase VARCHAR(100), SVKPhrase VARCHAR(100))");
}

// Symptoms receives the English text in both repertories. Slovak wordings go to SymptomsSVK, with
// PhraseId 1 for the main one and 2 for the alternative when there is one; the phrase count in the
// summary follows the same rule.
void WriteRubrics(TDISQLite3Database& db, const std::vector<TRubric>& rubrics, bool slovak) {
    for (const TRubric& r : rubrics) {
        const std::string id = std::to_string(r.SymId);
        Exec(db, "INSERT INTO Symptoms VALUES (" + id + "," + Q(r.En) + ")");
        if (slovak) {
            Exec(db, "INSERT INTO SymptomsSVK VALUES (" + id + ",1," + Q(r.Sk) + ")");
            if (!r.SkAlt.empty()) Exec(db, "INSERT INTO SymptomsSVK VALUES (" + id + ",2," + Q(r.SkAlt) + ")");
        }
        for (auto [rem, grade] : r.Remedies)
            Exec(db, "INSERT INTO RemSymptoms VALUES (" + id + "," + std::to_string(rem) + "," +
                         std::to_string(grade) + ")");
    }
}

// Category statistics computed from the rubrics: per category the rubric count and the average
// number of remedies; per category and remedy its rubrics, their share of the category and the sum
// of its grades; per compensation level p the averages over the p percent of remedies with the most
// rubrics in the category.
void WriteCategoryStatistics(TDISQLite3Database& db, const std::vector<TRubric>& rubrics) {
    // CatId is the position in kCategoryNames plus 1, and the Category of a rubric must lie in
    // that range to be counted in the statistics below.
    Exec(db, "CREATE TABLE Categories (CatId INTEGER PRIMARY KEY, CatName VARCHAR(100))");
    Exec(db, "CREATE TABLE SymCategory (SymId INTEGER PRIMARY KEY, CatId INTEGER)");
    Exec(db, "CREATE TABLE CatGroupStats (CatId INTEGER PRIMARY KEY, CatAvgRemCount INTEGER, CatSymCount INTEGER)");
    Exec(db,
         "CREATE TABLE RemCatStats (CatId INTEGER, RemId INTEGER, CatRemSymCount INTEGER, CatRemPercent INTEGER)");
    Exec(db,
         "CREATE TABLE CatPercentGroupStats (PercentId INTEGER, CatId INTEGER, CatRemAvgSymCount INTEGER, "
         "CatRemAvgPercent INTEGER, CatRemAvgScore INTEGER, CatRemStDevScore INTEGER)");
    for (size_t c = 0; c < kCategoryCount; ++c)
        Exec(db, "INSERT INTO Categories VALUES (" + std::to_string(c + 1) + "," + Q(kCategoryNames[c]) + ")");
    for (const TRubric& r : rubrics)
        Exec(db, "INSERT INTO SymCategory VALUES (" + std::to_string(r.SymId) + "," + std::to_string(r.Category) + ")");

    for (int cat = 1; cat <= static_cast<int>(kCategoryCount); ++cat) {
        int symCount = 0;
        long remRows = 0;
        // A map, so the remedies come out in ascending RemId, which later decides ties in the
        // ranking.
        std::map<int, std::pair<int, int>> perRemedy;  // RemId -> (rubrics, grade sum)
        for (const TRubric& r : rubrics) {
            if (r.Category != cat) continue;
            ++symCount;
            remRows += static_cast<long>(r.Remedies.size());
            for (auto [rem, grade] : r.Remedies) {
                ++perRemedy[rem].first;
                perRemedy[rem].second += grade;
            }
        }
        // A category without rubrics gets no statistics rows; this also keeps symCount from being
        // zero in the divisions below.
        if (symCount == 0) continue;
        // The average is rounded to a whole number, halves upwards: two rubrics with 10 and 15
        // remedies give 12.5, stored as 13.
        Exec(db, "INSERT INTO CatGroupStats VALUES (" + std::to_string(cat) + "," +
                     std::to_string(std::lround(static_cast<double>(remRows) / symCount)) + "," +
                     std::to_string(symCount) + ")");
        struct Stat {
            int rem, count, percent, score;
        };
        std::vector<Stat> stats;
        for (auto& [rem, v] : perRemedy) {
            // The share of the category's rubrics that list this remedy: 7 of 40 is 17.5 percent,
            // stored as 18.
            int percent = static_cast<int>(std::lround(100.0 * v.first / symCount));
            stats.push_back({rem, v.first, percent, v.second});
            Exec(db, "INSERT INTO RemCatStats VALUES (" + std::to_string(cat) + "," + std::to_string(rem) + "," +
                         std::to_string(v.first) + "," + std::to_string(percent) + ")");
        }
        // Ranks by rubric count. The stable sort leaves equal counts in RemId order, so it is well
        // defined which remedies fall inside a percentage.
        std::stable_sort(stats.begin(), stats.end(), [](const Stat& a, const Stat& b) { return a.count > b.count; });
        for (int p = 1; p <= 99; ++p) {
            // The number of top remedies for p percent, rounded up and at least 1. With 30
            // remedies, p=1 gives 1, p=10 gives 3 and p=11 gives 4. As p ends at 99, k never
            // exceeds the list, which has at least one entry because every rubric has a remedy.
            size_t k = std::max<size_t>(1, static_cast<size_t>(std::ceil(stats.size() * p / 100.0)));
            double sc = 0, sp = 0, ss = 0;
            for (size_t i = 0; i < k; ++i) {
                sc += stats[i].count;
                sp += stats[i].percent;
                ss += stats[i].score;
            }
            // The mean stays unrounded for the deviation and is rounded only when stored. The
            // variance is divided by k, not k-1: scores 10 and 14 give mean 12, squared deviations
            // 8, variance 4 and a deviation of 2. With k=1 the deviation is 0.
            double meanScore = ss / k, var = 0;
            for (size_t i = 0; i < k; ++i) var += (stats[i].score - meanScore) * (stats[i].score - meanScore);
            Exec(db, "INSERT INTO CatPercentGroupStats VALUES (" + std::to_string(p) + "," + std::to_string(cat) +
                         "," + std::to_string(std::lround(sc / k)) + "," + std::to_string(std::lround(sp / k)) + "," +
                         std::to_string(std::lround(meanScore)) + "," + std::to_string(std::lround(std::sqrt(var / k))) +
                         ")");
        }
    }
}

// Sentences and conditions are numbered from 1 in table order; the random links further down draw
// ids from the same ranges.
void WriteNotesAndReferences(TDISQLite3Database& db, const std::vector<TRubric>& rubrics) {
    for (size_t i = 0; i < kNoteSentenceCount; ++i)
        Exec(db, "INSERT INTO Sentences VALUES (" + std::to_string(i + 1) + "," + Q(kNoteSentences[i]) + ")");
    for (size_t i = 0; i < kNoteConditionCount; ++i)
        Exec(db, "INSERT INTO NoteCond VALUES (" + std::to_string(i + 1) + "," + Q(kNoteConditions[i].En) + "," +
                     Q(kNoteConditions[i].Sk) + ")");
    TDemoRandom rnd(77);
    for (const TRubric& r : rubrics) {
        // About one rubric in twenty gets a note.
        if (rnd.Below(20) != 0) continue;
        // Three in four of these rubrics have one note, the others two.
        int notes = 1 + (rnd.Below(4) == 0 ? 1 : 0);
        for (int n = 0; n < notes; ++n)
            Exec(db, "INSERT INTO SymNotesBridge VALUES (" + std::to_string(r.SymId) + "," +
                         std::to_string(1 + rnd.Below(static_cast<int>(kNoteSentenceCount))) + "," +
                         std::to_string(1 + rnd.Below(static_cast<int>(kNoteConditionCount))) + ")");
    }
    // Cross references: a symptom rubric points to the rubrics of the same symptom in other chapters.
    Exec(db, "CREATE TABLE XRefTable (XRefFrom INTEGER, XRefTo INTEGER)");
    std::map<std::string, std::vector<int>> bySymptom;
    for (const TRubric& r : rubrics) {
        // Modality rubrics take no part in the cross references.
        if (r.Parent) continue;
        // Cuts off the chapter, which ends at the first ", ": "Head, pain" becomes "pain". The
        // English chapter names must not contain ", " themselves, or rubrics of different chapters
        // would not be matched properly.
        std::string sym = r.En.substr(r.En.find(", ") + 2);
        bySymptom[sym].push_back(r.SymId);
    }
    // Writes each ordered pair, so a reference can be followed from either side: three chapters
    // with the same symptom give 6 rows, a symptom found in one chapter gives none.
    for (const auto& [sym, ids] : bySymptom)
        for (int from : ids)
            for (int to : ids)
                if (from != to) Exec(db, "INSERT INTO XRefTable VALUES (" + std::to_string(from) + "," + std::to_string(to) + ")");
}

// Preklad is filled from the content table, whereas TmpSymptoms is created without rows.
void WriteTranslationTables(TDISQLite3Database& db) {
    Exec(db, "CREATE TABLE Preklad (WordSVK VARCHAR(50), WordCZE VARCHAR(50), WordENG VARCHAR(50))");
    for (size_t i = 0; i < kTranslationCount; ++i)
        Exec(db, "INSERT INTO Preklad VALUES (" + Q(kTranslations[i].Svk) + "," + Q(kTranslations[i].Cze) + "," +
                     Q(kTranslations[i].Eng) + ")");
    Exec(db, "CREATE TABLE TmpSymptoms (SymId INTEGER, PhraseId INTEGER, SymName VARCHAR(255))");
}

// Writes one repertory's main database, its tree database and every index file.
void WriteRepertory(const QString& folder, int repId, const std::vector<TRubric>& rubrics, bool slovak) {
    // The folder must already contain base.db3 and a Data subfolder. The steps build on one
    // another: tables first, then the indexes computed from them, and the tree last.
    const QString data = folder + QLatin1Char('/') + kDataDir;
    const QString mainFile = data + QStringLiteral("/rep%1.db3").arg(repId);
    const QString treeFile = data + QStringLiteral("/rep%1_tree.db3").arg(repId);
    // The main and the tree database of a repertory share this password.
    const std::string password = GetRepertoryPassword(repId);
    TDISQLite3Database db;
    CreateFile(db, mainFile, password);
    Exec(db, "BEGIN");
    CreateRubricTables(db, slovak);
    WriteRubrics(db, rubrics, slovak);
    if (slovak) {
        WriteCategoryStatistics(db, rubrics);
        WriteNotesAndReferences(db, rubrics);
        WriteTranslationTables(db);
        // Both calls run inside the open transaction and are given the path of base.db3, not an
        // attached schema, as the attach follows only after the commit.
        AddBrowsingDemoRows(db, folder + QStringLiteral("/base.db3"));
        AddSynMMDemoRows(db, folder + QStringLiteral("/base.db3"));
    }
    Exec(db, "COMMIT");
    // Attached after COMMIT, since SQLite may refuse ATTACH inside a transaction. The index
    // rebuild then finds the remedy data under the schema name GalvBaseData.
    db.Execute(AttachPlainDatabaseSql(folder + QStringLiteral("/base.db3"), "GalvBaseData"));

    TRubricSource source = TRubricSource::ForRepertory(slovak);
    TRepGeneralInfoData info;
    // Id and main file are set before SetIndexFileNames, which takes no arguments and has only the
    // fields of info to work with.
    info.RepId = repId;
    info.MainDatabaseFileName = mainFile;
    info.SetIndexFileNames();
    TRebuildOptions options;
    // Compensation and notes need the category and note data that only the Slovak repertory has.
    // DemoFileNames leaves out the notes and remcats files of 1001 to match.
    options.Compensation = slovak;
    options.Notes = slovak;
    RebuildRepertoryIndexes(db, source, IndexFileNamesOf(info), options);

    TDISQLite3Database treeDb;
    {
        // The block ends the life of the query before db is closed, so no statement is still open
        // on the connection.
        TDISqlite3UniDirQuery read(&db);
        BuildSymptomTree(treeDb, treeFile, password, read, source);
    }
    treeDb.Close();
    db.Close();
}

// Writes the bytes unchanged. The file is not opened in text mode, so line ends stay as given on
// every platform. A short write counts as a failure and throws.
void SaveText(const QString& fileName, const std::string& bytes) {
    QFile f(fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()))
        throw std::runtime_error("Unable to write to " + fileName.toStdString());
}

// Converts UTF-8 source text to Windows-1250 and ends each line, including the last, with CR LF.
std::string Cp1250Lines(std::initializer_list<const char*> lines) {
    std::string out;
    for (const char* l : lines) out += cp1250::fromUtf8(l) + "\r\n";
    return out;
}

void WriteConfigFiles(const QString& folder) {
    // Each line is one group of synonyms separated by semicolons; an entry may consist of several
    // words.
    SaveText(folder + QStringLiteral("/synonyms.cfg"),
             Cp1250Lines({"bolesť;bolenie;bolestivosť", "úzkosť;strach;obava;nepokoj", "závrat;točenie",
                          "nevoľnosť;nutkanie;zvracanie", "nespavosť;bdenie", "horúčka;horúčava;teplota",
                          "svrbenie;svrbivosť", "hnačka;riedka stolica", "bolesť hlavy;migréna;cefalea",
                          "búšenie srdca;palpitácie", "Kopf;head", "pain;ache;soreness"}));
    SaveText(folder + QStringLiteral("/MM_synonyms.cfg"),
             Cp1250Lines({"headache;cephalalgia;migraine", "anxiety;fear;anguish;apprehension", "vertigo;dizziness",
                          "nausea;sickness", "sleeplessness;insomnia", "pain;ache;soreness"}));
    // QFile does not create folders, so Help must exist before its two files are written.
    QDir(folder).mkpath(QStringLiteral("Help"));
    // Saved as UTF-8, as its meta tag declares, so it does not pass through Cp1250Lines like the
    // other texts.
    SaveText(folder + QStringLiteral("/Help/index.html"),
             "<!DOCTYPE html>\n<html lang=\"sk\">\n<head><meta charset=\"utf-8\"><title>Galvorine - Pomocník</title>"
             "</head>\n<body>\n<h1>Galvorine - Pomocník</h1>\n"
             "<p>Program pomáha pri repertorizácii: vyhľadajte rubriky repertória podľa slov alebo v strome, "
             "pridajte ich na pracovnú plochu a vyhodnoťte lieky.</p>\n"
             "<h2>Vyhľadávanie</h2>\n<p>Zadajte slová rubriky, napríklad <i>hlava bolesť ráno</i>. Veľké začiatočné "
             "písmeno hľadá slová od začiatku, znaky * a ? v súbore synoným zastupujú ľubovoľné písmená.</p>\n"
             "<h2>Vyhodnotenie</h2>\n<p>Každá rubrika má váhu; lieky sa zoradia podľa súčtu stupňov a váh.</p>\n"
             "</body>\n</html>\n");
    SaveText(folder + QStringLiteral("/Help/tips.txt"),
             Cp1250Lines({"Rubriku pridáte na pracovnú plochu dvojitým kliknutím alebo klávesom Enter.",
                          "Kláves F8 prepína medzi vyhľadávaním a stromom repertória.",
                          "Kláves F12 zobrazí analýzu liekov, F11 analýzu skupín.",
                          "Tlačidlo ô zapína presné porovnávanie diakritiky.",
                          "Synonymá si môžete doplniť v súbore synonyms.cfg v priečinku programu.",
                          "Prípad sa každú minútu automaticky ukladá."}));
    // A default-constructed options object is saved, so the demo starts with the program's default
    // settings.
    TIniFile ini;
    TOptionsItem options;
    SaveOptionsToIni(options, ini);
    ini.UpdateFile(folder + QStringLiteral("/galv.cfg"));
}

// A folder that cannot be removed raises no exception, so the call in the catch block below cannot
// replace the error being reported.
void RemoveTree(const QString& dir) {
    if (QFileInfo::exists(dir)) QDir(dir).removeRecursively();
}

}  // namespace

// The paths, relative to the program folder, of the files that are moved into place. This list is
// binding: a listed file that was not written stops the build, and a written file that is not
// listed disappears with the scratch folder. A new output file must therefore be added here too.
QStringList DemoFileNames() {
    QStringList files = {"base.db3",        "repertories.db3", "editors.db3",     "dict.db3",
                         "synonyms.cfg",    "MM_synonyms.cfg", "Help/index.html", "Help/tips.txt",
                         "galv.cfg"};
    files << DemoExtraFileNames();
    for (int repId : {1000, 1001}) {
        files << QStringLiteral("Data/rep%1.db3").arg(repId) << QStringLiteral("Data/rep%1_tree.db3").arg(repId);
        for (const char* kind : {"wrd", "wrdp", "wrdi", "symp", "sympi", "rcnt", "notes", "remcats", "synmm"}) {
            // Repertory 1001 is built without notes and compensation, so it has seven index files
            // instead of nine.
            if (repId == 1001 && (std::string(kind) == "notes" || std::string(kind) == "remcats")) continue;
            files << QStringLiteral("Data/ht_%1_%2.idx").arg(QLatin1String(kind)).arg(repId);
        }
    }
    return files;
}

// Returns the counts of the generated data, or throws std::runtime_error when a folder or file
// cannot be made. Existing files with the listed names are replaced; others in the folder are left
// alone. The Progress callback is optional and is called before each group of files.
TDemoSummary MakeDemoProgramFolder(const QString& folder, const TDemoOptions& options) {
    auto progress = [&](const QString& s) {
        if (options.Progress) options.Progress(s);
    };
    if (!QDir().mkpath(folder)) throw std::runtime_error("Unable to create " + folder.toStdString());
    const QString scratch = folder + QLatin1Char('/') + kScratch;
    // Clears what an interrupted earlier run may have left, so that old files cannot be taken for
    // new ones.
    RemoveTree(scratch);
    if (!QDir().mkpath(scratch + QLatin1Char('/') + kDataDir))
        throw std::runtime_error("Unable to create " + scratch.toStdString());

    TDemoSummary summary;
    try {
        const std::vector<TRubric> slovak = MakeSlovakRubrics();
        const std::vector<TRubric> english = MakeEnglishRubrics(slovak);
        summary.RemedyCount = static_cast<int>(kRemedyCount);
        summary.Rubrics1000 = static_cast<int>(slovak.size());
        summary.Rubrics1001 = static_cast<int>(english.size());
        summary.Categories1000 = static_cast<int>(kCategoryCount);
        for (const TRubric& r : slovak) {
            // Counts the rows of SymptomsSVK: one per rubric, two when it has a second wording.
            summary.Phrases1000 += r.SkAlt.empty() ? 1 : 2;
            summary.RemedyRows1000 += static_cast<int>(r.Remedies.size());
        }

        progress(QStringLiteral("base.db3"));
        // Has to come before the WriteRepertory calls, which read and attach this file.
        WriteBase(scratch + QStringLiteral("/base.db3"), slovak);
        progress(QStringLiteral("repertories.db3, editors.db3, dict.db3"));
        WriteCatalogue(scratch + QStringLiteral("/repertories.db3"));
        WriteEditors(scratch + QStringLiteral("/editors.db3"));
        WriteDictionary(scratch + QStringLiteral("/dict.db3"));
        progress(QStringLiteral("repertory 1000"));
        WriteRepertory(scratch, 1000, slovak, true);
        progress(QStringLiteral("repertory 1001"));
        WriteRepertory(scratch, 1001, english, false);
        progress(QStringLiteral("settings, synonyms and help"));
        WriteConfigFiles(scratch);
        WriteDemoExtras(scratch);

        // Everything is complete: replace the files of the folder.
        for (const QString& name : DemoFileNames()) {
            // Until this loop the existing files of the folder are untouched; from here they are
            // exchanged one by one in list order.
            const QString from = scratch + QLatin1Char('/') + name;
            const QString to = folder + QLatin1Char('/') + name;
            if (!QFileInfo(from).isFile()) throw std::runtime_error("demo data: " + name.toStdString() + " was not written");
            // Creates Data and Help in the target when they do not exist yet.
            QDir().mkpath(QFileInfo(to).path());
            // QFile::rename does not overwrite, so an existing file has to be removed first.
            if (QFileInfo::exists(to) && !QFile::remove(to))
                throw std::runtime_error("Unable to replace " + to.toStdString());
            if (!QFile::rename(from, to)) throw std::runtime_error("Unable to write " + to.toStdString());
        }
    } catch (...) {
        // Removes the scratch folder after any exception and passes the original one on unchanged.
        RemoveTree(scratch);
        throw;
    }
    RemoveTree(scratch);
    return summary;
}

// The column order is part of the contract with WriteCatalogue, which inserts its values by
// position.
std::string CreateRepertoriesTableSql() {
    return "CREATE TABLE Repertories (RepId INTEGER PRIMARY KEY, RepName VARCHAR(100), RepOrder INTEGER, "
           "RepMainFilePath VARCHAR(255), RepTreeFilePath VARCHAR(255), NonASCII INTEGER, MaxGrade INTEGER, "
           "AutoWeightModel INTEGER, Grade1Color INTEGER, Grade2Color INTEGER, Grade3Color INTEGER, Grade4Color "
           "INTEGER, Grade1Weight INTEGER, Grade2Weight INTEGER, Grade3Weight INTEGER, Grade4Weight INTEGER, "
           "RepCompensationLevel INTEGER, RepCompensation INTEGER)";
}

std::string CreateDimensionsTableSql() {
    std::string cols =
        "DimId INTEGER PRIMARY KEY, DimName VARCHAR(100), DimType INTEGER, DimEditable INTEGER, DatabasePath "
        "VARCHAR(255), DimTable VARCHAR(50), DimPKID VARCHAR(50), DimParentId VARCHAR(50), DimOrderId "
        "VARCHAR(50), DimTextCol VARCHAR(50), DimTextDescCol VARCHAR(50), DimLevelCount INTEGER, DimEditInfoCol "
        "VARCHAR(50)";
    // Adds DimCustDataCol1 to DimCustDataCol5, and the next loop the five matching Desc columns,
    // so all data columns come before the description columns.
    for (int i = 1; i <= 5; ++i) cols += ", DimCustDataCol" + std::to_string(i) + " VARCHAR(50)";
    for (int i = 1; i <= 5; ++i) cols += ", DimCustDataDescCol" + std::to_string(i) + " VARCHAR(50)";
    // NeedRefresh defaults to 0, so a new structure is not marked for refresh until something sets
    // the mark to 1.
    cols +=
        ", DimNote VARCHAR(255), RepId INTEGER, ResolveHierarchyProblems INTEGER, UserDimension INTEGER, OrderID "
        "INTEGER, DataPwd VARCHAR(100), DimBridgeTable VARCHAR(50), DimBridgeColName VARCHAR(50), DimBridgeId "
        "VARCHAR(50), NeedRefresh INTEGER DEFAULT 0";
    return "CREATE TABLE Dimensions (" + cols + ")";
}

}  // namespace galv
