#pragma once
// The catalogue of user-defined structures (table Dimensions of editors.db3): the rows the editor's
// grid shows, removal of user structures and the order of the list; and the new-structure dialog's
// validation and saving, free of the dialog's widgets.
#include <QString>
#include <array>
#include <optional>
#include <stdexcept>
#include <vector>

namespace galv {

class TDISQLite3Database;

// A Slovak message for the user (what() is UTF-8).
class EStructureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    QString Message() const { return QString::fromUtf8(what()); }
};

struct TDimensionRow {
    int DimId = 0;
    // Name, sorting, note, user-defined, database, table, structure type, linked structure.
    std::array<QString, 8> Cells;
};
std::array<QString, 8> DimensionGridHeader();
std::vector<TDimensionRow> LoadDimensions(TDISQLite3Database& editors);
// The built-in remedy list's DimId; nullopt when the catalogue has none.
std::optional<int> RemediesDimId(TDISQLite3Database& editors);
bool IsUserDimension(TDISQLite3Database& editors, int dimId);
// Removes the catalogue row of a user structure (its table and database stay); EStructureError
// "Vymazať môžete iba používateľom definované štruktúry." for any other.
void DeleteDimension(TDISQLite3Database& editors, int dimId);
// Writes the order shown (1..n) into OrderID of every row, in one transaction.
void WriteDimensionOrder(TDISQLite3Database& editors, const std::vector<int>& dimIdsShown);

enum class TStrucType { None = 0, Repertory = 1, General = 2, List = 3 };
enum class TStrucOper { None = 0, New = 1, Attach = 2 };
// The dialog's fields, in the order the validation visits them.
enum class TNewStrucField { Type, Operation, Name, Database, Table, PrimaryKey, Parent, Sort, Text, Custom, Bridge, None };

struct TNewStructure {
    TStrucType Type = TStrucType::None;
    TStrucOper Operation = TStrucOper::None;
    QString Name, Note, Database, Password;
    QString Table, PrimaryKey, Parent, Sort, Text, Custom, Bridge;
    bool CustomRequired = false;
    bool ManualSorting = false;
    std::optional<int> BridgeDimId;  // the structure chosen to bridge with
};

struct TNewStrucValidation {
    bool Ok = true;
    QString Message;
    TNewStrucField Field = TNewStrucField::None;
    bool OnDetails = false;  // the field is on the details panel
};
// Trims the texts, fills the defaults of a new structure (Struc, PKID, ParID, TextCol, Bridge) and
// checks the fields in the dialog's order; appFolder resolves a relative database path. Every name
// must be a plain identifier (IsPlainSqlIdentifier) that the engine takes in every statement of the
// editor and the workspace that uses it, and none that it reads as the clock (IsSqlClockName).
TNewStrucValidation ValidateNewStructure(TNewStructure& s, const QString& appFolder);

struct TNewStrucResult {
    int DimId = 0;
    std::optional<int> RepId;
    QString Table, Bridge;  // the names used (Struc1, Bridge2, ... when the defaults were taken)
};
// Creates the tables of a new structure and writes its catalogue row. The structure database's
// tables and the row are committed together: when anything fails, neither is left.
TNewStrucResult SaveNewStructure(const TNewStructure& s, TDISQLite3Database& editors, const QString& appFolder);

// Opens a structure database: created when absent and create is set, else it must exist and be
// readable under the password (EStructureError naming the file otherwise).
void OpenStructureDatabase(TDISQLite3Database& db, const QString& fileName, const QString& password, bool create);

}  // namespace galv
