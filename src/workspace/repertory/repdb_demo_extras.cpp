/*
 * Adds a small group of linked terms around "heart" to an existing dictionary and writes a
 * separate older base database from nothing. WriteDemoExtras runs both steps. The dictionary step
 * only inserts, so dict.db3 must already have its tables; the base step creates its own file and
 * tables.
 */
#include "workspace/repertory/repdb_demo_extras.h"

#include <QDir>
#include <QFile>
#include <tuple>
#include <string>

#include "storage/db/sqlitedb.h"
#include "storage/services/services.h"

namespace galv {

namespace {

// Makes an SQL string literal, doubling quotes inside the text: heart's becomes 'heart''s'.
// Without this, description 107 would end its literal too early.
std::string Q(const std::string& s) { return "'" + TVexaServices::DoubleChar(s, '\'') + "'"; }

// The ids are literals, so the dictionary must not yet use them where a table requires unique ids.
void AddDictionaryTerms(const QString& fileName) {
    TDISQLite3Database db(fileName.toUtf8().toStdString());
    db.Open();
    // One transaction, so the linked rows appear together at COMMIT.
    db.Execute("BEGIN");
    const std::pair<int, const char*> descs[] = {
        {101, "the hollow muscular organ that pumps the blood through the body"},
        {102, "a burning sensation behind the breastbone"},
        {103, "a person loved by another person"},
        {104, "a sudden blockage of the blood supply to the heart muscle"},
        {105, "an internal part of the body with a special function"},
        {106, "a term whose text is missing from the dictionary"},
        {107, "a sudden stop of the heart's pumping"},
    };
    for (const auto& [id, text] : descs)
        db.Execute("INSERT INTO description VALUES (" + std::to_string(id) + "," + Q(text) + ")");
    struct Term {
        int id;
        // Underscores stand between words, as in "heart_attack".
        const char* text;
        // desc is an id in description; terms 101 and 105 both use 101 and so share one meaning.
        int type, desc, lex;
    };
    // heart and its synonym ticker share a group; heartburn belongs to none; term 110 has an empty text,
    // so a relation to it shows the term after it (111).
    const Term terms[] = {{101, "heart", 1, 101, 0},       {102, "heartburn", 1, 102, 0}, {103, "sweetheart", 1, 103, 0},
                          {104, "heart_attack", 1, 104, 0}, {105, "ticker", 1, 101, 1},   {106, "organ", 1, 105, 0},
                          {110, "", 1, 106, 0},             {111, "cardiac_arrest", 1, 107, 0}};
    for (const Term& t : terms)
        db.Execute("INSERT INTO terms VALUES (" + std::to_string(t.id) + "," + Q(t.text) + "," + std::to_string(t.type) +
                   "," + std::to_string(t.desc) + "," + std::to_string(t.lex) + ")");
    db.Execute("INSERT INTO group_members VALUES (105, 101)");
    // Two links are stored from both ends with opposite symbols: 106 and 101 with @ and ~, 101 and
    // 104 with # and %.
    const std::tuple<int, int, const char*> rels[] = {
        {106, 101, "@"}, {101, 106, "~"}, {4, 102, "@"}, {110, 104, "@"}, {101, 104, "#"}, {104, 101, "%"}};
    for (const auto& [parent, child, type] : rels)
        db.Execute("INSERT INTO relations VALUES (" + std::to_string(parent) + "," + std::to_string(child) + "," + Q(type) +
                   ")");
    db.Execute("INSERT INTO relation_types VALUES ('#', 'part_holonym')");
    db.Execute("INSERT INTO relation_types VALUES ('%', 'part_meronym')");
    db.Execute("COMMIT");
    db.Close();
}

// An older base database: the catalogue's first remedies, remedy 9999 and three user remedies.
void WriteOldBase(const QString& fileName) {
    // The CREATE TABLE statements below would fail on tables left from an earlier run.
    QFile::remove(fileName);
    TDISQLite3Database db(fileName.toUtf8().toStdString());
    db.CreateDatabase();
    db.Execute("BEGIN");
    db.Execute("CREATE TABLE VersInfo (Version VARCHAR(20), Note VARCHAR(100))");
    db.Execute("INSERT INTO VersInfo VALUES ('4.1', 'older base')");
    db.Execute("CREATE TABLE Remedies (RemId INTEGER PRIMARY KEY, RemName VARCHAR(100), RemAbb VARCHAR(30), Poly "
               "VARCHAR(1), SymCount INTEGER DEFAULT 0)");
    // Numbers need not agree with kRemedies: Arnica is 2 here but 12 there, so matching by number
    // alone would confuse remedies. User remedies start at 10001, and 9999 lies below them.
    const std::tuple<int, const char*, const char*> rows[] = {
        {1, "Aconitum napellus", "Acon."},     {2, "Arnica montana", "Arn."},          {9999, "Reserved remedy", "Res."},
        {10001, "Calendula user tincture", "Calen-u."}, {10002, "Hypericum user", "Hyper-u."}, {10003, "Nosode user", "Nos-u."}};
    for (const auto& [id, name, abbrev] : rows)
        db.Execute("INSERT INTO Remedies VALUES (" + std::to_string(id) + "," + Q(name) + "," + Q(abbrev) + ",'0',0)");
    db.Execute("COMMIT");
    db.Close();
}

}  // namespace

// Must name the same path that WriteDemoExtras passes to WriteOldBase.
QStringList DemoExtraFileNames() { return {QStringLiteral("Import/base.db3")}; }

void WriteDemoExtras(const QString& folder) {
    AddDictionaryTerms(folder + QStringLiteral("/dict.db3"));
    // SQLite does not create missing directories, so this has to come before WriteOldBase.
    QDir().mkpath(folder + QStringLiteral("/Import"));
    WriteOldBase(folder + QStringLiteral("/Import/base.db3"));
}

}  // namespace galv
