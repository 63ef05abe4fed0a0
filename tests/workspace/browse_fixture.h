/*
 * Builds a TWorkspace over three databases in a temporary folder and fills its in-memory remedy
 * lists to match them. The remedies are given once, to the constructor, which makes the base
 * database first because the repertory database attaches it, then the tree database. After that a
 * test adds rows with Grade(), Node() and Relation(). Grade() keeps the bridge table and the
 * packed count image in step, while SetRemedyCount() changes the image alone. NumberedRemedies()
 * makes a list to pass to the constructor.
 */
#pragma once
// A tiny repertory on disk for the tree, rubric-detail and relation tests: a base database with
// remedies and relations, a repertory database (base attached as GalvBaseData) and a tree database,
// each filled by the test with just the rows it needs.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "storage/base/codepage.h"
#include "workspace/core/workspace.h"
#include "workspace/repertory/repdb_databases.h"

namespace galv::test {

// Name and Abbrev are borrowed pointers that must stay valid until the fixture's constructor has
// copied them. Id starts at 1, because a polychrest is flagged at position Id - 1.
struct TBrowseRemedy {
    int Id;
    const char* Name;
    const char* Abbrev;
    bool Polychrest;
};

class TBrowseFixture {
public:
    QTemporaryDir Dir;
    // Declared after Dir and so destroyed before it: the workspace is gone by the time the
    // temporary folder is removed.
    TWorkspace Ws;

    explicit TBrowseFixture(const std::vector<TBrowseRemedy>& remedies) {
        Ws.AppFolder = Dir.path();
        Ws.FOptions = std::make_unique<TOptionsItem>();
        const std::string base = (Dir.path() + QStringLiteral("/base.db3")).toStdString();
        Ws.BaseDatabase.DatabaseName = base;
        Ws.BaseDatabase.CreateDatabase();
        Ws.BaseDatabase.Execute(
            "CREATE TABLE Remedies (RemId INTEGER PRIMARY KEY, RemName VARCHAR(100), RemAbb VARCHAR(30), Poly "
            "VARCHAR(1), SymCount INTEGER DEFAULT 0)");
        for (const char* t :
             {"RemFilters_AntidotedBy", "RemFilters_FollowsWell", "RemFilters_Complementary", "RemFilters_Incompatible"})
            Ws.BaseDatabase.Execute(std::string("CREATE TABLE ") + t + " (RemId INTEGER, TargetRemId INTEGER)");
        // The lists are indexed by remedy id, so gaps get empty entries: ids 2 and 5 give six
        // entries, with 0, 1, 3 and 4 empty.
        int maxId = 0;
        for (const auto& r : remedies) maxId = std::max(maxId, r.Id);
        for (int i = 0; i <= maxId; ++i) {
            Ws.FRemedyAbbrevs << QString();
            Ws.FRemedyNames << QString();
        }
        // The flags have no place for id 0 (remedy 1 is at position 0), while the name ranks do,
        // hence the extra element there.
        Ws.FPolychrestFlags.assign(static_cast<size_t>(maxId), '0');
        Ws.FNameRank.assign(static_cast<size_t>(maxId) + 1, 0);
        std::vector<std::pair<std::string, int>> byName;
        for (const auto& r : remedies) {
            // The texts go into the SQL as they are, so a name or abbreviation must not contain a
            // single quote.
            Ws.BaseDatabase.Execute("INSERT INTO Remedies VALUES (" + std::to_string(r.Id) + ",'" + r.Name + "','" +
                                    r.Abbrev + "','" + (r.Polychrest ? "1" : "0") + "',1)");
            Ws.FRemedyAbbrevs[r.Id] = QString::fromUtf8(r.Abbrev);
            Ws.FRemedyNames[r.Id] = QString::fromUtf8(r.Name);
            if (r.Polychrest) Ws.FPolychrestFlags[static_cast<size_t>(r.Id) - 1] = '1';
            byName.emplace_back(r.Name, r.Id);
        }
        // Ranks count from 0 in byte order of the names, and equal names are ordered by id. With 1
        // "Sulph" and 2 "Acon", FNameRank[2] is 0 and FNameRank[1] is 1.
        std::sort(byName.begin(), byName.end());
        for (size_t i = 0; i < byName.size(); ++i) Ws.FNameRank[static_cast<size_t>(byName[i].second)] = static_cast<int>(i);

        Ws.MainRepDatabase.DatabaseName = (Dir.path() + QStringLiteral("/rep.db3")).toStdString();
        Ws.MainRepDatabase.CreateDatabase();
        for (const char* sql : {"CREATE TABLE Symptoms (SymId INTEGER PRIMARY KEY, SymName VARCHAR(255))",
                                "CREATE TABLE RemSymptoms (SymId INTEGER, RemId INTEGER, RemGrade INTEGER)",
                                "CREATE TABLE SymNotesBridge (SymId INTEGER, SentId INTEGER, NCID INTEGER)",
                                "CREATE TABLE Sentences (SentId INTEGER PRIMARY KEY, SymNote VARCHAR(255))",
                                "CREATE TABLE NoteCond (NCID INTEGER PRIMARY KEY, ENGPhrase VARCHAR(100), "
                                "SVKPhrase VARCHAR(100))",
                                "CREATE TABLE XRefTable (XRefFrom INTEGER, XRefTo INTEGER)"})
            Ws.MainRepDatabase.Execute(sql);
        Ws.MainRepDatabase.Execute(AttachPlainDatabaseSql(Dir.path() + QStringLiteral("/base.db3"), "GalvBaseData"));

        Ws.TreeDatabase.DatabaseName = (Dir.path() + QStringLiteral("/tree.db3")).toStdString();
        Ws.TreeDatabase.CreateDatabase();
        Ws.TreeDatabase.Execute(
            "CREATE TABLE KLEV (LevId INTEGER, ParentId INTEGER, SymPart VARCHAR(255), SymId INTEGER DEFAULT -1)");

        Ws.FRepInfo = std::make_unique<TRepGeneralInfoData>();
        // These names must match the CREATE TABLE statements above; a table or column renamed
        // there has to be renamed here too.
        Ws.FRepInfo->BridgeTable = "RemSymptoms";
        Ws.FRepInfo->TreeTable = "KLEV";
        Ws.FRepInfo->TreePKID = "LevId";
        Ws.FRepInfo->TreeParentId = "ParentId";
        Ws.FRepInfo->TreeTextColId = "SymPart";
        Ws.FRepInfo->Opened = true;
        Ws.FGeneralInfo.NotePhraseColumn = "NoteCond.SVKPhrase";
    }

    // A grade row of the bridge table; the remedy counts follow.
    void Grade(int symId, int remId, int grade) {
        Ws.MainRepDatabase.Execute("INSERT INTO RemSymptoms VALUES (" + std::to_string(symId) + "," +
                                   std::to_string(remId) + "," + std::to_string(grade) + ")");
        // Counts rows, not different remedies: the same remedy graded twice in a rubric raises the
        // count by two.
        SetRemedyCount(symId, RemedyCount(symId) + 1);
    }
    int RemedyCount(int symId) const {
        const std::string& img = Ws.FGeneralInfo.RemedyCountImage;
        // Two bytes per rubric, low byte first, starting at 2 * symId - 1: rubric 1 has bytes 1
        // and 2, rubric 3 has bytes 5 and 6. symId must be at least 1, and a rubric past the end
        // of the image counts as 0.
        const size_t at = 2 * static_cast<size_t>(symId) - 1;
        if (at + 2 > img.size()) return 0;
        return static_cast<unsigned char>(img[at]) | (static_cast<unsigned char>(img[at + 1]) << 8);
    }
    void SetRemedyCount(int symId, int count) {
        std::string& img = Ws.FGeneralInfo.RemedyCountImage;
        const size_t at = 2 * static_cast<size_t>(symId) - 1;
        // Grows the image with zeros, so rubrics skipped on the way read as 0. Two bytes hold
        // counts up to 65535; 300 is stored as 0x2C, 0x01.
        if (img.size() < at + 2) img.resize(at + 2, '\0');
        img[at] = static_cast<char>(count & 0xFF);
        img[at + 1] = static_cast<char>((count >> 8) & 0xFF);
    }
    // A row of the tree table; parent 0 stands for NULL, a null text for a NULL SymPart.
    void Node(int levId, int parentId, const char* text, int symId = -1) {
        Ws.TreeDatabase.Execute("INSERT INTO KLEV VALUES (" + std::to_string(levId) + "," +
                                (parentId ? std::to_string(parentId) : std::string("NULL")) + "," +
                                (text ? "'" + std::string(text) + "'" : std::string("NULL")) + "," +
                                std::to_string(symId) + ")");
    }
    // The table is one of the four RemFilters_ tables made in the constructor; from goes to RemId
    // and to goes to TargetRemId.
    void Relation(const char* table, int from, int to) {
        Ws.BaseDatabase.Execute(std::string("INSERT INTO ") + table + " VALUES (" + std::to_string(from) + "," +
                                std::to_string(to) + ")");
    }
};

// Remedies 1..n named "Remedy NN" with abbreviations "RNN.".
inline std::vector<TBrowseRemedy> NumberedRemedies(int n) {
    // Static, because the returned records point into these strings. The next call may move or
    // overwrite them, so build the fixture from one list before asking for another.
    static std::vector<std::string> names, abbrevs;
    names.resize(static_cast<size_t>(n) + 1);
    abbrevs.resize(static_cast<size_t>(n) + 1);
    std::vector<TBrowseRemedy> out;
    for (int i = 1; i <= n; ++i) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "Remedy %02d", i);
        names[static_cast<size_t>(i)] = buf;
        std::snprintf(buf, sizeof buf, "R%02d.", i);
        abbrevs[static_cast<size_t>(i)] = buf;
        // Each fifth remedy is a polychrest. Name order equals id order only up to 99, as "Remedy
        // 100" sorts before "Remedy 11".
        out.push_back({i, names[static_cast<size_t>(i)].c_str(), abbrevs[static_cast<size_t>(i)].c_str(), i % 5 == 0});
    }
    return out;
}

}  // namespace galv::test
