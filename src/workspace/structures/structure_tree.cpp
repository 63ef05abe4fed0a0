/*
 * Loads a structure described by a catalogue row into a tree, edits the tree in memory and writes
 * it back to SQLite. OpenDimension reads the properties and loads the bridge tree, whose texts
 * label assigned items, before the tree itself; a node's items are read only when needed, and a
 * placeholder child stands for them until then. Edits set New, Changed and Hidden marks on nodes
 * and Modified on the properties, and SaveTree turns the marks into statements. Loading and saving
 * share one set of statement builders, which EditorStatements also uses to list them with sample
 * values.
 */
#include "workspace/structures/structure_tree.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <sqlite3.h>

#include <algorithm>
#include <exception>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>

#include "ground/messages/messages.h"
#include "storage/base/codepage.h"
#include "storage/crypto/stringcipher.h"
#include "workspace/repertory/index_aux.h"
#include "workspace/repertory/index_files.h"
#include "workspace/repertory/index_words.h"
#include "workspace/repertory/repdb_databases.h"
#include "workspace/repertory/repertory_open.h"
#include "workspace/search/collation.h"
#include "workspace/search/wildcard.h"
#include "workspace/structures/catalogue.h"
#include "workspace/types/repinfo.h"

namespace galv {

namespace {

std::string utf8(const QString& s) { return s.toUtf8().toStdString(); }
std::string num(int64_t v) { return std::to_string(v); }

// SQL text literal with the quotes doubled.
std::string quoted(const QString& s) {
    QString q = s;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return "'" + utf8(q) + "'";
}

[[noreturn]] void fail(const QString& text) { throw EStructureError(utf8(text)); }

// What the engine's failure while reading db means to the user: the structure's names refused, or its
// file damaged, locked or unreadable.
[[noreturn]] void failRead(const TTreeProperties& p, const TDISQLite3Database& db, const ESQLite3& e) {
    const QString file = QDir::toNativeSeparators(QString::fromStdString(db.DatabaseName));
    switch (e.ErrorCode()) {
        case SQLITE_ERROR: fail(MsgFmt(MsgId::StructureStatementsRefused, {p.DimName}));
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB: fail(MsgFmt(MsgId::StructureDatabaseOpenFailed, {file}));
        case SQLITE_BUSY:
        case SQLITE_LOCKED: fail(MsgFmt(MsgId::StructureDatabaseLocked, {file}));
        default: fail(MsgFmt(MsgId::StructureDatabaseUnreadable, {file}));
    }
}

// A value that goes unquoted into SQL: a whole number, checked as it is read.
int32_t integerValue(const TTreeProperties& p, TDISqlite3UniDirQuery& q, int col, const QString& column,
                     int32_t ifNull, bool positive) {
    // NULL gives ifNull without complaint, even where positive is set. Other values are parsed
    // from their text to 64 bits first, so that 3000000000 or "12a" is refused instead of being
    // cut down to a wrong number.
    if (q.IsNull(col)) return ifNull;
    const QString text = q.AsQString(col).trimmed();
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    if (!ok || v > INT32_MAX || v < (positive ? 1 : INT32_MIN))
        fail(MsgFmt(MsgId::StructureValueNotInteger, {p.DimName, column, text}));
    return static_cast<int32_t>(v);
}

// ---- the statements, built here for loading and saving and for trying a structure's names ----

std::string tableOf(const TTreeProperties& p) { return utf8(p.TableName); }
std::string idOf(const TTreeProperties& p) { return utf8(p.IdColumn); }

// loadRows reads the three results by position: highest id, highest bridge reference (a constant 0
// without a bridge) and number of rows. MAX over an empty table is NULL, which is why the count is
// needed as well.
std::string sqlMaxIds(const TTreeProperties& p) {
    return "SELECT MAX(" + idOf(p) + ")," + (p.HasBridge ? "MAX(" + utf8(p.BridgeColumn) + ")," : "0 AS MaxBridgeId,") +
           "COUNT(*) FROM " + tableOf(p);
}
std::string sqlMaxBridge(const TTreeProperties& p) {
    return "SELECT MAX(" + utf8(p.BridgeColumn) + ") FROM " + utf8(p.BridgeTable);
}
std::string sqlTableInfo(const TTreeProperties& p) { return "PRAGMA table_info(" + tableOf(p) + ")"; }

// Where the optional columns of the load query stand (-1: not read).
struct TRowColumns {
    int Custom = -1, EditInfo = -1, Bridge = -1;
};
// The first three columns are fixed and the optional ones follow from index 3: with a user column
// and a bridge but no edit mark, Custom is 3, Bridge is 4 and EditInfo stays -1. Without a parent
// column a literal 0 takes its place, which puts the rows at top level. Rows come by id when the
// hierarchy is to be resolved, as PlaceRows then accepts them in any order; otherwise the order
// column has to bring parents before their children.
std::string sqlRows(const TTreeProperties& p, TRowColumns* at = nullptr) {
    std::string sql = "SELECT " + idOf(p) + "," + (p.ParentColumn.isEmpty() ? "0" : utf8(p.ParentColumn)) + "," +
                      utf8(p.TextColumn);
    TRowColumns cols;
    int col = 3;
    if (p.HasCustom) { sql += "," + utf8(p.CustomColumn); cols.Custom = col++; }
    if (p.HasEditInfo) { sql += "," + utf8(p.EditInfoColumn); cols.EditInfo = col++; }
    if (p.HasBridge || p.IsBridge) { sql += "," + utf8(p.BridgeColumn); cols.Bridge = col++; }
    if (at) *at = cols;
    return sql + " FROM " + tableOf(p) + " ORDER BY " +
           utf8(!p.ParentColumn.isEmpty() && p.ResolveHierarchy ? p.IdColumn : p.OrderColumn);
}
std::string sqlAssigned(const TTreeProperties& p, int32_t bridgeRef) {
    return "SELECT " + utf8(p.BridgedColumn) + (p.IsRepertory() ? ", RemGrade" : "") + " FROM " + utf8(p.BridgeTable) +
           " WHERE " + utf8(p.BridgeColumn) + "=" + num(bridgeRef);
}
// The column name is fixed here, unlike in the other statements, because this one is used for
// repertories alone.
std::string sqlResetBridge(const TTreeProperties& p, int32_t id) {
    return "UPDATE " + tableOf(p) + " SET SymId=-1 WHERE " + idOf(p) + "=" + num(id);
}
// parent and custom are SQL values (NULL, a number, a quoted text); EditInfo is 128 for a new row.
std::string sqlInsertNode(const TTreeProperties& p, int32_t id, const std::string& parent, int order,
                          const std::string& custom, const QString& text) {
    // An optional column goes into both lists in the same step, which keeps names and values
    // aligned. For an auto-sorted structure the order column is left out and order is ignored.
    std::string cols = idOf(p), values = num(id);
    if (!p.ParentColumn.isEmpty()) { cols += "," + utf8(p.ParentColumn); values += "," + parent; }
    if (!p.AutoSorted) { cols += "," + utf8(p.OrderColumn); values += "," + num(order); }
    if (p.HasCustom) { cols += "," + utf8(p.CustomColumn); values += "," + custom; }
    if (p.HasEditInfo) { cols += "," + utf8(p.EditInfoColumn); values += ",128"; }
    cols += "," + utf8(p.TextColumn);
    values += "," + quoted(text);
    return "INSERT INTO " + tableOf(p) + " (" + cols + ") VALUES (" + values + ")";
}
// custom: null leaves the user column as the row holds it.
std::string sqlUpdateNode(const TTreeProperties& p, int32_t id, const std::string& parent, int order,
                          const std::string* custom, int editInfo, const QString& text) {
    // Each optional assignment ends in a comma, and the text column, which is present in any case,
    // closes the list. Putting something optional last would leave a stray comma.
    std::string set;
    if (!p.ParentColumn.isEmpty()) set += utf8(p.ParentColumn) + "=" + parent + ",";
    if (!p.AutoSorted) set += utf8(p.OrderColumn) + "=" + num(order) + ",";
    if (p.HasCustom && custom) set += utf8(p.CustomColumn) + "=" + *custom + ",";
    if (p.HasEditInfo) set += utf8(p.EditInfoColumn) + "=" + num(editInfo) + ",";
    set += utf8(p.TextColumn) + "=" + quoted(text);
    return "UPDATE " + tableOf(p) + " SET " + set + " WHERE " + idOf(p) + "=" + num(id);
}
std::string sqlOrder(const TTreeProperties& p, int order, int32_t id) {
    return "UPDATE " + tableOf(p) + " SET " + utf8(p.OrderColumn) + "=" + num(order) + " WHERE " + idOf(p) + "=" + num(id);
}
std::string sqlSetBridge(const TTreeProperties& p, int32_t bridgeRef, int32_t id) {
    return "UPDATE " + tableOf(p) + " SET " + utf8(p.BridgeColumn) + "=" + num(bridgeRef) + " WHERE " + idOf(p) + "=" +
           num(id);
}
// Outside repertories grade is ignored and no RemGrade column is named.
std::string sqlInsertAssigned(const TTreeProperties& p, int32_t bridgeRef, int32_t item, int grade) {
    return "INSERT INTO " + utf8(p.BridgeTable) + " (" + utf8(p.BridgeColumn) + "," + utf8(p.BridgedColumn) +
           (p.IsRepertory() ? ",RemGrade" : "") + ") VALUES (" + num(bridgeRef) + "," + num(item) +
           (p.IsRepertory() ? "," + num(grade) : std::string()) + ")";
}
// RemGrade is named outright, so this fits repertories only; SaveTree throws before it would use
// the statement for another structure.
std::string sqlUpdateAssigned(const TTreeProperties& p, int32_t bridgeRef, int32_t item, int grade) {
    return "UPDATE " + utf8(p.BridgeTable) + " SET RemGrade=" + num(grade) + " WHERE " + utf8(p.BridgeColumn) + "=" +
           num(bridgeRef) + " AND " + utf8(p.BridgedColumn) + "=" + num(item);
}
// Every item of a node, or one item (by id, or the one without an id).
enum class TItems { All, One, WithoutId };
// item counts for One alone; All and WithoutId ignore it, which lets EditorStatements pass the
// same arguments for the three.
std::string sqlDeleteAssigned(const TTreeProperties& p, int32_t bridgeRef, TItems which, int32_t item = 0) {
    std::string sql = "DELETE FROM " + utf8(p.BridgeTable) + " WHERE " + utf8(p.BridgeColumn) + "=" + num(bridgeRef);
    if (which == TItems::One) sql += " AND " + utf8(p.BridgedColumn) + "=" + num(item);
    if (which == TItems::WithoutId) sql += " AND " + utf8(p.BridgedColumn) + " IS NULL";
    return sql;
}
std::string sqlDeleteNode(const TTreeProperties& p, int32_t id) {
    return "DELETE FROM " + tableOf(p) + " WHERE " + idOf(p) + "=" + num(id);
}

// Made on first use and then shared, since a sort compares many pairs of texts.
const TRubricCollation& collation() {
    static const TRubricCollation c;
    return c;
}

// Equal texts are ordered by their number of children, larger first. Nodes equal in both keep
// their earlier order through the stable sort in SortChildren.
bool nodeLess(const std::unique_ptr<TStrucNode>& a, const std::unique_ptr<TStrucNode>& b) {
    const int c = collation().Compare(a->Data.Text, b->Data.Text);
    if (c != 0) return c < 0;
    return a->Children.size() > b->Children.size();
}

// BridgeIndex holds raw pointers to the nodes, so it has to be emptied together with them.
void clearTree(TStructureTree& t) {
    t.Root.Children.clear();
    t.BridgeIndex.clear();
}

// Deep copy with Parent links of its own. SaveTree keeps one of the whole tree while it writes, to
// put back after a rollback.
std::unique_ptr<TStrucNode> cloneNode(const TStrucNode& n, TStrucNode* parent) {
    auto c = std::make_unique<TStrucNode>();
    c->Data = n.Data;
    c->Hidden = n.Hidden;
    c->Parent = parent;
    for (const auto& ch : n.Children) c->Children.push_back(cloneNode(*ch, c.get()));
    return c;
}

// A node counts as lying within itself, so MoveNodes refuses a drop onto one of the moved nodes
// with the same test.
bool isInSubtree(const TStrucNode* node, const TStrucNode* top) {
    for (const TStrucNode* n = node; n; n = n->Parent)
        if (n == top) return true;
    return false;
}

// The id is taken at once, one above the highest known: with MaxId 41 the node gets 42. The row is
// written only by SaveTree, but children added before that can already refer to the id.
TStrucNode* newNode(TStructureTree& t, TStrucNode* parent) {
    TStrucTreeNodeRec r;
    r.Id = ++t.P.MaxId;
    r.Text = Msg(MsgId::NewNodeText);
    r.New = true;
    t.P.Modified = true;
    return parent->AddChild(r);
}

// Settles the target of assigned items dropped on a left-tree node; nullptr when refused. Only when
// applied are the items behind a placeholder loaded: they are all assigned items, and none of them can
// be the one dragged, so the drop is taken either way.
TStrucNode* assignTarget(TStructureTree& t, TStrucNode* n, const TStrucNode* draggedParent, bool apply) {
    // A drop on an item means a drop into the node that holds it, and is refused when the dragged
    // items already belong there.
    if (n->Data.Assigned) return draggedParent == n->Parent ? nullptr : n->Parent;
    if (n->ItemsUnread) return nullptr;
    if (!n->FirstVisibleChild()) return n;
    if (n->Children.front()->IsPlaceholder()) {
        if (!apply) return n;
        LoadAssignedChildren(t, n);
    }
    // Looked up again because loading may have replaced the placeholder with items or with nothing
    // at all. An ordinary node as first visible child refuses the drop: a node takes either
    // sub-nodes or items, as AddChildNode also demands from its side.
    const TStrucNode* first = n->FirstVisibleChild();
    if (!first) return n;
    if (!first->Data.Assigned) return nullptr;
    return draggedParent == n ? nullptr : n;
}

// Sorts the target's children and drops the second of two visible items with the same id, keeping
// the one already stored.
void sortAndDedupe(TStrucNode* target) {
    SortChildren(target, false);
    TStrucNode* previous = nullptr;
    for (size_t i = 0; i < target->Children.size();) {
        TStrucNode* c = target->Children[i].get();
        // Hidden items, ordinary nodes and items without an id are stepped over and leave previous
        // as it was, so a deleted item between two visible doubles does not keep them from being
        // compared.
        if (c->Hidden || !c->Data.Assigned || c->Data.NullId) {
            ++i;
            continue;
        }
        if (previous && previous->Data.Id == c->Data.Id) {
            if (c->Data.New) {
                target->Children.erase(target->Children.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            // Here the later of the two is the stored one, so the earlier goes. The erasure moves
            // the rest down by one, and i must not be raised: with previous at 3 and c at 4, c
            // slides to 3 and i = 4 is already the next child.
            auto it = std::find_if(target->Children.begin(), target->Children.end(),
                                   [&](const auto& p) { return p.get() == previous; });
            target->Children.erase(it);
            previous = c;
            continue;
        }
        previous = c;
        ++i;
    }
}

// After a drop of assigned items: sorted, the doubles gone, and the new items that stayed selected,
// the first of them focused (the target is shown expanded with it).
TEditResult assigned(TStructureTree& t, TStrucNode* into, const std::set<const TStrucNode*>& added) {
    sortAndDedupe(into);
    t.P.Modified = true;
    TEditResult r{true, {}, into, {}};
    // added may hold pointers to nodes that sortAndDedupe has just destroyed. It serves for
    // comparing addresses only, and its entries must not be dereferenced.
    for (const auto& c : into->Children)
        if (added.count(c.get())) r.Selected.push_back(c.get());
    if (!r.Selected.empty()) r.Node = r.Selected.front();
    return r;
}

}  // namespace

// Binary search, which relies on loadRows having sorted BridgeIndex by BridgeRef. The index is
// filled for a bridge tree only, so on another tree the answer is nullptr. When several nodes
// share a reference, the first of them in the index is returned.
TStrucNode* TStructureTree::BridgeItem(int32_t bridgeRef) const {
    auto it = std::lower_bound(BridgeIndex.begin(), BridgeIndex.end(), bridgeRef,
                               [](const TStrucNode* n, int32_t v) { return n->Data.BridgeRef < v; });
    return it != BridgeIndex.end() && (*it)->Data.BridgeRef == bridgeRef ? *it : nullptr;
}

// Climbs to the top and prepends each text, leaving out the root, which has no parent. A node
// "Dry" under "Cough" gives "Cough, Dry"; a null node gives an empty text.
QString TStructureTree::NodePath(const TStrucNode* node) {
    QStringList parts;
    for (const TStrucNode* n = node; n && n->Parent; n = n->Parent) parts.prepend(n->Data.Text.trimmed());
    return parts.join(QStringLiteral(", "));
}

// Fills p from one catalogue row. The values are fetched by position, so the SELECT list and the
// indexes below have to change together. With asBridge the row's own bridge is ignored, which
// keeps OpenDimension from following bridges further than one step. Throws when the row is missing
// or one of its names cannot be used.
void ReadDimensionProperties(TTreeProperties& p, TDISQLite3Database& editors, int dimId, bool asBridge) {
    TDISqlite3UniDirQuery q(&editors);
    q.Open("SELECT DimName, DimType,DimEditable,DatabasePath,DimTable,DimPKID,DimParentId,DimOrderId,DimTextCol,"
           "DimTextDescCol,DimLevelCount,DimEditInfoCol,DimCustDataCol1,DimCustDataDescCol1,DimCustDataCol2,"
           "DimCustDataDescCol2,DimCustDataCol3,DimCustDataDescCol3,DimCustDataCol4,DimCustDataDescCol4,"
           "DimCustDataCol5,DimCustDataDescCol5,RepId, ResolveHierarchyProblems, DataPwd, DimBridgeTable, "
           "DimBridgeColName, DimBridgeId FROM Dimensions WHERE DimId=" +
           num(dimId));
    if (q.Eof()) fail(MsgFmt(MsgId::StructureNotInCatalogue, {QString::number(dimId)}));
    p.DimId = dimId;
    p.DimName = q.AsQString(0);
    p.Editable = q.AsQString(2).trimmed() == QLatin1String("1");
    p.DatabasePath = q.AsQString(3);
    p.TableName = q.AsQString(4).trimmed();
    p.IdColumn = q.AsQString(5).trimmed();
    p.ParentColumn = q.AsQString(6).trimmed();
    p.OrderColumn = q.AsQString(7).trimmed();
    p.TextColumn = q.AsQString(8).trimmed();
    p.TextCaption = q.AsQString(9);
    p.EditInfoColumn = q.AsQString(11).trimmed();
    QString custom = q.AsQString(12).trimmed();
    // The mark is part of the stored column name: "Note (R)" becomes the column "Note" plus a
    // required value. It has to come off before the name check at the end, as the parentheses do
    // not belong to an identifier.
    const bool requiredMark = custom.endsWith(QLatin1String("(R)"));
    if (requiredMark) custom = custom.left(custom.size() - 3).trimmed();
    p.CustomColumn = custom;
    p.CustomCaption = q.AsQString(13);
    p.RepId = q.IsNull(22) ? 0 : q.AsQString(22).toInt();
    p.ResolveHierarchy = q.AsQString(23).trimmed() == QLatin1String("1");
    p.DataPwd = q.AsQString(24);
    p.BridgeTable = q.AsQString(25).trimmed();
    p.BridgeColumn = q.AsQString(26).trimmed();
    bool ok = false;
    const int bridgeDim = q.AsQString(27).trimmed().toInt(&ok);
    // -1 stands for no bridge. A text that is no number is treated like NULL, while 0 still counts
    // as a catalogue id.
    p.BridgeDimId = asBridge || q.IsNull(27) || !ok ? -1 : bridgeDim;
    q.Close();
    p.Modified = false;
    p.IsBridge = asBridge;
    if (p.IsRepertory()) {
        // In a repertory the caption and the required mark concern the grade of the assigned
        // remedies, not a value of the rubrics; CheckRequiredCustom makes that distinction.
        p.TextCaption = Msg(MsgId::RepertoryCaptionText);
        p.CustomCaption = Msg(MsgId::RepertoryCaptionGrade);
        p.CustomRequired = true;
    }
    if (!asBridge) {
        p.HasCustom = !p.CustomColumn.isEmpty();
        p.CustomRequired = p.CustomRequired || requiredMark;
        p.HasEditInfo = !p.EditInfoColumn.isEmpty();
    }
    p.BridgedColumn.clear();
    // The bridge table links two structures. BridgeColumn is this structure's side of it; the name
    // of the other side stands in the other structure's catalogue row and is fetched from there.
    if (p.BridgeDimId >= 0) {
        q.Open("SELECT DimBridgeColName FROM Dimensions WHERE DimId=" + num(p.BridgeDimId));
        if (!q.Eof()) p.BridgedColumn = q.AsQString(0).trimmed();
    }
    p.SettleFlags();
    // Every name goes unquoted into SQL, and must read there as the name it is.
    auto usable = [](const QString& name) { return IsPlainSqlIdentifier(name) && !IsSqlClockName(name); };
    for (const QString* required : {&p.TableName, &p.IdColumn, &p.OrderColumn, &p.TextColumn})
        if (!usable(*required)) fail(MsgFmt(MsgId::StructureColumnInvalid, {p.DimName, *required}));
    // An empty optional name means that the structure has no such column, so only names that are
    // filled in are checked.
    for (const QString* optional : {&p.ParentColumn, &p.CustomColumn, &p.EditInfoColumn, &p.BridgeTable,
                                    &p.BridgeColumn, &p.BridgedColumn})
        if (!optional->isEmpty() && !usable(*optional)) fail(MsgFmt(MsgId::StructureColumnInvalid, {p.DimName, *optional}));
}

// Opens p.Database on the structure's file and attaches base.db3 to it as GalvBaseData. A
// connection left from an earlier call is closed first, so loading again with the same properties
// works. Problems are reported by exception, with the file named in the message.
void OpenDimensionDatabase(TTreeProperties& p, const QString& appFolder) {
    if (!p.Database) p.Database = std::make_unique<TDISQLite3Database>();
    p.Database->Close();
    const QString file = ResolveRepertoryPath(appFolder, p.DatabasePath);
    if (p.RepId > 0 && p.RepId < kFirstStructureRepId) {
        // A built-in repertory: the tree database, its bridge table in the main database beside it.
        const int at = file.indexOf(QLatin1String("_tree.db3"));
        if (at < 0) fail(MsgFmt(MsgId::StructureTreeFileName, {file}));
        if (!p.BridgeDatabase) p.BridgeDatabase = std::make_unique<TDISQLite3Database>();
        // What stands before "_tree.db3" names the main database: "x_tree.db3" leads to "x.db3". A
        // tree file named otherwise has already been refused, because its partner could not be
        // derived.
        OpenEncryptedDatabase(*p.BridgeDatabase, file.left(at) + QStringLiteral(".db3"), GetRepertoryPassword(p.RepId));
    }
    // The catalogue holds the password encrypted, and it is decrypted from its cp1250 bytes. An
    // empty entry means a database without a password and is not passed to the decryption.
    const std::string password =
        p.DataPwd.isEmpty() ? std::string() : DecryptString(cp1250::fromUnicode(p.DataPwd), kStructurePasswordKey);
    if (!QFileInfo(file).isFile()) fail(MsgFmt(MsgId::DatabaseDoesNotExist, {file}));
    TDISQLite3Database& db = *p.Database;
    db.DatabaseName = utf8(file);
    db.Password = password;
    try {
        db.Open();
        // The handle opens lazily: the schema's first read is what fails under a wrong key, on a file
        // that is no database, or on one another program holds locked.
        TDISqlite3UniDirQuery probe(&db);
        probe.Open("SELECT COUNT(*) FROM sqlite_master");
    } catch (const std::exception& e) {
        // The probe went out of scope with the try block, so no query is still open on the handle
        // when it closes.
        db.Close();
        const auto* engine = dynamic_cast<const ESQLite3*>(&e);
        // A lock held by another program gets a message of its own, since the file itself may be
        // in order. An exception that does not come from the engine counts as a failed opening.
        const bool locked = engine && (engine->ErrorCode() == SQLITE_BUSY || engine->ErrorCode() == SQLITE_LOCKED);
        fail(MsgFmt(locked ? MsgId::StructureDatabaseLocked : MsgId::StructureDatabaseOpenFailed,
                    {QDir::toNativeSeparators(file)}));
    }
    // ATTACH would create an empty base.db3 where none exists.
    const QString base = appFolder + QStringLiteral("/base.db3");
    if (!QFileInfo(base).isFile()) {
        p.Database->Close();
        fail(MsgFmt(MsgId::WorkspaceDatabaseMissing, {base}));
    }
    // An attachment belongs to its connection, so it has to be made again after each opening.
    p.Database->Execute(AttachPlainDatabaseSql(base, "GalvBaseData"));
}

void SortChildren(TStrucNode* node, bool recursive) {
    // Only the owning pointers change places; the nodes stay where they are in memory, and raw
    // pointers to them, Parent included, remain valid.
    std::stable_sort(node->Children.begin(), node->Children.end(), nodeLess);
    if (recursive)
        for (auto& c : node->Children) SortChildren(c.get(), true);
}

namespace {

// The user column's declaration: NOT NULL and its default, as the table was created.
void readCustomColumn(TTreeProperties& p) {
    p.CustomNotNull = false;
    p.CustomDefault.clear();
    if (!p.HasCustom) return;
    p.Database->Execute(sqlTableInfo(p), [&](const std::vector<std::string>& row) {
        if (row.size() < 5 || QString::fromUtf8(row[1].c_str()).compare(p.CustomColumn, Qt::CaseInsensitive) != 0) return;
        p.CustomNotNull = row[3] == "1";
        // The engine parsed it as a constant expression when the table was made.
        if (QString::fromUtf8(row[4].c_str()).trimmed().compare(QLatin1String("NULL"), Qt::CaseInsensitive) != 0)
            p.CustomDefault = row[4];
    });
}

// reading: the database of the statement that runs, for naming it when it fails.
void loadRows(TStructureTree& t, std::optional<int> remediesDimId, TDISQLite3Database*& reading);

}  // namespace

void LoadTree(TStructureTree& t, const QString& appFolder, std::optional<int> remediesDimId) {
    // Raised before the first step that can throw and lowered after the last one, so a load that
    // breaks off leaves its mark on the tree.
    t.LoadIncomplete = true;
    t.ItemsUnread = false;
    OpenDimensionDatabase(t.P, appFolder);
    TDISQLite3Database* reading = t.P.Database.get();
    try {
        readCustomColumn(t.P);
        loadRows(t, remediesDimId, reading);
    } catch (const ESQLite3& e) {
        failRead(t.P, *reading, e);
    }
    t.LoadIncomplete = false;
}

namespace {

void loadRows(TStructureTree& t, std::optional<int> remediesDimId, TDISQLite3Database*& reading) {
    TTreeProperties& p = t.P;
    TDISqlite3UniDirQuery q(p.Database.get());
    q.Open(sqlMaxIds(p));
    p.RowCount = static_cast<int>(q.AsInt64(2));
    // A NULL maximum means either no rows or rows whose ids are all NULL. The count tells the two
    // apart: the second case is refused, the first goes on as an empty structure.
    if (q.IsNull(0) && p.RowCount > 0) fail(MsgFmt(MsgId::StructureNullId, {p.DimName, p.IdColumn}));
    if (q.IsNull(0)) {
        // An empty table: nothing of an earlier loading may stay, its saves would hit no row.
        clearTree(t);
        p.MaxId = 0;
        p.MaxBridgeId = 0;
        return;
    }
    p.MaxId = integerValue(p, q, 0, p.IdColumn, 0, false);
    // New remedies are numbered from 10000 on: when the highest stored id is 1500, MaxId becomes
    // 9999 and newNode hands out 10000 first.
    if (remediesDimId && p.DimId == *remediesDimId && p.MaxId < 10000) p.MaxId = 9999;
    p.MaxBridgeId = integerValue(p, q, 1, p.BridgeColumn, 0, false);
    q.Close();
    // The bridge table may hold references that no row of the tree names. The higher maximum of
    // the two counts, as a new reference would otherwise take over such items: with 40 in the tree
    // and 45 in the bridge table, the next one is 46.
    if (p.HasBridge && !p.BridgeColumnIsId) {
        reading = &p.BridgeDb();
        TDISqlite3UniDirQuery b(reading);
        b.Open(sqlMaxBridge(p));
        p.MaxBridgeId = std::max(p.MaxBridgeId, integerValue(p, b, 0, p.BridgeColumn, 0, false));
        reading = p.Database.get();
    }

    TRowColumns at;
    const std::string sql = sqlRows(p, &at);
    const int customCol = at.Custom, editCol = at.EditInfo, bridgeCol = at.Bridge;

    // The earlier nodes go only now, after the maxima were read. A failure from here on leaves an
    // empty or partly filled tree, which LoadIncomplete marks.
    clearTree(t);
    std::vector<TLoadRow> rows;
    q.Open(sql);
    for (; !q.Eof(); q.Next()) {
        TLoadRow r;
        // A row without an id would be read as 0 and no save could ever reach it again.
        if (q.IsNull(0)) fail(MsgFmt(MsgId::StructureNullId, {p.DimName, p.IdColumn}));
        // Ids have to be 1 or higher because 0 in the parent column means top level. A NULL parent
        // is read as 0 as well.
        r.Rec.Id = integerValue(p, q, 0, p.IdColumn, 0, true);
        r.Parent = integerValue(p, q, 1, p.ParentColumn, 0, false);
        r.Rec.Text = q.AsQString(2);
        if (customCol >= 0) r.Rec.CustomData = q.AsQString(customCol);
        if (editCol >= 0) r.Rec.EditInfo = integerValue(p, q, editCol, p.EditInfoColumn, 0, false);
        // -1 stands for a node without assigned items, whether the column holds NULL or a stored
        // -1.
        if (bridgeCol >= 0) r.Rec.BridgeRef = integerValue(p, q, bridgeCol, p.BridgeColumn, -1, false);
        rows.push_back(std::move(r));
    }
    q.Close();
    const bool resolve = !p.ParentColumn.isEmpty() && p.ResolveHierarchy;
    PlaceRows(t.Root, rows, resolve, p.DimName);
    // Rows to be resolved came by id, so the siblings still need their order by text. Without both
    // flags they stay in the order in which they were placed.
    if (resolve && p.AutoSorted) SortChildren(&t.Root, true);
    if (p.IsBridge) {
        // Filled after placing and sorting are done. The pointers hold as long as no node of this
        // bridge tree is removed.
        t.ForEach([&](TStrucNode* n) { t.BridgeIndex.push_back(n); });
        std::stable_sort(t.BridgeIndex.begin(), t.BridgeIndex.end(),
                         [](const TStrucNode* a, const TStrucNode* b) { return a->Data.BridgeRef < b->Data.BridgeRef; });
    }
    if (p.HasBridge) {
        // Leaves are gathered first and get their placeholder afterwards, so that ForEach does not
        // walk lists that grow under it. The default record added here is the placeholder that
        // LoadAssignedChildren later replaces.
        std::vector<TStrucNode*> leaves;
        t.ForEach([&](TStrucNode* n) {
            if (n->Children.empty() && n->Data.BridgeRef != -1) leaves.push_back(n);
        });
        for (TStrucNode* n : leaves) n->AddChild(TStrucTreeNodeRec{});
    }
}

}  // namespace

// Puts the node's real items in the place of its placeholder. Callers look for the placeholder
// first: a second call on a node already loaded would add the same items again. A node without a
// bridge reference merely loses its placeholder. Throws when the items cannot be read.
void LoadAssignedChildren(TStructureTree& t, TStrucNode* node) {
    TTreeProperties& p = t.P;
    if (node->ItemsUnread) fail(Msg(MsgId::StructureItemsUnread));
    const bool placeholder = !node->Children.empty() && node->Children.front()->IsPlaceholder();
    if (!p.HasBridge || node->Data.BridgeRef == -1) {
        if (placeholder) node->Children.erase(node->Children.begin());
        return;
    }
    // All rows first: a node whose items were read only in part would take the rest as never assigned.
    std::vector<TStrucTreeNodeRec> items;
    // The outer try also catches what failRead throws from the inner handler, so an engine error
    // and a bad value both leave the unread marks.
    try {
        TDISqlite3UniDirQuery q(&p.BridgeDb());
        try {
            q.Open(sqlAssigned(p, node->Data.BridgeRef));
            for (; !q.Eof(); q.Next()) {
                TStrucTreeNodeRec r;
                // A row without an item id: no statement could reach it by one, so it is shown and kept.
                r.NullId = q.IsNull(0);
                r.Id = r.NullId ? 0 : integerValue(p, q, 0, p.BridgedColumn, 0, false);
                // A NULL grade is shown as 1.
                if (p.IsRepertory())
                    r.CustomData = QString::number(integerValue(p, q, 1, QStringLiteral("RemGrade"), 1, false));
                // The bridge table stores the other structure's BridgeRef, not its node id, hence
                // the lookup through BridgeItem. A reference without a match is still listed, for
                // instance as "ID=17" followed by the not-found text, so that the user can see and
                // delete it.
                const TStrucNode* item = t.Bridge && !r.NullId ? t.Bridge->BridgeItem(r.Id) : nullptr;
                r.Text = item ? item->Data.Text
                              : QStringLiteral("ID=") + (r.NullId ? QStringLiteral("NULL") : QString::number(r.Id)) +
                                    QLatin1Char(' ') + Msg(MsgId::NotFoundItem);
                r.Assigned = true;
                items.push_back(std::move(r));
            }
        } catch (const ESQLite3& e) {
            failRead(p, p.BridgeDb(), e);
        }
    } catch (...) {
        // The node's mark stops later attempts to load it, to add children or to drop items on it;
        // the tree's mark records that some node is affected. The placeholder is still in its
        // place, because it is removed only once all rows are in hand.
        node->ItemsUnread = true;
        t.ItemsUnread = true;
        throw;
    }
    if (placeholder) node->Children.erase(node->Children.begin());
    for (const TStrucTreeNodeRec& r : items) node->AddChild(r);
    SortChildren(node, false);
}

// Lists the forms of statement that loading and saving use with these properties, filled with
// sample values, so that a caller can try the structure's names. Nothing is executed here. A
// bridge tree is only read, so its list has no writing statements.
std::vector<std::string> EditorStatements(const TTreeProperties& p) {
    std::vector<std::string> sql;
    sql.push_back(sqlMaxIds(p));
    if (p.HasCustom) sql.push_back(sqlTableInfo(p));
    sql.push_back(sqlRows(p));
    const bool saved = !p.IsBridge;
    const std::string null = "NULL", text = "''";
    if (saved) {
        if (p.IsRepertory() && !p.BridgeColumnIsId) sql.push_back(sqlResetBridge(p, 1));
        // The samples cover a top node and a child, a NULL and a text as user value, and an update
        // with and without the user column.
        sql.push_back(sqlInsertNode(p, 1, null, 1, null, QString()));
        sql.push_back(sqlInsertNode(p, 2, "1", 2, text, QString()));
        sql.push_back(sqlUpdateNode(p, 1, null, 1, &null, 1, QString()));
        sql.push_back(sqlUpdateNode(p, 2, "1", 2, nullptr, 128, QString()));
        if (!p.AutoSorted) sql.push_back(sqlOrder(p, 1, 1));
        if (p.HasBridge && !p.BridgeColumnIsId) sql.push_back(sqlSetBridge(p, 1, 1));
        sql.push_back(sqlDeleteNode(p, 1));
    }
    if (p.HasBridge) {
        if (!p.BridgeColumnIsId) sql.push_back(sqlMaxBridge(p));
        sql.push_back(sqlAssigned(p, 1));
        if (saved) {
            sql.push_back(sqlInsertAssigned(p, 1, 1, 1));
            if (p.IsRepertory()) sql.push_back(sqlUpdateAssigned(p, 1, 1, 1));
            for (TItems which : {TItems::All, TItems::One, TItems::WithoutId}) sql.push_back(sqlDeleteAssigned(p, 1, which, 1));
        }
    }
    return sql;
}

// Both trees load completely or the exception passes on and t releases what was built. The bridge
// tree comes first, so its index is ready before an item has to be named.
std::unique_ptr<TStructureTree> OpenDimension(TDISQLite3Database& editors, int dimId, const QString& appFolder) {
    auto t = std::make_unique<TStructureTree>();
    ReadDimensionProperties(t->P, editors, dimId, false);
    const std::optional<int> remedies = RemediesDimId(editors);
    if (t->P.HasBridge) {
        t->Bridge = std::make_unique<TStructureTree>();
        ReadDimensionProperties(t->Bridge->P, editors, t->P.BridgeDimId, true);
        LoadTree(*t->Bridge, appFolder, remedies);
    }
    LoadTree(*t, appFolder, remedies);
    return t;
}

// The new node becomes the last sibling of the focused one, or the last top node when nothing is
// focused. A refusal with an empty message, here and in the functions below, gives the user no
// reason.
TEditResult AddNode(TStructureTree& t, TStrucNode* focused) {
    if (t.ReadOnly()) return {false, {}, nullptr};
    if (focused && focused->Data.Assigned) return {false, Msg(MsgId::NoAddInAssigned), nullptr};
    TStrucNode* parent = focused ? focused->Parent : &t.Root;
    return {true, {}, newNode(t, parent)};
}

TEditResult AddChildNode(TStructureTree& t, TStrucNode* focused) {
    if (!focused || t.ReadOnly()) return {false, {}, nullptr};
    if (focused->Data.Assigned) return {false, Msg(MsgId::NoAddInAssigned), nullptr};
    if (focused->ItemsUnread) return {false, Msg(MsgId::StructureItemsUnread), nullptr};
    // Only the real items tell whether the node holds any: a reference without rows in the bridge
    // table leaves it free to take children. Loading may throw, and then nothing has been added.
    if (!focused->Children.empty() && focused->Children.front()->IsPlaceholder()) LoadAssignedChildren(t, focused);
    const TStrucNode* first = focused->FirstVisibleChild();
    if (first && first->Data.Assigned) return {false, Msg(MsgId::NoAddInAssigned), nullptr};
    return {true, {}, newNode(t, focused)};
}

TEditResult RenameNode(TStructureTree& t, TStrucNode* node, const QString& text) {
    if (!node || t.ReadOnly()) return {false, {}, nullptr};
    if (node->Data.Assigned) return {false, Msg(MsgId::NoRenameAssigned), node};
    // The same text again is no change, so it neither marks the node nor causes a write.
    if (text != node->Data.Text) {
        t.P.Modified = true;
        node->Data.Changed = true;
        // SearchText is the form FindText caches from the text and would go on matching the old
        // name.
        node->Data.SearchText.clear();
        node->Data.Text = text;
    }
    return {true, {}, node};
}

// One item without an id refuses the whole selection, as the statements that change a single item
// address it by its id. Null entries are skipped, and an empty result means that the change may go
// ahead.
QString ChangeRefused(const TStructureTree& t, const std::vector<TStrucNode*>& nodes) {
    for (const TStrucNode* n : nodes)
        if (n && n->Data.NullId) return MsgFmt(MsgId::StructureItemWithoutId, {t.P.BridgeTable, t.P.BridgedColumn});
    return {};
}

bool CanEditCustomData(const TStructureTree& t, const TStrucNode* node) {
    if (!node || node->IsPlaceholder() || node->Data.NullId || t.ReadOnly()) return false;
    // A repertory's remedies carry their grade; its rubrics the user column, when the table has one.
    if (t.P.IsRepertory()) return node->Data.Assigned || t.P.HasCustom;
    // Outside repertories an assigned item has no value of its own to edit.
    return t.P.HasCustom && !node->Data.Assigned;
}

TEditResult EditCustomData(TStructureTree& t, TStrucNode* node, const QString& value) {
    if (node && !t.ReadOnly()) {
        // Asked before CanEditCustomData, which also turns down an item without an id but has no
        // message to give.
        const QString refused = ChangeRefused(t, {node});
        if (!refused.isEmpty()) return {false, refused, node};
    }
    if (!CanEditCustomData(t, node)) return {false, {}, node};
    QString taken = value;
    if (t.P.IsRepertory()) {
        // A whole number from 1 to 4 in digits ("03" too); anything else leaves the old value.
        qsizetype first = 0;
        while (first < value.size() && value[first] == QLatin1Char('0')) ++first;
        const bool digits = !value.isEmpty() && std::all_of(value.begin(), value.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        });
        // After the leading zeros exactly one digit has to remain. "03" gives first = 1 and is
        // stored as "3"; "0" leaves no digit and "12" leaves two, so both are refused.
        if (!digits || value.size() - first != 1 || value[first] < QLatin1Char('1') || value[first] > QLatin1Char('4'))
            return {false, {}, node};
        taken = value.mid(first);
    } else if (node->Data.Assigned) {
        // Outside repertories an assigned item has no value of its own to edit.
        return {false, {}, node};
    }
    if (taken != node->Data.CustomData) {
        t.P.Modified = true;
        node->Data.Changed = true;
        // Kept apart from Changed because SaveTree writes the user column only with this mark; a
        // mere rename leaves the stored value alone.
        node->Data.CustomChanged = true;
        node->Data.CustomData = taken;
    }
    return {true, {}, node};
}

// Hides the selected nodes, while their rows and memory go in SaveTree. The result is the node to
// focus next: the nearest visible sibling below, else the nearest above, else the visible parent,
// else nullptr. With B and C of A, B, C, D deleted and B focused, it is D. A refused deletion
// returns the focused node unchanged, and without a focused node nothing is deleted.
TStrucNode* DeleteNodes(TStructureTree& t, const std::vector<TStrucNode*>& selected, TStrucNode* focused) {
    if (!focused) return nullptr;
    if (t.ReadOnly() || !ChangeRefused(t, selected).isEmpty()) return focused;
    for (TStrucNode* n : selected) n->Hidden = true;
    t.P.Modified = true;
    TStrucNode* parent = focused->Parent;
    const int at = focused->IndexInParent();
    for (int i = at + 1; i < static_cast<int>(parent->Children.size()); ++i)
        if (!parent->Children[static_cast<size_t>(i)]->Hidden) return parent->Children[static_cast<size_t>(i)].get();
    for (int i = at - 1; i >= 0; --i)
        if (!parent->Children[static_cast<size_t>(i)]->Hidden) return parent->Children[static_cast<size_t>(i)].get();
    return parent != &t.Root && !parent->Hidden ? parent : nullptr;
}

TEditResult DropBridgeItems(TStructureTree& t, TStrucNode* target, const std::vector<TStrucNode*>& items, bool apply) {
    if (!target || items.empty() || !t.P.Editable || !t.Bridge || t.ReadOnly()) return {false, {}, nullptr};
    TStrucNode* into = assignTarget(t, target, items.front()->Parent, apply);
    if (!into) return {false, {}, nullptr};
    // Without apply the call only answers whether the drop would be taken and by which node; the
    // tree is still untouched here.
    if (!apply) return {true, {}, into};
    std::set<const TStrucNode*> added;
    for (const TStrucNode* item : items) {
        // The copy of a bridge node becomes an item. Its reference turns into the item's Id,
        // because that is what the bridge table stores, and its own reference is cleared: a bridge
        // node with id 12 and reference 340 is assigned as 340.
        TStrucTreeNodeRec r = item->Data;
        r.Id = item->Data.BridgeRef;
        r.BridgeRef = -1;
        r.Assigned = r.New = r.Changed = true;
        r.SearchText.clear();
        // In a repertory an item's CustomData is its grade, so the value copied from the bridge
        // node must not stay.
        if (t.P.IsRepertory()) r.CustomData = QStringLiteral("1");
        added.insert(into->AddChild(r));
    }
    return assigned(t, into, added);
}

TEditResult DropAssignedItems(TStructureTree& t, TStrucNode* target, TStrucNode* dragged,
                              const std::vector<TStrucNode*>& selected, bool apply) {
    if (!target || !dragged || !dragged->Data.Assigned || !t.P.Editable || t.ReadOnly()) return {false, {}, nullptr};
    const QString refused = ChangeRefused(t, selected);
    if (!refused.isEmpty()) return {false, refused, nullptr};
    TStrucNode* into = assignTarget(t, target, dragged->Parent, apply);
    if (!into) return {false, {}, nullptr};
    if (!apply) return {true, {}, into};
    std::set<const TStrucNode*> added;
    // Moving an item means a new one at the target and a hidden one at the source, so SaveTree
    // inserts one row and deletes another. The record is copied whole, so a grade travels with it.
    for (TStrucNode* m : selected) {
        if (!m->Data.Assigned || m->Hidden) continue;
        TStrucTreeNodeRec r = m->Data;
        r.New = r.Changed = true;
        added.insert(into->AddChild(r));
        m->Hidden = true;
    }
    return assigned(t, into, added);
}

// Places the selected nodes beside the target, under the target's parent; the target does not
// become their parent. Assigned items within the selection are left where they are. The result
// names the last node moved, in its new place.
TEditResult MoveNodes(TStructureTree& t, TStrucNode* target, TStrucNode* dragged,
                      const std::vector<TStrucNode*>& selected, bool apply) {
    if (!target || !dragged || dragged->Data.Assigned || target->Data.Assigned || !t.P.Editable || t.ReadOnly())
        return {false, {}, nullptr};
    if (target == dragged) return {false, {}, nullptr};
    // Siblings of an auto-sorted structure stand by their text, so a move within one parent would
    // change nothing.
    if (t.P.AutoSorted && target->Parent == dragged->Parent) return {false, {}, nullptr};
    // Never into a moved node's own subtree, nor onto another node being moved.
    for (const TStrucNode* m : selected)
        if (isInSubtree(target, m)) return {false, {}, nullptr};
    if (!apply) {
        const bool any = std::any_of(selected.begin(), selected.end(), [](const TStrucNode* m) { return !m->Data.Assigned; });
        return {any, {}, nullptr};
    }
    TStrucNode* last = nullptr;
    for (TStrucNode* m : selected) {
        if (m->Data.Assigned) continue;
        TStrucNode* parent = target->Parent;
        const int targetAt = target->IndexInParent();
        const int movedAt = m->IndexInParent();
        auto n = std::make_unique<TStrucNode>();
        n->Data = m->Data;
        // The mark makes SaveTree write the new parent id. The moved node's children need none, as
        // they refer to it by an id that stays the same, and in a manual structure SaveTree
        // renumbers unmarked rows anyway.
        n->Data.Changed = true;
        n->Parent = parent;
        // The children pass to the new node before the old one is erased, as the old one would
        // destroy them with it. A pointer to a moved node itself, like those in selected, is not
        // valid after the move.
        for (auto& c : m->Children) {
            c->Parent = n.get();
            n->Children.push_back(std::move(c));
        }
        m->Children.clear();
        TStrucNode* raw = n.get();
        // Among siblings, a node dragged upwards lands before the target and one dragged downwards
        // after it. In A, B, C, D, moving D onto B inserts at 1 and gives A, D, B, C; moving A
        // onto C inserts at 3 and, once the old A is gone, gives B, C, A, D.
        const size_t insertAt = targetAt < movedAt ? static_cast<size_t>(targetAt) : static_cast<size_t>(targetAt) + 1;
        parent->Children.insert(parent->Children.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(n));
        TStrucNode* oldParent = m->Parent;
        // The index is asked for again because the insertion may have pushed m along: in the first
        // example D has gone from 3 to 4.
        oldParent->Children.erase(oldParent->Children.begin() + m->IndexInParent());
        last = raw;
    }
    if (!last) return {false, {}, nullptr};
    t.P.Modified = true;
    if (t.P.AutoSorted) SortChildren(&t.Root, true);
    return {true, {}, last};
}

TEditResult UnassignItems(TStructureTree& t, TStrucNode* dragged, const std::vector<TStrucNode*>& selected, bool apply) {
    if (!dragged || !dragged->Data.Assigned || !t.Bridge || !t.Bridge->P.Editable || t.ReadOnly())
        return {false, {}, nullptr};
    const QString refused = ChangeRefused(t, selected);
    if (!refused.isEmpty()) return {false, refused, nullptr};
    if (!apply) return {true, {}, nullptr};
    // Hidden as in DeleteNodes, but no node is chosen to take the focus.
    for (TStrucNode* n : selected) n->Hidden = true;
    t.P.Modified = true;
    return {true, {}, nullptr};
}

// Gives the message for a missing required value, or an empty text when there is nothing to object
// to. In a repertory the assigned items are checked for their grade, elsewhere the structure's own
// nodes for the user column. SaveTree does not ask this, so it is up to its callers.
QString CheckRequiredCustom(const TStructureTree& t, const TStrucNode* node) {
    if (!node || node->Hidden || node->IsPlaceholder() || !t.P.CustomRequired) return {};
    const bool checked = t.P.IsRepertory() ? node->Data.Assigned : !node->Data.Assigned;
    if (!checked || !node->Data.CustomData.isEmpty()) return {};
    return MsgFmt(MsgId::CustomRequiredMissing, {t.P.CustomCaption});
}

QString LoadFailureText(const TStructureTree& t) {
    if (t.ReadOnly()) return MsgFmt(MsgId::StructureLoadIncomplete, {t.P.DimName});
    QStringList lines;
    // A lambda cannot name itself in its own body, so it is handed itself as an argument in order
    // to recurse. An empty list at the end means that no visible node has unread items.
    auto collect = [&lines](const TStrucNode& parent, auto& self) -> void {
        for (const auto& c : parent.Children) {
            if (c->Hidden) continue;  // deleted with what it holds
            if (c->ItemsUnread) lines << MsgFmt(MsgId::StructureItemsUnreadOf, {TStructureTree::NodePath(c.get())});
            self(*c, self);
        }
    };
    collect(t.Root, collect);
    return lines.join(QLatin1Char('\n'));
}

// Writes the marked nodes in one transaction, or in two when the bridge table has a database of
// its own. Both are begun before the first row is written, and the tree database commits first. A
// failure before that commit rolls back and restores the tree; one after it keeps the tree and
// leaves the bridge statements for the next save. The index files of a repertory are rebuilt last.
// A tree whose loading broke off is refused before anything is written.
void SaveTree(TStructureTree& t, TDISQLite3Database& editors) {
    TTreeProperties& p = t.P;
    if (t.ReadOnly()) fail(MsgFmt(MsgId::StructureLoadIncomplete, {p.DimName}));
    if (!p.Database || !p.Database->Connected()) fail(MsgFmt(MsgId::StructureLoadIncomplete, {p.DimName}));
    TDISQLite3Database& db = *p.Database;
    // Null when there is no second database; the second transaction and the waiting statements
    // then drop out.
    TDISQLite3Database* separate = p.BridgeDatabase.get();
    TDISQLite3Database& bridgeDb = p.BridgeDb();
    const std::string table = utf8(p.TableName);
    const bool manual = !p.AutoSorted;

    // The tree as it was: restored when the save does not commit, so the next save writes it all.
    TStrucNode before;
    for (const auto& c : t.Root.Children) before.Children.push_back(cloneNode(*c, &t.Root));
    const int32_t maxIdBefore = p.MaxId, maxBridgeBefore = p.MaxBridgeId;

    bool wrote = false;
    std::vector<std::string> bridgeSql;  // this save's statements on the separate database
    // A statement is noted only after it ran, in the order in which a later save would have to
    // repeat it.
    auto exec = [&](TDISQLite3Database& target, const std::string& sql) {
        target.Execute(sql);
        wrote = true;
        if (&target == separate) bridgeSql.push_back(sql);
    };
    // What an empty user value writes: NULL, or what a NOT NULL column takes instead: its declared
    // default in a new row, an empty text where the user emptied it.
    auto customValue = [&](const TStrucNode* n, bool newRow) {
        if (!n->Data.CustomData.isEmpty()) return quoted(n->Data.CustomData);
        if (!p.CustomNotNull) return std::string("NULL");
        return !newRow || p.CustomDefault.empty() ? std::string("''") : p.CustomDefault;
    };
    auto parentId = [&](const TStrucNode* n) {
        // Top nodes store NULL as their parent, which loadRows reads back as 0.
        return n->Parent && n->Parent != &t.Root ? num(n->Parent->Data.Id) : std::string("NULL");
    };

    auto insertNode = [&](TStrucNode* n, int order) {
        if (n->IsPlaceholder()) return;
        TStrucNode* parent = n->Parent != &t.Root ? n->Parent : nullptr;
        // Items hang on rubrics without children, so a rubric that receives a child gives up its
        // reference, in its row as well as in memory.
        if (p.IsRepertory() && !p.BridgeColumnIsId && parent && parent->Data.BridgeRef != -1) {
            exec(db, sqlResetBridge(p, parent->Data.Id));
            // The parent is no rubric of its own any more: out of this save's index rebuild too.
            parent->Data.BridgeRef = -1;
        }
        if (p.HasEditInfo) n->Data.EditInfo = 128;
        exec(db, sqlInsertNode(p, n->Data.Id, parentId(n), order, customValue(n, true), n->Data.Text));
    };
    auto updateNode = [&](TStrucNode* n, int order) {
        // 128, which inserted rows get, survives later edits; any other value becomes 1 with the
        // first change.
        if (p.HasEditInfo && n->Data.EditInfo != 128) n->Data.EditInfo = 1;
        // The user column keeps what the row holds (an empty text too) unless the user changed it.
        const std::string custom = customValue(n, false);
        exec(db, sqlUpdateNode(p, n->Data.Id, parentId(n), order, n->Data.CustomChanged ? &custom : nullptr,
                               n->Data.EditInfo, n->Data.Text));
    };
    auto insertAssigned = [&](TStrucNode* n) {
        TStrucNode* parent = n->Parent;
        // A node gets its reference together with its first item. Where the bridge column is the
        // id column that is simply its id; otherwise it is the next free number, stored in the
        // node's row. With MaxBridgeId 57 the node gets 58, and its further items find 58 already
        // set.
        if (parent->Data.BridgeRef == -1) {
            if (p.BridgeColumnIsId) {
                parent->Data.BridgeRef = parent->Data.Id;
            } else {
                parent->Data.BridgeRef = ++p.MaxBridgeId;
                exec(db, sqlSetBridge(p, parent->Data.BridgeRef, parent->Data.Id));
            }
        }
        exec(bridgeDb, sqlInsertAssigned(p, parent->Data.BridgeRef, n->Data.Id, n->Data.CustomData.toInt()));
    };
    auto updateAssigned = [&](TStrucNode* n) {
        // Outside repertories an existing item has no value that could change, so arriving here
        // means the marks contradict each other. The exception makes the save roll back.
        if (!p.IsRepertory()) throw std::runtime_error("Unexpected tree situation.");
        exec(bridgeDb, sqlUpdateAssigned(p, n->Parent->Data.BridgeRef, n->Data.Id, n->Data.CustomData.toInt()));
    };
    // Deletes from the bottom up, so children's rows go before that of their parent. A placeholder
    // stands for items that were never loaded, and a single statement removes them all by the
    // parent's reference.
    std::function<void(TStrucNode*)> deleteSubtree = [&](TStrucNode* n) {
        for (auto& c : n->Children) deleteSubtree(c.get());
        n->Hidden = true;
        const int32_t ref = n->Parent->Data.BridgeRef;
        if (n->IsPlaceholder()) exec(bridgeDb, sqlDeleteAssigned(p, ref, TItems::All));
        else if (n->Data.Assigned && n->Data.NullId) exec(bridgeDb, sqlDeleteAssigned(p, ref, TItems::WithoutId));
        else if (n->Data.Assigned) exec(bridgeDb, sqlDeleteAssigned(p, ref, TItems::One, n->Data.Id));
        else exec(db, sqlDeleteNode(p, n->Data.Id));
    };

    // One number runs through the whole tree rather than starting again under each parent: A with
    // child B, followed by C, get 1, 2 and 3. A parent thus has a lower number than its children,
    // which the plain way of PlaceRows depends on at the next load. Deleted nodes, items and
    // placeholders use up numbers too, so gaps are normal.
    int counter = 0;
    std::function<void(TStrucNode*)> walk = [&](TStrucNode* parent) {
        for (size_t i = 0; i < parent->Children.size();) {
            TStrucNode* n = parent->Children[i].get();
            ++counter;
            if (n->Hidden) {
                // The statements need the node's ids and its parent's reference, so they run
                // before it is erased. i stays, as the next child moves into its place.
                deleteSubtree(n);
                parent->Children.erase(parent->Children.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            if (n->Data.Assigned) {
                if (n->Data.New) insertAssigned(n);
                else if (n->Data.Changed) updateAssigned(n);
            } else if (!n->IsPlaceholder()) {
                if (n->Data.New) insertNode(n, counter);
                else if (n->Data.Changed) updateNode(n, counter);
                else if (manual)
                    exec(db, sqlOrder(p, counter, n->Data.Id));
            }
            // The marks go although nothing is committed yet; after a rollback the copy in before
            // brings them back.
            n->Data.New = n->Data.Changed = n->Data.CustomChanged = false;
            // Going down after the node's own row was written ensures that a new child finds its
            // parent already in the table.
            walk(n);
            ++i;
        }
    };

    // A database failure reaches the user as the save that did not happen, not as the engine's text.
    auto saveFailed = [&](const std::exception_ptr& e) -> std::exception_ptr {
        try {
            std::rethrow_exception(e);
        } catch (const ESQLite3&) {
            return std::make_exception_ptr(EStructureError(utf8(MsgFmt(MsgId::StructureSaveFailed, {p.DimName}))));
        } catch (...) {
            return e;
        }
    };
    try {
        db.Execute("BEGIN");
    } catch (...) {
        std::rethrow_exception(saveFailed(std::current_exception()));
    }
    if (separate) {
        try {
            separate->Execute("BEGIN");
        } catch (...) {
            // The first transaction has to be ended here, since SQLite does not nest them and the
            // next save's BEGIN would fail.
            db.Execute("ROLLBACK");
            std::rethrow_exception(saveFailed(std::current_exception()));
        }
    }
    bool treeCommitted = false;
    try {
        // What an earlier save left for the bridge database goes first, as it came before this one.
        if (separate)
            for (const std::string& sql : t.PendingBridgeSql) {
                separate->Execute(sql);
                wrote = true;
            }
        walk(&t.Root);
        // When no statement ran, the catalogue row is left alone. In a manual structure the order
        // number of unchanged rows is written too, so there the mark is set even without an edit.
        if (wrote) editors.Execute("UPDATE Dimensions SET NeedRefresh=1 WHERE DimId=" + num(p.DimId));
        // Two connections have no commit in common. treeCommitted tells the handler below which
        // half is already stored when the second commit fails.
        db.Execute("COMMIT");
        treeCommitted = true;
        if (separate) separate->Execute("COMMIT");
    } catch (...) {
        for (TDISQLite3Database* d : {&db, separate}) {
            if (!d || (d == &db && treeCommitted)) continue;
            try {
                // An error of the rollback itself is dropped, as SQLite may have ended the
                // transaction already and the first exception is the one to report.
                d->Execute("ROLLBACK");
            } catch (...) {
            }
        }
        if (treeCommitted) {
            // The tree database holds this save: the tree stays as written, so that the next save does
            // not insert its rows again, and only the bridge database's statements wait for it.
            t.PendingBridgeSql.insert(t.PendingBridgeSql.end(), bridgeSql.begin(), bridgeSql.end());
        } else {
            // This destroys the nodes that walk worked on, so pointers to nodes taken before the
            // save are invalid after a failed one.
            t.Root.Children = std::move(before.Children);
            for (auto& c : t.Root.Children) c->Parent = &t.Root;
            p.MaxId = maxIdBefore;
            p.MaxBridgeId = maxBridgeBefore;
        }
        std::rethrow_exception(saveFailed(std::current_exception()));
    }
    // Reached only after every commit has succeeded. Until then the earlier statements stay in the
    // list, with those of this save behind them if the bridge database failed again.
    t.PendingBridgeSql.clear();

    // The index files are built from committed data, and only after an edit. An exception in this
    // block leaves the save in place and Modified set, so the next save builds them again.
    if (p.Modified && p.IsRepertory()) {
        // The rubrics as saved, in tree order; the word index wants them by id.
        std::vector<std::pair<int32_t, std::string>> rubrics;
        t.ForEach([&](TStrucNode* n) {
            if (n->Hidden || n->Data.Assigned || n->IsPlaceholder() || n->Data.BridgeRef == -1) return;
            for (const TStrucNode* a = n->Parent; a; a = a->Parent)
                if (a->Hidden) return;
            // A rubric is indexed with the texts of its whole branch and filed under its bridge
            // reference, not under its node id.
            rubrics.emplace_back(n->Data.BridgeRef, cp1250::fromUnicode(TStructureTree::NodePath(n)));
        });
        std::stable_sort(rubrics.begin(), rubrics.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<int32_t> ids;
        std::vector<std::string> texts;
        // The two lists run in parallel: the text at a position belongs to the id at the same
        // position.
        for (auto& [id, text] : rubrics) {
            ids.push_back(id);
            texts.push_back(std::move(text));
        }
        const QString folder = QFileInfo(QString::fromStdString(db.DatabaseName)).absolutePath();
        const TIndexFileNames names = MakeIndexFileNames(folder, p.RepId);
        BuildWordIndexFiles(ids, texts, names);
        TDISqlite3UniDirQuery bridgeQuery(&bridgeDb);
        BuildRemedyCountIndex(table, utf8(p.BridgeTable), names.RemedyCount, bridgeQuery);
        // The same query object is handed to the next builder, so its result is closed first.
        bridgeQuery.Close();
        TDISqlite3UniDirQuery query(&db);
        BuildSynMMIndex(utf8(p.BridgeTable), query, names.SynMM, bridgeQuery);
    }
    p.Modified = false;
}

// Returns the next node in tree order in which all words of the query are found, or nullptr. A
// null after starts at the top; otherwise the search goes on behind that node and does not wrap
// around, and a hidden after finds nothing. With fullBranch the words may be spread over the node
// and its ancestors. Assigned items are not searched.
TStrucNode* FindText(TStructureTree& t, const QString& query, bool fullBranch, TStrucNode* after) {
    const QStringList words = query.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty()) return nullptr;
    std::vector<QString> masks;
    for (const QString& w : words) {
        // A one-letter capital word is anchored at both ends: a word of its own.
        const bool start = w[0].isUpper(), end = w.back().isUpper();
        // A capital at the start or end asks for a word boundary there: "Dry" gives "* dry*",
        // "drY" gives "*dry *" and plain "dry" gives "*dry*", which matches inside a word too.
        masks.push_back((start ? QStringLiteral("* ") : QStringLiteral("*")) + w.toLower() +
                        (end ? QStringLiteral(" *") : QStringLiteral("*")));
    }
    auto searchForm = [](TStrucNode* n) -> const QString& {
        if (n->Data.SearchText.isEmpty()) {
            QString s = n->Data.Text.toLower();
            // Punctuation becomes a space and a space is added at both ends, so that the first and
            // last words also have the boundaries that the masks ask for: "Cough, dry" turns into
            // " cough  dry ".
            for (QChar c : {u'"', u'(', u')', u',', u';'}) s.replace(c, QLatin1Char(' '));
            n->Data.SearchText = QLatin1Char(' ') + s + QLatin1Char(' ');
        }
        return n->Data.SearchText;
    };
    auto matches = [&](TStrucNode* n) {
        // open holds the words still to be found and left their number; a word found at one level
        // is not looked for again further up.
        std::vector<bool> open(masks.size(), true);
        size_t left = masks.size();
        auto take = [&](TStrucNode* x) {
            size_t hit = 0;
            for (size_t i = 0; i < masks.size(); ++i)
                if (open[i] && MatchesMask(searchForm(x), masks[i])) {
                    open[i] = false;
                    ++hit;
                }
            left -= hit;
            return hit;
        };
        size_t hit = take(n);
        if (left == 0) return true;
        if (!fullBranch || masks.size() < 2) return false;
        // The climb ends at the first level that adds no word. For "cough night", a node Night
        // directly under Cough matches, while Night under Evening under Cough does not, because
        // Evening stops it.
        for (TStrucNode* a = n->Parent; a && a != &t.Root && left > 0 && hit > 0; a = a->Parent) hit = take(a);
        return left == 0;
    };
    bool started = after == nullptr;
    TStrucNode* found = nullptr;
    std::function<bool(TStrucNode*)> walk = [&](TStrucNode* parent) {
        for (auto& c : parent->Children) {
            TStrucNode* n = c.get();
            if (n->Hidden) continue;
            if (started && !n->Data.Assigned && !n->IsPlaceholder() && matches(n)) {
                found = n;
                return true;
            }
            // Set after the node's own test, so a repeated search passes over the last hit but
            // still looks among its children.
            if (n == after) started = true;
            if (walk(n)) return true;
        }
        return false;
    };
    walk(&t.Root);
    return found;
}

}  // namespace galv
