#include "workspace/repertory/repdb_demo_browse.h"

#include <string>
#include <vector>

#include "storage/db/sqlitedb.h"

namespace galv {

namespace {

int64_t RemId(TDISQLite3Database& base, const char* abbrev, int64_t fallback) {
    const int64_t id = QueryScalar(base, std::string("SELECT RemId FROM Remedies WHERE RemAbb='") + abbrev + "'");
    return id ? id : fallback;
}

void Rubric(TDISQLite3Database& db, int64_t symId, const char* sk, const char* en, int category) {
    const std::string id = std::to_string(symId);
    db.Execute("INSERT INTO Symptoms VALUES (" + id + ",'" + en + "')");
    db.Execute("INSERT INTO SymptomsSVK VALUES (" + id + ",1,'" + sk + "')");
    db.Execute("INSERT INTO SymCategory VALUES (" + id + "," + std::to_string(category) + ")");
}

}  // namespace

void AddBrowsingDemoRows(TDISQLite3Database& repDb, const QString& baseFile) {
    // Relations: one remedy antidoted by twelve others, one by exactly ten.
    TDISQLite3Database base(baseFile.toStdString());
    base.Open();
    const int64_t twelve = RemId(base, "Nux-v.", 1);
    const int64_t ten = RemId(base, "Puls.", 2);
    base.Execute("BEGIN");
    base.Execute("DELETE FROM RemFilters_AntidotedBy WHERE RemId IN (" + std::to_string(twelve) + "," +
                 std::to_string(ten) + ")");
    const auto antidotes = [&](int64_t remId, int count) {
        for (int64_t other = 1, added = 0; added < count; ++other) {
            if (other == remId) continue;
            base.Execute("INSERT INTO RemFilters_AntidotedBy VALUES (" + std::to_string(remId) + "," +
                         std::to_string(other) + ")");
            ++added;
        }
    };
    antidotes(twelve, 12);
    antidotes(ten, 10);
    base.Execute("COMMIT");
    base.Close();

    int64_t next = QueryScalar(repDb, "SELECT MAX(SymId) FROM Symptoms") + 1;
    // A heading whose rubrics have no remedies: it expands to nothing.
    Rubric(repDb, next++, "Zuby, citlivosť na chlad", "Teeth, sensitive to cold", 3);
    Rubric(repDb, next++, "Zuby, kazy", "Teeth, caries", 3);

    // A cross-reference rubric without remedies: it lists the rubrics it refers to.
    const int64_t xref = next++;
    Rubric(repDb, xref, "Spánok, pozri aj Myseľ", "Sleep, see also Mind", 2);
    TDISqlite3UniDirQuery q(&repDb);
    q.Open("SELECT SymId FROM SymptomsSVK WHERE PhraseId=1 AND SymName LIKE 'Myseľ, %' ORDER BY SymId LIMIT 3");
    std::vector<int64_t> targets;
    for (; !q.Eof(); q.Next()) targets.push_back(q.AsInt64(0));
    q.Close();
    for (int64_t t : targets)
        repDb.Execute("INSERT INTO XRefTable VALUES (" + std::to_string(xref) + "," + std::to_string(t) + ")");

    // The chapter itself as a rubric with remedies, at the top of the tree beside its heading; added
    // last, so the highest rubric id has remedies as in every other repertory.
    const int64_t chapter = next++;
    Rubric(repDb, chapter, "Závrat", "Vertigo", 2);
    for (int rem = 1; rem <= 14; ++rem)
        repDb.Execute("INSERT INTO RemSymptoms VALUES (" + std::to_string(chapter) + "," + std::to_string(rem * 3) + "," +
                      std::to_string(1 + rem % 4) + ")");
    // Its note is longer than one line of the balloon.
    const int64_t sentence = QueryScalar(repDb, "SELECT MAX(SentId) FROM Sentences") + 1;
    repDb.Execute("INSERT INTO Sentences VALUES (" + std::to_string(sentence) +
                  ",'Závrat, ktorý sa objavuje pri rýchlom vstávaní z postele alebo zo stoličky, býva sprevádzaný "
                  "hučaním v ušiach, nevoľnosťou a potrebou sa ihneď oprieť alebo si opäť ľahnúť.')");
    repDb.Execute("INSERT INTO SymNotesBridge VALUES (" + std::to_string(chapter) + "," + std::to_string(sentence) +
                  ",1)");
}

}  // namespace galv
