#pragma once
// The patient store: the one class that reads and writes the patient database (persons, diagnoses
// with their objects, treatments, lookup lists, the access password). SQL is built as text; every
// compound write runs in one transaction, which nests, so an operation called inside another (or
// inside an import's per-person transaction) joins the outer one. Files copied into FILES by a write
// that fails are removed, and copies of deleted objects are removed only once the delete committed.
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "patients/core/patrecords.h"
#include "storage/db/sqlitedb.h"

namespace galv {

// A refusal of the store with a Slovak text for the user (not a patient file, no file open, ...).
class EPatData : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A save refused because its record, or the record it belongs to, is no longer stored (another
// running program on the same file deleted it): nothing was written, and what the window shows is
// out of date.
class EPatRecordGone : public EPatData {
public:
    EPatRecordGone();
};

// Object formats (ResFormatId).
namespace patformat {
constexpr int RichText = 0, Text = 1, Bitmap = 2, Wave = 3, Mp3 = 4, Rtf = 5, Case = 6, Jpeg = 7, Video = 8,
              Gif = 9, Aiff = 10, Ogg = 11, Other = 255;
// ".txt" for 1 and so on; empty for 0, 255 and unknown ids.
QString Extension(int formatId);
// The format of a file name's extension (case-insensitive; ".jpeg" too); 255 when unknown.
int FromFileName(const QString& fileName);
// The plain text the search keeps of a file: code page 1250 with CR LF line ends for format 1, the
// text of an RTF document for format 5 (a file that is not RTF is read as plain text).
std::string PlainTextOf(int formatId, std::string_view bytes);
}  // namespace patformat

// One piece of a statement built as bytes (TPatData::Statement): SQL as written, a number, a quoted
// text value (SqlText) or the blob literal of bytes (SqlBlob), which are only viewed, never copied,
// until the statement is written.
class TSqlPart {
public:
    TSqlPart(const char* sql) : view_(sql) {}
    TSqlPart(int number) : kind_(Kind::Own), own_(std::to_string(number)) {}
    size_t Size() const;
    void AppendTo(std::string& out) const;

private:
    friend TSqlPart SqlText(const QString& text);
    friend TSqlPart SqlBlob(std::string_view bytes);
    enum class Kind { Sql, Own, Blob };
    TSqlPart(Kind kind, std::string own, std::string_view view) : kind_(kind), own_(std::move(own)), view_(view) {}
    Kind kind_ = Kind::Sql;
    std::string own_;
    std::string_view view_;
};
// A text value in single quotes with inner quotes doubled (TPatData::Quote), as UTF-8.
TSqlPart SqlText(const QString& text);
// X'..' of the bytes; they must outlive the statement's building.
TSqlPart SqlBlob(std::string_view bytes);

// Unique names in one folder for a run of copies that nothing else writes into meanwhile (one
// import): the names are those of TPatData::GetUniqueFileName, but the number to try next is kept per
// name, so the thousandth copy of one name takes one look at the folder instead of a thousand.
class TUniqueNames {
public:
    explicit TUniqueNames(QString folder);
    // The full name of a file that does not exist yet (the folder is made when missing).
    QString Next(const QString& name);
    // Looks at the folder so far.
    int Probes() const { return probes_; }

private:
    QString folder_;
    bool folderMade_ = false;
    std::map<QString, int> next_;  // base name and extension -> the number to try next; -1: none yet
    int probes_ = 0;
};

// What became of a case handed back by the main window.
enum class TCaseStoreResult {
    Stored,
    Refused,   // the hand-over is no longer in force; the user is told
    Deferred,  // asked while another operation holds a transaction open: nothing written or said
};
// Who saved the case: a refusal is told at every save of the user's, but once per file to the autosave.
enum class TCaseStoreRequest { UserSave, Autosave };

class TPatData {
public:
    TPatData();
    ~TPatData();
    TPatData(const TPatData&) = delete;
    TPatData& operator=(const TPatData&) = delete;

    // --- the file ---
    static std::string GetDatabasePassword();
    // Opens a patient file; throws EPatData when it is not one (the store is then closed). The
    // benchmarks open a plain copy with an empty password to compare.
    void Open(const QString& fileName, const std::string& password = GetDatabasePassword());
    void Close();
    bool IsOpen() const;
    QString FileName() const { return fileName_; }
    // A new, filled file beside the open one; false (after the message) when the target is refused.
    bool CreateDatabase(const QString& fileName);
    // A new file with the schema and nothing else (for the tools that make the first one).
    static bool CreateEmptyDatabase(const QString& fileName);
    void FixEmptyNames();
    TDISQLite3Database& Database();
    // The program folder: FILES and the temporary object files live there.
    QString AppFolder() const;
    void SetAppFolder(const QString& folder) { appFolder_ = folder; }
    QString FilesFolder() const;
    void DeleteTempFiles();
    const QStringList& TempFiles() const { return FTempFiles; }

    // --- transactions ---
    // Joins the running transaction, or starts one; the outermost end commits or rolls back and acts
    // on the FILES copies collected meanwhile.
    class TTransaction {
    public:
        explicit TTransaction(TPatData& data);
        ~TTransaction();  // rolls back unless committed
        void Commit();
        TTransaction(const TTransaction&) = delete;
        TTransaction& operator=(const TTransaction&) = delete;

    private:
        TPatData& data_;
        bool done_ = false;
    };
    // For tests: called with every statement before it runs; it may throw to inject a failure.
    std::function<void(const std::string& sql)> BeforeStatement;

    // --- persons ---
    int NewPersonId();
    int InsertPerson(const TPersonRec& p);
    // Refused (EPatRecordGone) when the person is no longer stored.
    void UpdatePerson(int persId, const TPersonRec& p);
    void DeletePerson(int persId);
    void DeletePersonStates(const QString& persId);
    TPatGridContent FillPersonGrid();
    TPersonFields ShowPerson(int persId);
    static TPersonFields ClearPersonFields();
    static int EncodeCoordinate(const QString& degrees, const QString& minutes, bool negative, const QString& seconds);
    static void DecodeCoordinate(int value, int& degrees, int& minutes, int& seconds, bool& negative);
    static int EncodeLatitude(const QString& degrees, const QString& minutes, bool negative);
    static void DecodeLatitude(int value, int& degrees, int& minutes, bool& negative);
    static QString FormatAddress3(const QString& a, const QString& b, const QString& c);
    static QString FormatAddress(const QString& a, const QString& b, const QString& c, const QString& d);
    static bool IsNumeric(const QString& text);

    // Whether the person is stored; whether the diagnosis is stored with its person (who must be
    // persId when that is not negative).
    bool PersonStored(int persId);
    bool StateStored(int stateId, int persId = -1);

    // --- diagnoses and objects ---
    int NewStateId();
    int NewStateResId();
    // The id a new diagnosis or object is written under, with any rows still keyed by it dropped: new ids
    // are the highest plus one, so such rows were left by a record deleted without them (by an older
    // program), and the new record must not take them over as its own. Inside the writing transaction.
    int TakeNewStateId();
    int TakeNewStateResId();
    // Diagnoses of a person (-1: none) in date order.
    TPatGridContent FillStatesGrid(int persId);
    // Saves of a diagnosis are refused (EPatRecordGone) when the person, or the diagnosis edited, is no
    // longer stored; with persId given, also when the diagnosis stored under that id is another person's.
    int InsertState(int persId, const TStateRec& s, const TRichText& text, std::vector<TObjectNodeRec>& objects);
    void UpdateState(int stateId, const TStateRec& s, const TRichText& text, std::vector<TObjectNodeRec>& objects,
                     int persId = -1);
    void DeleteState(const QString& persId, const QString& stateId);
    void DeleteStateResource(int stateResId);
    bool GetStateRtf(const QString& stateId, std::string& rtf);
    // The type list is the window's ("chronický", "akútny", "kontrola").
    TStateFields ShowState(int persId, const QString& stateId, const QStringList& typeList);
    static TStateFields ClearStateFields();
    // The scales of one diagnosis or, with latest, of the person's most recent one; false: none.
    bool LoadStateScales(int persId, const QString& stateId, bool latest, TStateScales& scales);
    // Objects of a diagnosis other than its own text, in the engine's order.
    std::vector<TObjectNodeRec> StateObjects(int stateId);
    // Writes the object's content to target; true when the target holds it (also when it is the source).
    bool SaveObjectToFile(int stateResId, const QString& target, bool quiet, const QString& source);
    // A file holding the object's content; empty when there is none (no row, no name, missing copy).
    QString ExtractObjectToTemp(int stateResId);
    // The data side of opening a stored object: the file to show (empty after the message when the
    // object's file is gone or there is no row), its format and whether it is deleted on close.
    struct TOpenedObject {
        QString FileName;
        int FormatId = 0;
        QString Title;
        bool DeleteOnClose = false;
    };
    // beforeExtract gets the object's format once its row is read and may stop the opening (false)
    // before anything is written.
    TOpenedObject OpenObject(int stateResId, bool soundAvailable,
                             const std::function<bool(int formatId)>& beforeExtract = {});
    // True for a file ExtractObjectToTemp wrote in this run to hand a stored case over, whatever
    // became of its object since.
    bool IsHandOverFile(const QString& fileName) const;
    // A case of the main window saved into a hand-over file: written back when the file is registered
    // for an object of the open file, otherwise refused. A registration is made when
    // ExtractObjectToTemp writes the file and dropped when its object is deleted (or the person, or an
    // import replaces the person) and when the file is closed or another opened, so an object that
    // later gets the same id is never written by mistake. While a transaction is open (an import asks
    // its questions inside one) the save is deferred: it must not become part of work that may still
    // roll back.
    TCaseStoreResult StorePatientCase(const QString& fileName, const std::string& bytes,
                                      TCaseStoreRequest request = TCaseStoreRequest::UserSave);

    static int PosFrom(std::string_view sub, std::string_view text, int start);
    static int LastPos(std::string_view sub, std::string_view text);
    static QString GetUniqueFileName(const QString& name, const QString& folder);
    // Writes bytes into FILES under a unique name from names (a new file, never one that is there);
    // returns the full name. Throws EPatData when the file cannot be written whole.
    QString WriteToFilesFolder(const QString& name, std::string_view bytes, TUniqueNames& names);
    // The part of a path after its last separator of either kind.
    static QString ExtractFileName(const QString& path);
    // Copies into FILES under a unique name; throws EPatData when the copy fails.
    QString CopyToFilesFolder(const QString& path);
    // A storage-1 ResData names a file in FILES only when it is a plain name.
    static bool IsPlainFileName(const std::string& name);
    // The file of a copied (1) or linked (2) object; empty for a stored one or a copy whose name is
    // not plain.
    QString StoredObjectPath(int resLink, const std::string& resData) const;

    // --- treatments and history ---
    int NewTreatmentId();
    int NewTreatResId();
    TPatGridContent FillTreatmentGrid(int stateId);
    // Saves of a treatment are refused (EPatRecordGone) when its diagnosis or that diagnosis's person is
    // no longer stored, or (edited) the treatment itself; with stateId or persId given, also when the
    // record under that id now belongs to another diagnosis or person.
    int InsertTreatment(int stateId, const QString& typeText, const TRichText& notes, const QString& dosage,
                        const QString& potency, const QString& potencyType, const QString& remedyName,
                        const QDateTime& start, int persId = -1);
    // An imported treatment's: the notes as their RTF document alone, whose plain text is read from
    // the document once the document is stored, and the remedy text as it is to be stored (the remedy
    // name, the type's text, or a free text).
    int InsertTreatment(int stateId, const QString& typeText, std::string_view notesRtf, const QString& remedyText,
                        const QString& dosage, const QString& potency, const QString& potencyType,
                        const QString& remedyName, const QDateTime& start);
    void UpdateTreatment(int treatmentId, int treatResId, const TRichText& notes, const QString& dosage,
                         const QString& potency, const QString& potencyType, const QString& remedyName,
                         const QString& typeText, const QDateTime& start, int stateId = -1, int persId = -1);
    void DeleteTreatment(const QString& treatResId);
    void DeleteStateTreatments(const QString& stateId);
    TTreatmentFields ShowTreatment(int treatResId);
    TTreatmentFields ClearTreatmentFields();
    int GetStateIdOfTreatment(int treatmentId);
    // Diagnosis nodes with their treatments; the nodes of historyStateId or historyTreatmentId are
    // marked selected (the first node when both are -1).
    std::vector<THistoryNodeRec> FillHistoryTree(int persId, int historyStateId = -1, int historyTreatmentId = -1);
    bool ShowHistoryState(const QString& persId, const QString& stateId, std::string& rtf,
                          std::vector<TObjectNodeRec>& objects);
    bool ShowHistoryTreatment(int treatResId, std::string& rtf);
    static QString PotencyText(const QString& potencyType, const QString& potency);
    static const QStringList& PotencyTypes();

    // --- lookup lists and password ---
    TListContent FillTreatmentTypeCombo();
    QStringList LoadTreatmentTypes();
    TPatGridContent FillTreatmentTypeGrid(int gridWidth);
    int NewTreatmentTypeId();
    int InsertTreatmentType(const QString& text);
    void UpdateTreatmentType(int typeId, const QString& text);
    void DeleteTreatmentType(const QString& typeId);
    int TreatmentTypeExists(const QString& text);
    int GetTreatmentTypeId(const QString& text);
    QString GetTreatmentTypeText(int typeId);
    TListContent FillRemedyCombo(int typeId);
    QStringList LoadRemediesOfType(int typeId);
    TPatGridContent FillRemedyGrid(int typeId, int gridWidth);
    int NewRemedyId();
    int InsertRemedy(const QString& name, int typeId);
    void UpdateRemedy(int remedyId, const QString& name);
    void DeleteRemedy(int remedyId);
    bool RemedyNameExists(const QString& name, int typeId);
    int GetRemedyId(int typeId, const QString& name);
    QString GetRemedyName(int remedyId);
    bool GetPassword(QString& password);
    void SetPassword(const QString& password);

    // A number passed as text (ids from grid cells, coordinate fields): the platform's conversion,
    // EConvertError when it is not an integer.
    static int ToInt(const QString& text);

    // SQL helpers shared with the exchange files and galvtool.
    static QString Quote(const QString& text);
    static QString Blob(std::string_view bytes);
    static QString Stamp(const QDateTime& dt);
    // The date of a stamp, invalid when the text does not parse.
    static QDateTime StampDate(const std::string& stamp);
    // Runs one statement of the store (through BeforeStatement).
    void Exec(const QString& sql);
    // The same for a statement built as UTF-8 bytes.
    void ExecUtf8(const std::string& sql);
    // A statement of the parts as UTF-8, written once into a buffer of its final length: one that
    // carries object content holds it once, as its literal, and nothing else.
    static std::string Statement(std::initializer_list<TSqlPart> parts);
    // Runs a query and hands each row to onRow; columns by index.
    void Query(const QString& sql, const std::function<void(TDISqlite3UniDirQuery& q)>& onRow);
    // The same for a query built as UTF-8 bytes.
    void QueryUtf8(const std::string& sql, const std::function<void(TDISqlite3UniDirQuery& q)>& onRow);
    // Stores a document's search text under its resource id in table (STATETEXTS or TREATMENTTEXTS). The
    // text, which may be twice its document, is let go before its statement runs.
    void InsertSearchText(const char* table, int resId, std::string plain);
    int NewId(const char* column, const char* table);

private:
    friend class TTransaction;
    void requireOpen() const;
    // The canonical path of an existing file, else the absolute one: the same file compares equal.
    static QString resolvedPath(const QString& path);
    static bool buildDatabase(const QString& fileName, const std::vector<std::string>& copy);
    void beginWork();
    void endWork(bool commit);
    void insertObject(int stateId, TObjectNodeRec& node);
    void insertOwnText(int stateId, const TRichText& text);
    // A FILES copy to delete once the outermost transaction commits.
    void deleteCopyLater(const std::string& resData);
    int insertTreatment(int stateId, int persId, const QString& typeText, std::string_view rtf,
                        const std::function<std::string()>& plainText, const QString& remedyText,
                        const QString& dosage, const QString& potency, const QString& potencyType,
                        const QString& remedyName, const QDateTime& start);
    // Throw EPatRecordGone unless the record is stored as the window showed it (see StateStored).
    void requirePerson(int persId);
    void requireState(int stateId, int persId);
    void requireTreatment(int treatmentId, int treatResId, int stateId, int persId);
    void insertTreatmentRemedy(int treatResId, int typeId, const QString& remedyName, const QString& potencyType,
                               const QString& potency);

    std::unique_ptr<TDISQLite3Database> FDatabase;
    QString fileName_;
    QString appFolder_;
    QStringList FTempFiles;
    // Hand-over files written by this store: file -> (canonical database path, object id).
    std::map<QString, std::pair<QString, int>> handOvers_;
    std::vector<int> handOversToDrop_;  // objects deleted in the running transaction
    // Drops the registrations of an object once its deletion is committed.
    void dropHandOverLater(int stateResId);
    QSet<QString> refusedShown_;
    int depth_ = 0;
    bool failed_ = false;  // an inner transaction failed: the outermost end rolls back
    QStringList copiesMade_;      // removed when the outermost transaction rolls back
    QStringList copiesToDelete_;  // removed when it commits
};

}  // namespace galv
