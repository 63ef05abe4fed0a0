/*
 * Turns rubric texts, read in text order, into a tree of headings stored as rows with parent ids
 * in a new SQLite database. Each text is cut at its commas, and its parts are compared level by
 * level with the branch left open by the text before, so shared headings are written once. When a
 * new node closes a branch, headings in it with a single child are merged into that child. The
 * work happens in a temporary file that takes the place of the old one only after the build is
 * complete; treeDb is closed at the start and reopened at the end, so it stays closed if the build
 * throws.
 */
#include "workspace/repertory/symtree.h"

#include <QFile>
#include <stdexcept>
#include <vector>

#include "storage/base/codepage.h"
#include "storage/db/sqlitedb.h"
#include "workspace/repertory/index_files.h"

namespace galv {

namespace {

using cp1250::trimmed;

// Doubling each apostrophe keeps the text from ending its SQL literal early: "d'eau" is written as
// "d''eau".
std::string quoted(const std::string& cp1250Text) {
    std::string out;
    out.reserve(cp1250Text.size() + 2);
    for (char c : cp1250Text) {
        out.push_back(c);
        if (c == '\'') out.push_back('\'');
    }
    return cp1250::toUtf8(out);
}

bool tableExists(TDISQLite3Database& db, const std::string& name) {
    TDISqlite3UniDirQuery q(&db);
    q.Open("SELECT name FROM sqlite_master WHERE type='table' AND name='" + name + "'");
    return !q.Eof();
}

// The comma-separated parts of a rubric text (commas inside parentheses belong to the part), trimmed,
// empty ones dropped. leaf: the text after the last comma is not empty, so the last part ends the rubric.
void splitLevels(const std::string& text, std::vector<std::string>& parts, bool& leaf) {
    parts.clear();
    // "Head, pain (left, right), morning" gives three parts and a leaf; "Head, " gives one part
    // and no leaf. A stray closing parenthesis takes the depth below zero, where commas still
    // split.
    int depth = 0;
    size_t start = 0;
    std::string last;
    for (size_t i = 0; i <= text.size(); ++i) {
        // A pretended comma just past the end closes the last part, even when a parenthesis was
        // left open.
        const char c = i < text.size() ? text[i] : ',';
        if (c == '(') ++depth;
        else if (c == ')') --depth;
        else if (c == ',' && (depth <= 0 || i == text.size())) {
            last = trimmed(std::string_view(text).substr(start, i - start));
            if (!last.empty()) parts.push_back(last);
            start = i + 1;
        }
    }
    leaf = !last.empty();
}

}  // namespace

void BuildSymptomTree(TDISQLite3Database& treeDb, const QString& treeFileName, const std::string& password,
                      TDISqlite3UniDirQuery& readQuery, const TRubricSource& source) {
    // A user structure keeps its tree in its own table, edited by the structure editor.
    if (source.SymptomTable.empty()) throw std::runtime_error("The repertory has no rubric table to build a tree from");
    if (treeDb.Connected()) treeDb.Close();

    TIndexFileSet files;
    const QString tmpName = files.Add(treeFileName);
    // Remains of an interrupted build are removed, the journal too, since SQLite could otherwise
    // roll an old journal back into the new database.
    QFile::remove(tmpName);
    QFile::remove(tmpName + QStringLiteral("-journal"));
    {
        // The block ends the life of this connection before the file is renamed.
        TDISQLite3Database db(QFile::encodeName(tmpName).toStdString());
        db.Password = password;
        db.CreateDatabase();
        db.Execute(
            "CREATE TABLE KLEV (LevId INTEGER, ParentId INTEGER, SymPart VARCHAR(255), SymId INTEGER DEFAULT -1, "
            "EditInfo BYTE DEFAULT 0, PRIMARY KEY (LevId))");
        db.Execute("CREATE INDEX KLEV_INDEX ON KLEV (SymPart)");
        // The tree page reads a heading's children by parent and finds a rubric's row by its id.
        db.Execute("CREATE INDEX KLEV_PARENT ON KLEV (ParentId)");
        db.Execute("CREATE INDEX KLEV_SYMID ON KLEV (SymId)");
        for (int n = 1; n <= 50; ++n) {
            const std::string name = "KLEV" + std::to_string(n);
            if (!tableExists(db, name)) break;
            db.Execute("DROP TABLE " + name);
        }
        // One transaction for all rows spares a disk commit for each insert.
        db.Execute("BEGIN");
        try {
            if (readQuery.Active()) readQuery.Close();
            // Ordering by text brings rubrics with the same headings together. Only the last open
            // branch is remembered, so a heading that came back later would get a second node.
            readQuery.Open("SELECT " + source.IdColumn + "," + source.TextColumn + " " + "FROM" + " " +
                           source.SymptomTable + " " + source.PhraseFilter + " " + "ORDER BY" + " " +
                           source.TextColumn);
            // These four vectors have one slot per level and grow together: the text of the open
            // heading (empty when closed), its id for use as a parent, the last node written
            // there, and that node's children so far.
            std::vector<std::string> pathText;
            std::vector<int64_t> openId, lastId, childCount;
            int64_t counter = 0;
            std::vector<std::string> parts;
            std::string text;
            while (!readQuery.Eof()) {
                const int64_t symId = readQuery.AsInt64(0);
                text = readQuery.AsString(1);
                ExpandRubricMarkers(text);
                bool hasLeaf = false;
                splitLevels(text, parts, hasLeaf);
                for (size_t level = 0; level < parts.size(); ++level) {
                    const std::string& part = parts[level];
                    const bool isLeaf = hasLeaf && level + 1 == parts.size();
                    // The copied id is only a filler: the new slot's text is empty and part is
                    // not, so the node is written and openId set in this same pass.
                    while (pathText.size() < level + 1) {
                        openId.push_back(openId.empty() ? 0 : openId.back());
                        pathText.emplace_back();
                        lastId.push_back(0);
                        childCount.push_back(0);
                    }
                    // A heading already open is reused, but a leaf gets its own node even when the
                    // text is equal, because it carries its own SymId.
                    if (pathText[level] == part && !isLeaf) continue;
                    // Deeper levels must be forgotten: after "Head, pain, left", the "pain" of
                    // "Back, pain, left" would otherwise be taken as open and hang under "Head".
                    for (size_t l = level + 1; l < pathText.size(); ++l) pathText[l].clear();
                    pathText[level] = part;
                    ++counter;
                    const std::string parent = level == 0 ? "NULL" : std::to_string(openId[level - 1]);
                    openId[level] = counter;
                    db.Execute("INSERT INTO KLEV VALUES (" + std::to_string(counter) + "," + parent + ",'" +
                               quoted(part) + "'," + (isLeaf ? std::to_string(symId) : "-1") + ",0)");
                    // The branch closed by this node: a node with exactly one child merges into it.
                    for (size_t b = level; b + 1 < childCount.size(); ++b) {
                        // Going from the top down carries the text along. When "Back" closes
                        // "Head, pain, morning", "Head" merges into "pain", then "Head, pain" into
                        // "morning", leaving one row "Head, pain, morning" with no parent.
                        if (childCount[b] != 1) continue;
                        const std::string from = std::to_string(lastId[b]);
                        // The child's row is the one kept, so its own children's ParentId stays
                        // right. The heading is read here and may be deleted only afterwards.
                        db.Execute("UPDATE KLEV SET SymPart=(SELECT SymPart FROM KLEV WHERE LevId=" + from +
                                   ")||', '||SymPart," + "ParentId=(SELECT ParentId FROM " + "KLEV" +
                                   " WHERE LevId=" + from + ") " + "WHERE LevId=" + std::to_string(lastId[b + 1]));
                        db.Execute("DELETE FROM KLEV WHERE LevId=" + from);
                        childCount[b] = 0;
                    }
                    lastId[level] = counter;
                    childCount[level] = 0;
                    if (level > 0) ++childCount[level - 1];
                    // A leaf does not stay open as a heading: after the rubric "Head, pain", the
                    // text "Head, pain, morning" gets a separate "pain" node with SymId -1.
                    if (isLeaf) pathText[level].clear();
                }
                readQuery.Next();
            }
            readQuery.Close();
            db.Execute("COMMIT");
        } catch (...) {
            if (readQuery.Active()) readQuery.Close();
            // An error in the rollback is dropped so that the caller sees the one that stopped the
            // build.
            try {
                db.Execute("ROLLBACK");
            } catch (...) {
            }
            throw;
        }
        // SQLite refuses VACUUM inside a transaction, so it follows the commit; it gives back the
        // space of the merged rows.
        db.Execute("VACUUM");
        db.Close();
    }
    files.Commit();
    treeDb.DatabaseName = QFile::encodeName(treeFileName).toStdString();
    treeDb.Password = password;
    treeDb.Open();
}

}  // namespace galv
