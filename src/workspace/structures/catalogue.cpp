/*
 * Keeps the catalogue of structures in table Dimensions of the editors database, and creates the
 * tables of new structures in their own database files. A new structure passes through two steps
 * that share one TNewStructure: ValidateNewStructure trims it, fills in default names and tests
 * them, then SaveNewStructure pastes those names unquoted into SQL. Saving without validating
 * first would therefore run unchecked text as SQL. Saving works on two connections at once, the
 * structure's file and the catalogue, and undoes open work on both when a step throws. The grid
 * functions only need the catalogue connection.
 */
#include "workspace/structures/catalogue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "ground/messages/messages.h"
#include "storage/base/codepage.h"
#include "storage/crypto/stringcipher.h"
#include "storage/db/sqlitedb.h"
#include "workspace/repertory/repdb_databases.h"
#include "workspace/repertory/repertory_open.h"
#include "workspace/structures/structure_tree.h"
#include "workspace/types/repinfo.h"

namespace galv {

namespace {

std::string utf8(const QString& s) { return s.toUtf8().toStdString(); }

// SQL text literal.
std::string quoted(const QString& s) {
    // A single quote inside the text is doubled, so that l'eau becomes 'l''eau' and cannot end the
    // literal early. This serves values only; table and column names are pasted bare and must pass
    // IsPlainSqlIdentifier instead.
    QString q = s;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return "'" + utf8(q) + "'";
}

// The text goes into the exception as UTF-8 because EStructureError::Message decodes what() as
// UTF-8. Being noreturn, it lets callers continue without an else branch.
[[noreturn]] void fail(MsgId id, const QStringList& args = {}) {
    throw EStructureError(utf8(args.isEmpty() ? Msg(id) : MsgFmt(id, args)));
}

bool tableExists(TDISQLite3Database& db, const QString& table) {
    TDISqlite3UniDirQuery q(&db);
    q.Open("SELECT name FROM sqlite_master WHERE type='table' AND name=" + quoted(table));
    return !q.Eof();
}

// "Struc", then Struc1, Struc2, ...: the first name no table has.
QString freeTableName(TDISQLite3Database& db, const QString& base) {
    if (!tableExists(db, base)) return base;
    // Ends at the first gap, not after the highest number: with Struc and Struc2 present the
    // answer is Struc1.
    for (int n = 1;; ++n)
        if (!tableExists(db, base + QString::number(n))) return base + QString::number(n);
}

// Runs work between BEGIN and COMMIT on one connection. SQLite does not nest BEGIN, so neither the
// caller nor work may have a transaction open on db already.
template <typename F>
void inTransaction(TDISQLite3Database& db, F&& work) {
    db.Execute("BEGIN");
    try {
        work();
        db.Execute("COMMIT");
    } catch (...) {
        // A failing ROLLBACK is swallowed so that the caller receives the exception that stopped
        // the work, not a second one from the clean-up. A failed COMMIT takes this way too.
        try {
            db.Execute("ROLLBACK");
        } catch (...) {
        }
        throw;
    }
}

// Whether the engine takes name in the role of field: tried in every statement the editor and the
// workspace run with a structure's names, on empty tables of the structure's shape in memory, the
// other roles holding names of no meaning to the engine.
bool engineTakesName(const TNewStructure& s, TNewStrucField field, const QString& name) {
    auto neutral = [&](const char* base) {
        const QString n = QString::fromLatin1(base);
        return n.compare(name, Qt::CaseInsensitive) == 0 ? n + QLatin1Char('2') : n;
    };
    // Only the tested field carries the user's name. A refusal can then be blamed on that one
    // field, and the dialog can point to it.
    auto role = [&](TNewStrucField f, const char* base) { return f == field ? name : neutral(base); };
    const bool repertory = s.Type == TStrucType::Repertory;
    TTreeProperties p;
    p.TableName = role(TNewStrucField::Table, "GalvTable");
    p.IdColumn = role(TNewStrucField::PrimaryKey, "GalvId");
    if (s.Type != TStrucType::List) p.ParentColumn = role(TNewStrucField::Parent, "GalvParent");
    p.TextColumn = role(TNewStrucField::Text, "GalvText");
    // Automatic sorting has no column of its own: the text column doubles as the order column, the
    // same convention that SaveNewStructure writes and LoadDimensions reads back.
    p.OrderColumn = s.ManualSorting ? role(TNewStrucField::Sort, "GalvOrder") : p.TextColumn;
    if (!s.Custom.isEmpty()) p.CustomColumn = role(TNewStrucField::Custom, "GalvCustom");
    p.HasCustom = !p.CustomColumn.isEmpty();
    p.RepId = repertory ? kFirstStructureRepId : 0;
    if (!s.Bridge.isEmpty()) p.BridgeTable = role(TNewStrucField::Bridge, "GalvBridge");
    p.BridgeColumn = repertory ? QStringLiteral("SymId") : p.IdColumn;
    p.BridgedColumn = repertory ? QStringLiteral("RemId") : neutral("GalvItem");
    // Called once the names are in place; HasBridge, which decides below whether a bridge table is
    // made, is read only after it.
    p.SettleFlags();
    p.ResolveHierarchy = !s.ManualSorting;

    // Builds a table from the given roles, skipping empty ones and repeats. Repeats are normal
    // here, since order and text are one column under automatic sorting, and SQLite refuses a
    // table that names a column twice. INTEGER serves for all columns because no rows are stored.
    auto create = [](TDISQLite3Database& db, const QString& table, const QStringList& columns) {
        QStringList unique;
        for (const QString& c : columns)
            if (!c.isEmpty() && !unique.contains(c, Qt::CaseInsensitive)) unique << c;
        db.Execute("CREATE TABLE " + table + " (" + unique.join(QStringLiteral(" INTEGER, ")) + " INTEGER)");
    };
    TDISQLite3Database scratch(":memory:");
    try {
        scratch.Open();
        create(scratch, p.TableName,
               {p.IdColumn, p.ParentColumn, p.OrderColumn, p.TextColumn, p.CustomColumn,
                repertory ? QStringLiteral("SymId") : QString()});
        if (p.HasBridge)
            create(scratch, p.BridgeTable,
                   {p.BridgeColumn, p.BridgedColumn, repertory ? QStringLiteral("RemGrade") : QString()});
        // The tables must exist before this point, since SQLite resolves table and column names
        // while preparing a statement. Preparing is enough to show whether a name is accepted; no
        // result is read.
        for (const std::string& sql : EditorStatements(p)) PrepareStatement(scratch, sql);
        if (repertory)
            for (const std::string& sql : StructureRepertoryStatements(utf8(p.TableName), utf8(p.IdColumn),
                                                                       utf8(p.ParentColumn), utf8(p.TextColumn),
                                                                       utf8(p.BridgeTable)))
                PrepareStatement(scratch, sql);
    } catch (const ESQLite3&) {
        // An engine error anywhere in the trial, including in the CREATE TABLE statements, counts
        // as a refusal of the name. Other exceptions pass through to the caller.
        return false;
    }
    return true;
}

}  // namespace

// The headings stand in the order of TDimensionRow::Cells, so a change of position here must be
// matched in LoadDimensions.
std::array<QString, 8> DimensionGridHeader() {
    return {Msg(MsgId::DimColName), Msg(MsgId::DimColSorting), Msg(MsgId::DimColNote),  Msg(MsgId::DimColUser),
            Msg(MsgId::DimColDatabase), Msg(MsgId::DimColTable), Msg(MsgId::DimColType), Msg(MsgId::DimColLinked)};
}

std::vector<TDimensionRow> LoadDimensions(TDISQLite3Database& editors) {
    std::vector<TDimensionRow> rows;
    TDISqlite3UniDirQuery q(&editors);
    // The cells below read the columns by position, so a column added in the middle shifts their
    // numbers. The subquery looks up the linked structure's name in the same table, which is why
    // it needs the alias TempDim.
    q.Open("SELECT DimId, DimName, DimNote, DimTextCol, DimOrderId, UserDimension, DatabasePath, DimTable, RepId, "
           "DimParentId,(SELECT DimName FROM Dimensions TempDim WHERE TempDim.DimId=Dimensions.DimBridgeId) AS "
           "LinkDim FROM Dimensions ORDER BY OrderId");
    for (; !q.Eof(); q.Next()) {
        TDimensionRow r;
        r.DimId = static_cast<int>(q.AsInt64(0));
        r.Cells[0] = q.AsQString(1);
        // Sorting is not stored as a flag but follows from the names: equal text and order columns
        // mean automatic. TextCol with TextCol is automatic, Nazov with Poradie is manual.
        r.Cells[1] = q.AsQString(3) == q.AsQString(4) ? Msg(MsgId::SortingAutomatic) : Msg(MsgId::SortingManual);
        r.Cells[2] = q.AsQString(2);
        r.Cells[3] = q.AsQString(5) == QLatin1String("1") ? Msg(MsgId::DimUserYes) : Msg(MsgId::DimUserNo);
        r.Cells[4] = q.AsQString(6);
        r.Cells[5] = q.AsQString(7);
        // The order of the tests matters. A repertory has a parent column as well, so RepId is
        // asked first; of the rest, a parent column makes a general structure and an empty one a
        // list.
        r.Cells[6] = !q.IsNull(8)                  ? Msg(MsgId::StrucTypeRepertory)
                     : !q.AsQString(9).isEmpty() ? Msg(MsgId::StrucTypeGeneral)
                                                 : Msg(MsgId::StrucTypeList);
        r.Cells[7] = q.AsQString(10);
        rows.push_back(std::move(r));
    }
    return rows;
}

std::optional<int> RemediesDimId(TDISQLite3Database& editors) {
    TDISqlite3UniDirQuery q(&editors);
    // UserDimension=0 keeps a user's own structure from being taken for the built-in list when its
    // table also happens to be called Remedies.
    q.Open("SELECT DimId FROM Dimensions WHERE DimTable='Remedies' AND UserDimension=0 LIMIT 1");
    if (q.Eof() || q.IsNull(0)) return std::nullopt;
    return static_cast<int>(q.AsInt64(0));
}

bool IsUserDimension(TDISQLite3Database& editors, int dimId) {
    TDISqlite3UniDirQuery q(&editors);
    q.Open("SELECT UserDimension FROM Dimensions WHERE DimId=" + std::to_string(dimId));
    // An unknown DimId gives false, so DeleteDimension refuses it with the same message as a
    // built-in structure.
    return !q.Eof() && q.AsQString(0) == QLatin1String("1");
}

void DeleteDimension(TDISQLite3Database& editors, int dimId) {
    if (!IsUserDimension(editors, dimId)) fail(MsgId::DeleteOnlyUserStructures);
    editors.Execute("DELETE FROM Dimensions WHERE DimId=" + std::to_string(dimId));
}

void WriteDimensionOrder(TDISQLite3Database& editors, const std::vector<int>& dimIdsShown) {
    // The position in the list becomes the order: {7, 3, 5} gives DimId 7 order 1, DimId 3 order 2
    // and DimId 5 order 3. Rows whose DimId is not in the list keep their old OrderId. One
    // transaction keeps a failure midway from leaving a mix of old and new numbers.
    inTransaction(editors, [&] {
        for (size_t i = 0; i < dimIdsShown.size(); ++i)
            editors.Execute("UPDATE Dimensions SET OrderId=" + std::to_string(i + 1) +
                            " WHERE DimId=" + std::to_string(dimIdsShown[i]));
    });
}

void OpenStructureDatabase(TDISQLite3Database& db, const QString& fileName, const QString& password, bool create) {
    db.Close();
    // create only matters while the file is absent. With a file already there the call goes on to
    // the ordinary opening, so a new structure can be added to an existing database and the
    // password has to fit it.
    if (create && !QFileInfo::exists(fileName)) {
        db.DatabaseName = utf8(fileName);
        // The password is converted to code page 1250 both here and when opening. The two must
        // agree, or a password with diacritics would not open the file it created.
        db.Password = cp1250::fromUnicode(password);
        try {
            db.CreateDatabase();
        } catch (const std::exception&) {
            db.Close();
            fail(MsgId::StructureDatabaseOpenFailed, {QDir::toNativeSeparators(fileName)});
        }
        return;
    }
    if (!QFileInfo(fileName).isFile()) fail(MsgId::DatabaseDoesNotExist, {QDir::toNativeSeparators(fileName)});
    try {
        OpenEncryptedDatabase(db, fileName, cp1250::fromUnicode(password));
    } catch (const std::exception&) {
        fail(MsgId::StructureDatabaseOpenFailed, {QDir::toNativeSeparators(fileName)});
    }
}

TNewStrucValidation ValidateNewStructure(TNewStructure& s, const QString& appFolder) {
    // The fields are trimmed in place, so the caller's structure holds exactly what was checked.
    // The password is left out because spaces may belong to it.
    for (QString* f : {&s.Name, &s.Note, &s.Database, &s.Table, &s.PrimaryKey, &s.Parent, &s.Sort, &s.Text, &s.Custom,
                       &s.Bridge})
        *f = f->trimmed();
    const bool attach = s.Operation == TStrucOper::Attach;
    TNewStrucValidation v;
    auto refuse = [&](TNewStrucField field, const QString& text) {
        v.Ok = false;
        v.Message = text;
        v.Field = field;
        // Relies on the order of TNewStrucField: Table and the fields after it are on the details
        // panel, Type to Database are not. A new field has to be inserted on the right side of
        // Table.
        v.OnDetails = field >= TNewStrucField::Table;
        return v;
    };
    // A required name: attach asks for it, a new structure takes the default.
    auto named = [&](QString& value, const char* fallback) {
        if (!value.isEmpty()) return true;
        if (attach) return false;
        value = QString::fromLatin1(fallback);
        return true;
    };
    // Type and operation come first because the later checks depend on them: which names are
    // needed, and whether an empty one is an error or takes its default.
    if (s.Type == TStrucType::None) return refuse(TNewStrucField::Type, Msg(MsgId::NeedStructureType));
    if (s.Operation == TStrucOper::None) return refuse(TNewStrucField::Operation, Msg(MsgId::NeedOperation));
    if (s.Name.isEmpty()) return refuse(TNewStrucField::Name, Msg(MsgId::NeedStructureName));
    if (s.Database.isEmpty()) return refuse(TNewStrucField::Database, Msg(MsgId::NeedDatabasePath));
    // Only attaching needs the file to exist already; for a new structure SaveNewStructure may
    // create it. The path is resolved as saving resolves it, so both look at the same file.
    if (attach && !QFileInfo(ResolveRepertoryPath(appFolder, s.Database)).isFile())
        return refuse(TNewStrucField::Database, MsgFmt(MsgId::DatabaseDoesNotExist, {s.Database}));
    if (!named(s.Table, "Struc")) return refuse(TNewStrucField::Table, Msg(MsgId::NeedTableName));
    if (!named(s.PrimaryKey, "PKID"))
        return refuse(TNewStrucField::PrimaryKey, Msg(MsgId::NeedPrimaryKey));
    // Names the structure has no use for are cleared, not refused, so text left over from another
    // choice of type or sorting neither blocks the dialog nor reaches the catalogue.
    if (s.Type == TStrucType::List) {
        s.Parent.clear();
    } else if (!named(s.Parent, "ParID")) {
        return refuse(TNewStrucField::Parent, Msg(MsgId::NeedParentKey));
    }
    if (!s.ManualSorting) s.Sort.clear();
    else if (s.Sort.isEmpty()) return refuse(TNewStrucField::Sort, Msg(MsgId::NeedSortColumn));
    if (!named(s.Text, "TextCol")) return refuse(TNewStrucField::Text, Msg(MsgId::NeedTextColumn));
    if (s.CustomRequired && s.Custom.isEmpty()) return refuse(TNewStrucField::Custom, Msg(MsgId::NeedCustomColumn));
    // Only a repertory must have a bridge table and gets the default name. Other types may name
    // one or leave it empty.
    if (s.Type == TStrucType::Repertory && !named(s.Bridge, "Bridge"))
        return refuse(TNewStrucField::Bridge, Msg(MsgId::NeedBridgeTable));
    // Every name goes unquoted into SQL.
    const std::pair<TNewStrucField, QString*> names[] = {
        {TNewStrucField::Table, &s.Table}, {TNewStrucField::PrimaryKey, &s.PrimaryKey},
        {TNewStrucField::Parent, &s.Parent}, {TNewStrucField::Sort, &s.Sort},
        {TNewStrucField::Text, &s.Text},   {TNewStrucField::Custom, &s.Custom},
        {TNewStrucField::Bridge, &s.Bridge}};
    // Runs after the defaults and clearings above, because engineTakesName builds its trial tables
    // from the finished structure: the type, the sorting and which optional names are present.
    for (const auto& [field, value] : names) {
        if (value->isEmpty()) continue;
        // This test has to precede the engine's, which pastes the name into SQL itself.
        if (!IsPlainSqlIdentifier(*value)) return refuse(field, MsgFmt(MsgId::InvalidIdentifier, {*value}));
        // A keyword the engine takes as a name (Key, Action, Replace ...) is a name like any other; one it
        // refuses (Order, Select ...) or reads as the clock is none.
        if (IsSqlClockName(*value) || !engineTakesName(s, field, *value))
            return refuse(field, MsgFmt(MsgId::ReservedIdentifier, {*value}));
    }
    return v;
}

TNewStrucResult SaveNewStructure(const TNewStructure& s, TDISQLite3Database& editors, const QString& appFolder) {
    const bool isNew = s.Operation == TStrucOper::New;
    const bool repertory = s.Type == TStrucType::Repertory;
    const QString fileName = ResolveRepertoryPath(appFolder, s.Database);
    TDISQLite3Database structure;
    // Must be asked before the next line, which creates the file. It later decides whether a
    // failed save may delete the file; a database that was there before is never deleted.
    const bool created = isNew && !QFileInfo::exists(fileName);
    OpenStructureDatabase(structure, fileName, s.Password, isNew);

    TNewStrucResult result;
    result.Table = s.Table;
    result.Bridge = s.Bridge;
    // Value 21 of the row: the structure's column in the bridge table.
    const QString bridgeColumn = repertory ? QStringLiteral("SymId") : s.PrimaryKey;
    std::optional<int> bridgeDim = s.BridgeDimId;
    // A repertory without a chosen partner is bridged to the built-in remedy list. Other types
    // stay without a partner.
    if (!bridgeDim && repertory) bridgeDim = RemediesDimId(editors);

    // Each flag is set after its BEGIN and cleared after its COMMIT, so the handler below rolls
    // back only what is still open.
    bool structureOpen = false, editorsOpen = false;
    auto rollback = [](TDISQLite3Database& db) {
        try {
            db.Execute("ROLLBACK");
        } catch (...) {
        }
    };
    try {
        if (isNew) {
            structure.Execute("BEGIN");
            structureOpen = true;
            // Only the untouched default is moved to a free name. Any other name that is already
            // taken makes CREATE TABLE fail, and the save is undone.
            if (result.Table == QLatin1String("Struc")) result.Table = freeTableName(structure, result.Table);
            QString sql = "CREATE TABLE " + result.Table + " (" + s.PrimaryKey + " INTEGER, ";
            if (s.Type != TStrucType::List) sql += s.Parent + " INTEGER,";
            if (s.ManualSorting) sql += s.Sort + " INTEGER,";
            if (repertory) sql += QStringLiteral("SymId INTEGER DEFAULT -1,");
            sql += s.Text + " VARCHAR(255),";
            if (!s.Custom.isEmpty()) sql += s.Custom + " VARCHAR(255)" + (s.CustomRequired ? " NOT NULL," : " NULL,");
            // Each column leaves a comma behind, and the text column is always present, so exactly
            // one has to go. A repertory with default names ends as CREATE TABLE Struc (PKID
            // INTEGER, ParID INTEGER,SymId INTEGER DEFAULT -1,TextCol VARCHAR(255)).
            sql.chop(1);
            sql += QLatin1Char(')');
            structure.Execute(sql);
            if (result.Bridge == QLatin1String("Bridge")) result.Bridge = freeTableName(structure, result.Bridge);
            if (!result.Bridge.isEmpty() && bridgeDim) {
                TDISqlite3UniDirQuery q(&editors);
                q.Open("SELECT DimBridgeColName FROM Dimensions WHERE DimId=" + std::to_string(*bridgeDim));
                const QString other = q.Eof() ? QString() : q.AsQString(0).trimmed();
                q.Close();
                // The partner's column name is read from the catalogue and did not pass
                // ValidateNewStructure, so it is checked here before it goes unquoted into SQL.
                if (!other.isEmpty() && !IsPlainSqlIdentifier(other)) fail(MsgId::InvalidIdentifier, {other});
                if (!bridgeColumn.isEmpty() || !other.isEmpty())
                    structure.Execute("CREATE TABLE " + result.Bridge + " (" + bridgeColumn + " INTEGER, " + other +
                                      " INTEGER" + (repertory ? ", RemGrade Byte" : "") + ")");
            }
        }

        editors.Execute("BEGIN");
        editorsOpen = true;
        TDISqlite3UniDirQuery q(&editors);
        q.Open("SELECT MAX(DimId)+1 FROM Dimensions");
        // MAX over an empty table yields a row holding NULL, hence the IsNull test and the first
        // number 1.
        result.DimId = q.Eof() || q.IsNull(0) ? 1 : static_cast<int>(q.AsInt64(0));
        q.Close();
        if (repertory) {
            // Counts only numbers from kFirstStructureRepId up, so repertories numbered below it
            // do not influence the next one.
            q.Open("SELECT MAX(RepId)+1 FROM Dimensions WHERE RepId>=" + std::to_string(kFirstStructureRepId));
            result.RepId = q.Eof() || q.IsNull(0) ? kFirstStructureRepId : static_cast<int>(q.AsInt64(0));
            q.Close();
        }
        // A path inside the program folder is stored relative to it.
        QString path = s.Database;
        // cleanPath drops a closing slash and exactly one is added back. With C:/Prog/ as program
        // folder, C:\Prog\Data\a.db3 is stored as Data/a.db3, while C:/Prog2/a.db3 does not count
        // as inside and stays as typed.
        const QString folder = QDir::cleanPath(appFolder) + QLatin1Char('/');
        const QString typed = QDir::fromNativeSeparators(s.Database);
        if (typed.startsWith(folder)) {
            path = typed.mid(folder.size());
            while (path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('\\'))) path.remove(0, 1);
        }
        // An empty password is stored as empty text, not as an encrypted empty string.
        const std::string pwd =
            s.Password.isEmpty() ? std::string() : EncryptString(cp1250::fromUnicode(s.Password), kStructurePasswordKey);
        std::string sql =
            "INSERT INTO Dimensions (DimId, DimName, DimType, DimEditable,DatabasePath, DimTable, DimPKID, DimParentId, "
            "DimOrderId, DimTextCol,DimTextDescCol, DimCustDataCol1, DimCustDataDescCol1, DimNote, RepId, "
            "ResolveHierarchyProblems,UserDimension, OrderID, DataPwd, DimBridgeTable, DimBridgeColName, DimBridgeId) "
            "VALUES (";
        // The values follow the column list above by position. The order column falls back to the
        // text column under automatic sorting, a required custom column is marked by the suffix "
        // (R)", and OrderID starts out equal to DimId.
        sql += std::to_string(result.DimId) + "," + quoted(s.Name) + ",'P',1," + quoted(path) + "," +
               quoted(result.Table) + "," + quoted(s.PrimaryKey) + "," + quoted(s.Parent) + "," +
               quoted(s.ManualSorting ? s.Sort : s.Text) + "," + quoted(s.Text) + "," + quoted(s.Note) + "," +
               quoted(s.Custom.isEmpty() ? QString() : s.Custom + (s.CustomRequired ? " (R)" : "")) + "," +
               quoted(Msg(MsgId::CustomDataCaption)) + "," + quoted(s.Note) + "," +
               (result.RepId ? std::to_string(*result.RepId) : std::string("NULL")) + "," +
               (s.ManualSorting ? "0" : "1") + ",1," + std::to_string(result.DimId) + "," +
               quoted(QString::fromLatin1(pwd.c_str())) + "," + quoted(result.Bridge) + "," + quoted(bridgeColumn) +
               "," + (bridgeDim ? std::to_string(*bridgeDim) : std::string("NULL")) + ")";
        editors.Execute(sql);
        // The tables first: a catalogue row never names tables that were not made.
        if (structureOpen) {
            structure.Execute("COMMIT");
            structureOpen = false;
        }
        editors.Execute("COMMIT");
        editorsOpen = false;
    } catch (...) {
        if (structureOpen) rollback(structure);
        if (editorsOpen) rollback(editors);
        // The connection is closed before the removal because Windows does not delete a file that
        // is still open.
        structure.Close();
        if (created) QFile::remove(fileName);
        throw;
    }
    return result;
}

}  // namespace galv
