// The patient file itself: opening, creating, the schema, transactions, SQL helpers, persons, the
// lookup lists and the access password.
#include "patients/core/patdata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <exception>
#include <filesystem>

#include "ground/messages/messages.h"
#include "ground/messages/prompt.h"
#include "patients/core/rtf.h"
#include "storage/base/codepage.h"
#include "storage/services/services.h"

namespace galv {

namespace {

// The fourteen tables, in the order they are created.
const char* const kSchema[] = {
    "CREATE TABLE DataPassword (UserID int NOT NULL, UserName varchar(50) NULL, Password varchar(255) NOT NULL, "
    "PRIMARY KEY (UserID))",
    "CREATE TABLE Person (PersID int NOT NULL, Name varchar(50) NULL, Middlename varchar(50) NULL, "
    "Surname varchar(50) NOT NULL, TitleFront varchar(50) NULL, TitleBack varchar(50) NULL, NumId varchar(50) NULL, "
    "Gender bit NOT NULL, CustomFld1 varchar(50) NULL, City varchar(50) NULL, ZIP varchar(50) NULL, "
    "PhoneMobile varchar(50) NULL, PhoneHome varchar(50) NULL, PhoneWork varchar(50) NULL, E_mail varchar(50) NULL, "
    "Comment varchar(255) NULL, AstroDateBirth VARCHAR(50) NULL, AstroTimeBirth VARCHAR(50) NULL, "
    "AstroTimeZone smallint NULL, AstroPlaceBirthLat int NULL, AstroPlaceBirthLong int NULL, "
    "AstroPlaceBirthName varchar(100) NULL, PRIMARY KEY (PersID))",
    "CREATE TABLE Remedies (TreatTypeId int NOT NULL, RemedyId int NOT NULL, RemedyName varchar(255) NULL, "
    "PRIMARY KEY (RemedyId))",
    "CREATE TABLE ResourceFormatTypes (ResFormatId int NOT NULL, ResFormatText varchar(255) NULL, "
    "PRIMARY KEY (ResFormatId))",
    "CREATE TABLE StateResources (StateResId int NOT NULL, ResFormatId int NOT NULL, ResLink smallint NOT NULL, "
    "ResData blob NOT NULL, ResComment varchar(255) NULL, ResKeywords varchar(255) NULL, PRIMARY KEY (StateResId))",
    "CREATE TABLE States (StateId int NOT NULL, PersId int NOT NULL, StateDate VARCHAR(50) NOT NULL, "
    "AwakeningState smallint NULL, MindState smallint NULL, EmotionsState smallint NULL, EnergyState smallint NULL, "
    "BodyState smallint NULL, StateType varchar(200) NULL, StateComment varchar(255) NULL, PRIMARY KEY (StateId))",
    "CREATE TABLE StatesDetail (StateId int NOT NULL, StateResId int NOT NULL, PRIMARY KEY (StateId, StateResId))",
    "CREATE TABLE StateTexts (StateResId int NOT NULL, TextData blob NOT NULL, PRIMARY KEY (StateResId))",
    "CREATE TABLE TreatmentDetail (TreatmentId int NOT NULL, TreatResId int NOT NULL, "
    "PRIMARY KEY (TreatmentId, TreatResId))",
    "CREATE TABLE TreatmentRemedy (TreatResId int NOT NULL, RemedyID int NOT NULL, PotencyType varchar(100) NULL, "
    "Potency varchar(100) NULL, PRIMARY KEY (TreatResId, RemedyID))",
    "CREATE TABLE TreatmentResources (TreatResId int NOT NULL, ResFormatId int NOT NULL, TreatTypeId int NOT NULL, "
    "ResLink smallint NOT NULL, ResData blob NOT NULL, ResComment varchar(255) NULL, ResKeywords varchar(255) NULL, "
    "PRIMARY KEY (TreatResId))",
    "CREATE TABLE Treatments (TreatmentId int NOT NULL, StateId int NOT NULL, TreatmentStart VARCHAR(50) NOT NULL, "
    "TreatmentComment varchar(255) NULL, PRIMARY KEY (TreatmentId))",
    "CREATE TABLE TreatmentTexts (TreatResId int NOT NULL, TextData blob NOT NULL, PRIMARY KEY (TreatResId))",
    "CREATE TABLE TreatmentTypes (TreatTypeId int NOT NULL, TreatTypeText varchar(255) NULL, PRIMARY KEY (TreatTypeId))",
};

// Open refuses a file that lacks one of these names, so this list and kSchema must change
// together: a name added here without its CREATE TABLE would make freshly built files unopenable.
const char* const kTables[] = {"DataPassword", "Person", "Remedies", "ResourceFormatTypes", "StateResources",
                               "States", "StatesDetail", "StateTexts", "TreatmentDetail", "TreatmentRemedy",
                               "TreatmentResources", "Treatments", "TreatmentTexts", "TreatmentTypes"};


}  // namespace

// Surrounding blanks are dropped, so " 12 " gives 12, while "", "12a" and numbers too big for an
// int throw EConvertError. Methods that take an id as text pass it through here before it goes
// into SQL, so nothing but a number reaches the statement.
int TPatData::ToInt(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok) throw EConvertError(("'" + text + "' is not a valid integer value").toStdString());
    return v;
}

TRichText TRichText::FromRtf(std::string rtf) {
    TRichText t;
    // The plain text has to be derived before the next line moves the RTF out of the parameter.
    t.Plain = RtfPlainText(rtf);
    t.Rtf = std::move(rtf);
    return t;
}

EPatRecordGone::EPatRecordGone() : EPatData(Msg(MsgId::PatRecordGone).toStdString()) {}

TPatData::TPatData() = default;

TPatData::~TPatData() { Close(); }

std::string TPatData::GetDatabasePassword() {
    // Five characters are put in at run time so that the whole value never stands in the binary.
    std::string pwd = "Gq7#pLx2Wm9v";
    // These positions index into the literal above, whose last index is 11; a shorter literal
    // would put the writes out of range. buildDatabase gives the result to new files, so a change
    // here also changes what Open must be given for them.
    pwd[1] = 'v';
    pwd[4] = 'K';
    pwd[6] = '%';
    pwd[8] = 'r';
    pwd[11] = '4';
    return pwd;
}

// A database object may exist while its connection is down, so both conditions are needed.
bool TPatData::IsOpen() const { return FDatabase && FDatabase->Connected(); }

void TPatData::requireOpen() const {
    if (!IsOpen()) throw EPatData(Msg(MsgId::PatDatabaseNotOpen).toStdString());
}

// The file open until now is closed first, so after a failure no file is open. The new connection
// stays in a local variable until every table is found, which keeps FDatabase from ever pointing
// at a half-checked file. SQLite errors and missing tables reach the caller as the same EPatData
// message.
void TPatData::Open(const QString& fileName, const std::string& password) {
    Close();
    auto db = std::make_unique<TDISQLite3Database>(QFile::encodeName(fileName).toStdString());
    // The password has to be set before the connection is opened.
    db->Password = password;
    const auto notPatientFile = [&] { return EPatData(MsgFmt(MsgId::PatNotAPatientFile, {fileName}).toStdString()); };
    try {
        db->Open();
        for (const char* t : kTables)
            if (!VexaServices.TableExists(*db, t)) throw notPatientFile();
    } catch (const ESQLite3&) {
        throw notPatientFile();
    }
    FDatabase = std::move(db);
    fileName_ = fileName;
}

// May be called with nothing open. Setting depth_ to 0 also disarms a TTransaction that is still
// alive: its endWork then returns at once instead of sending COMMIT or ROLLBACK to a connection
// that is gone.
void TPatData::Close() {
    if (FDatabase) FDatabase->Close();
    FDatabase.reset();
    fileName_.clear();
    depth_ = 0;
    // Cases handed over from this file cannot go back into it, nor into the next one.
    handOvers_.clear();
    handOversToDrop_.clear();
}

// The reference is good until the next Close or Open, which destroy the object behind it.
TDISQLite3Database& TPatData::Database() {
    requireOpen();
    return *FDatabase;
}

// A folder set in appFolder_ takes precedence over the one the services report.
QString TPatData::AppFolder() const { return appFolder_.isEmpty() ? VexaServices.GetAppFolder() : appFolder_; }
QString TPatData::FilesFolder() const { return AppFolder() + QStringLiteral("/FILES"); }

// Makes a new file holding the lookup lists of the open one: format types, treatment types and
// remedies. Persons, states, treatments and the access password are not carried over. Returns
// false after showing a message when the target cannot be replaced; SQL errors leave as
// exceptions.
bool TPatData::CreateDatabase(const QString& fileName) {
    requireOpen();
    // The open file cannot be replaced under the running connection (Linux would let us delete it).
    if ((QFileInfo::exists(fileName) && resolvedPath(fileName) == resolvedPath(fileName_)) ||
        (QFileInfo::exists(fileName) && !QFileInfo(fileName).isFile())) {
        Prompt().Error(Msg(MsgId::PatCannotOverwriteFile));
        return false;
    }
    // The rows are turned into finished INSERT statements first, so buildDatabase needs no access
    // to the open file. The list brings its own BEGIN and COMMIT because buildDatabase runs it
    // after the schema transaction has ended.
    std::vector<std::string> copy{"BEGIN TRANSACTION"};
    Query("SELECT * FROM RESOURCEFORMATTYPES", [&](TDISqlite3UniDirQuery& q) {
        copy.push_back(("INSERT INTO ResourceFormatTypes VALUES (" + q.AsQString(0) + ", " + Quote(q.AsQString(1)) + ")")
                           .toStdString());
    });
    Query("SELECT * FROM TreatmentTypes", [&](TDISqlite3UniDirQuery& q) {
        copy.push_back(
            ("INSERT INTO TreatmentTypes VALUES (" + q.AsQString(0) + ", " + Quote(q.AsQString(1)) + ")").toStdString());
    });
    // The INSERT names no columns, so the values must follow kSchema: type id, remedy id, name.
    // The two ids go in unquoted as numbers, and the name goes through Quote.
    Query("SELECT * FROM REMEDIES", [&](TDISqlite3UniDirQuery& q) {
        copy.push_back(("INSERT INTO REMEDIES VALUES (" + q.AsQString(0) + ", " + q.AsQString(1) + ", " +
                        Quote(q.AsQString(2)) + ")")
                           .toStdString());
    });
    copy.push_back("COMMIT TRANSACTION");
    return buildDatabase(fileName, copy);
}

// Works without an open file, since buildDatabase does not touch FDatabase. The lookup lists of
// the new file start empty.
bool TPatData::CreateEmptyDatabase(const QString& fileName) { return buildDatabase(fileName, {}); }

// The statements in copy run in order after the schema is committed, and must handle their own
// transaction. A folder that cannot be made or a failed rename gives a message and false; an SQL
// error is thrown, and the destructor of the work folder still cleans up.
bool TPatData::buildDatabase(const QString& fileName, const std::vector<std::string>& copy) {
    // Built in a private folder beside the target (so no file of the user's can stand in the way) and
    // renamed over the target once complete, so a failure leaves the target as it was. The folder
    // goes with whatever is left in it.
    QTemporaryDir work(QFileInfo(fileName).absolutePath() + QStringLiteral("/.galv-new-XXXXXX"));
    if (!work.isValid()) {
        Prompt().Error(Msg(MsgId::PatCannotOverwriteFile));
        return false;
    }
    const QString temp = work.filePath(QStringLiteral("new.db3"));
    {
        // The inner block makes sure the connection is closed and destroyed before the file is
        // moved.
        TDISQLite3Database target(QFile::encodeName(temp).toStdString());
        target.Password = GetDatabasePassword();
        target.CreateDatabase();
        target.Execute("BEGIN TRANSACTION");
        for (const char* s : kSchema) target.Execute(s);
        target.Execute("COMMIT TRANSACTION");
        for (const std::string& s : copy) target.Execute(s);
        target.Close();
    }
    // A stale journal of the target's name would be rolled back into the new file.
    QFile::remove(fileName + QStringLiteral("-journal"));
    // One rename that replaces the target: it is never missing in between.
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(temp).toStdString()),
                            std::filesystem::path(QFile::encodeName(fileName).toStdString()), ec);
    // The rename reports through ec instead of throwing, so failure ends in a message. The
    // finished file is then still in the work folder and disappears with it.
    if (ec) {
        Prompt().Error(Msg(MsgId::PatCannotOverwriteFile));
        return false;
    }
    return true;
}

// Turns empty remedy names and treatment type texts into a single blank, both tables or neither.
// NULL values stay as they are, because in SQL a comparison of NULL with '' is not true.
void TPatData::FixEmptyNames() {
    TTransaction t(*this);
    Exec("UPDATE REMEDIES SET REMEDYNAME = ' ' WHERE REMEDYNAME = ''");
    Exec("UPDATE TREATMENTTYPES SET TREATTYPETEXT = ' ' WHERE TREATTYPETEXT = ''");
    t.Commit();
}

// Removes three groups: the unnumbered ~Temp$$$ names, the files recorded in FTempFiles, and the
// numbered names from ~Temp$$$0 to ~Temp$$$100 with each extension. Most of these names need not
// exist; QFile::remove just returns false for a missing file, and the result is ignored.
void TPatData::DeleteTempFiles() {
    static const char* const exts[] = {".bmp", ".gif", ".jpg", ".rtf", ".txt", ".wav",
                                       ".mp3", ".avi", ".gvc", ".aif", ".ogg"};
    const QString folder = AppFolder() + QLatin1Char('/');
    for (const char* e : exts) QFile::remove(folder + QStringLiteral("~Temp$$$") + QLatin1String(e));
    for (const QString& f : FTempFiles) QFile::remove(f);
    for (int n = 0; n <= 100; ++n)
        for (const char* e : exts)
            QFile::remove(folder + QStringLiteral("~Temp$$$") + QString::number(n) + QLatin1String(e));
}

// --- transactions ---

TPatData::TTransaction::TTransaction(TPatData& data) : data_(data) { data_.beginWork(); }

// Leaving the scope without Commit, for example through an exception, counts as a failure and
// leads to a rollback. Errors are swallowed because an exception escaping a destructor would end
// the program.
TPatData::TTransaction::~TTransaction() {
    if (done_) return;
    try {
        data_.endWork(false);
    } catch (...) {
    }
}

void TPatData::TTransaction::Commit() {
    // Set before endWork, which may throw: otherwise the destructor would call endWork a second
    // time and take away a level that belongs to an enclosing transaction.
    done_ = true;
    data_.endWork(true);
}

// Transactions nest by counting. The outermost level sends BEGIN and the inner ones just raise
// depth_, since SQLite does not accept a BEGIN inside a transaction.
void TPatData::beginWork() {
    requireOpen();
    if (depth_ == 0) {
        // Runs before any state changes: if BEGIN throws, depth_ is still 0 and the TTransaction
        // was never constructed, so no endWork follows.
        FDatabase->Execute("BEGIN");
        failed_ = false;
        // These lists describe the file work of the current outermost transaction, so leftovers
        // from an earlier one must not be acted on when this one ends.
        copiesMade_.clear();
        copiesToDelete_.clear();
        handOversToDrop_.clear();
    }
    ++depth_;
}

// Closes one level; the database is touched when the outermost one ends. One failed level dooms
// the whole: with an outer and an inner transaction, an inner rollback sets failed_ and lowers
// depth_ from 2 to 1, and the outer Commit then sends ROLLBACK and throws PatChangesNotSaved.
void TPatData::endWork(bool commit) {
    // Reached with depth_ at 0 when the file was closed while a transaction object was still
    // alive.
    if (depth_ <= 0) return;
    if (!commit) failed_ = true;
    if (--depth_ > 0) return;
    std::exception_ptr commitError;
    if (!failed_) {
        try {
            FDatabase->Execute("COMMIT");
        } catch (...) {
            // The error is kept rather than passed on at once, so that the rollback, the file
            // cleanup and the resetting of the lists below still take place. It is rethrown at the
            // end.
            commitError = std::current_exception();
            failed_ = true;
        }
    }
    // Files on disk cannot be rolled back, so their removal waits for the outcome: after a
    // rollback the newly made copies go, and after a commit the copies marked for deletion go.
    // Deleting the latter earlier could leave restored rows without their files.
    if (failed_) {
        // A failing ROLLBACK is ignored, because SQLite may already have ended the transaction
        // itself after certain errors.
        try {
            FDatabase->Execute("ROLLBACK");
        } catch (...) {
        }
        for (const QString& f : copiesMade_) QFile::remove(f);
    } else {
        for (const QString& f : copiesToDelete_) QFile::remove(f);
        for (int id : handOversToDrop_) dropHandOverLater(id);  // depth is 0 now: dropped at once
    }
    copiesMade_.clear();
    copiesToDelete_.clear();
    handOversToDrop_.clear();
    // Remembered in a local variable because failed_ has to be clear before either throw below
    // leaves the method.
    const bool rolledBack = failed_;
    failed_ = false;
    if (commitError) std::rethrow_exception(commitError);
    // A commit after an inner part failed (and its error was caught) must not look like success.
    if (rolledBack && commit) throw EPatData(Msg(MsgId::PatChangesNotSaved).toStdString());
}

// --- SQL helpers ---

QString TPatData::Quote(const QString& text) {
    // Inside an SQL literal an apostrophe has to be doubled, so it's becomes 'it''s'. Without that
    // the text would end the literal early and break the statement.
    return QLatin1Char('\'') + TVexaServices::DoubleChar(text, QLatin1Char('\'')) + QLatin1Char('\'');
}

QString TPatData::Blob(std::string_view bytes) {
    return QString::fromLatin1(TVexaServices::StringToBlobLiteral(bytes));
}

QString TPatData::Stamp(const QDateTime& dt) {
    return QString::fromLatin1(TVexaServices::DateTimeToStamp(TVexaServices::ToDelphiDateTime(dt)));
}

QDateTime TPatData::StampDate(const std::string& stamp) {
    // Only the stamp's own layout is a date; anything else shows as no date at all. The date and the
    // time are read apart: read as one local time, a time in the hour skipped in spring would not exist.
    const QString s = QString::fromStdString(stamp);
    // The layout yyyy-MM-dd HH:mm:ss has 10 + 1 + 8 = 19 characters, with the blank at index 10,
    // so the time starts at index 11 below.
    if (s.size() != 19 || s[10] != QLatin1Char(' ')) return {};
    const QDate date = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(s.mid(11), QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid()) return {};
    return TVexaServices::WallClock(date, time);
}

// Statements go to SQLite as UTF-8, here and in Query, so accented names survive.
void TPatData::Exec(const QString& sql) { ExecUtf8(sql.toUtf8().toStdString()); }

void TPatData::Query(const QString& sql, const std::function<void(TDISqlite3UniDirQuery& q)>& onRow) {
    QueryUtf8(sql.toUtf8().toStdString(), onRow);
}

// Takes the highest id plus one: ids 3 and 7 give 8, and gaps are not filled, but the id of a
// deleted last row is given out again. MAX over an empty table still yields one row, holding NULL,
// which reads as empty text and gives 0. The insert methods here call it inside the transaction of
// their INSERT, so call it there too.
int TPatData::NewId(const char* column, const char* table) {
    QString max;
    Query(QStringLiteral("SELECT MAX (%1) FROM %2").arg(QLatin1String(column), QLatin1String(table)),
          [&](TDISqlite3UniDirQuery& q) { max = q.AsQString(0); });
    return max.isEmpty() ? 0 : max.toInt() + 1;
}

// --- persons ---

int TPatData::NewPersonId() { return NewId("PersID", "Person"); }

// The INSERT names no columns, so the 22 values must stand in the order of the Person table in
// kSchema. Middlename and TitleBack have no counterpart in the values used here and are stored as
// ''. The street goes into CustomFld1.
int TPatData::InsertPerson(const TPersonRec& p) {
    TTransaction t(*this);
    const int id = NewPersonId();
    // Built as bytes: an imported person's texts may run to megabytes, and a chain of QStrings would
    // hold a copy of the whole statement for every piece added after such a text.
    const std::string sql = Statement(
        {"INSERT INTO PERSON VALUES (", id, ", ", SqlText(p.Name), ", '', ", SqlText(p.Surname), ", ",
         SqlText(p.TitleFront), ", '', ", SqlText(p.NumId), ", ", p.Gender ? "1" : "0", ", ", SqlText(p.Street), ", ",
         SqlText(p.City), ", ", SqlText(p.Zip), ", ", SqlText(p.PhoneMobile), ", ", SqlText(p.PhoneHome), ", ",
         SqlText(p.PhoneWork), ", ", SqlText(p.Email), ", ", SqlText(p.Comment), ", ", SqlText(Stamp(p.BirthDate)),
         ", ", SqlText(Stamp(p.BirthTime)), ", ", p.TimeZone, ", ", p.Latitude, ", ", p.Longitude, ", ",
         SqlText(p.PlaceOfBirth), ")"});
    ExecUtf8(sql);
    t.Commit();
    return id;
}

// Columns are named here, so Middlename and TitleBack keep what they hold. When the person is
// gone, the exception leaves before Commit and the transaction, including an enclosing one, is
// rolled back.
void TPatData::UpdatePerson(int persId, const TPersonRec& p) {
    TTransaction t(*this);
    const std::string sql = Statement(
        {"UPDATE PERSON SET NAME = ", SqlText(p.Name), ", SURNAME = ", SqlText(p.Surname), ", TITLEFRONT = ",
         SqlText(p.TitleFront), ", NUMID = ", SqlText(p.NumId), ", CUSTOMFLD1 = ", SqlText(p.Street), ", CITY = ",
         SqlText(p.City), ", ZIP = ", SqlText(p.Zip), ", PHONEMOBILE = ", SqlText(p.PhoneMobile), ", PHONEHOME = ",
         SqlText(p.PhoneHome), ", PHONEWORK = ", SqlText(p.PhoneWork), ", E_MAIL = ", SqlText(p.Email),
         ", COMMENT = ", SqlText(p.Comment), ", GENDER = ", p.Gender ? "1" : "0", ", ASTRODATEBIRTH = ",
         SqlText(Stamp(p.BirthDate)), ", ASTROTIMEBIRTH = ", SqlText(Stamp(p.BirthTime)), ", ASTROTIMEZONE = ",
         p.TimeZone, ", ASTROPLACEBIRTHLAT = ", p.Latitude, ", ASTROPLACEBIRTHLONG = ", p.Longitude,
         ", ASTROPLACEBIRTHNAME = ", SqlText(p.PlaceOfBirth), " WHERE PERSID = ", persId});
    // The change count below belongs to the latest statement, so nothing may run in between.
    // SQLite counts matched rows, even if their values stay the same, so saving an unedited person
    // gives 1 and not 0.
    ExecUtf8(sql);
    // No row changed: another program deleted the person meanwhile.
    if (FDatabase->Changes() == 0) throw EPatRecordGone();
    t.Commit();
}

bool TPatData::PersonStored(int persId) {
    bool found = false;
    Query("SELECT PERSID FROM PERSON WHERE PERSID = " + QString::number(persId),
          [&](TDISqlite3UniDirQuery&) { found = true; });
    return found;
}

// A guard for work that depends on the person's row; it throws the same exception as UpdatePerson
// does for a deleted person.
void TPatData::requirePerson(int persId) {
    if (!PersonStored(persId)) throw EPatRecordGone();
}

// kSchema declares no foreign keys, so nothing is deleted by cascade and the states have to be
// removed explicitly. The nested transaction in DeletePersonStates joins this one, so the person
// and the states go together or not at all. An id that no longer exists is not an error.
void TPatData::DeletePerson(int persId) {
    TTransaction t(*this);
    DeletePersonStates(QString::number(persId));
    Exec("DELETE FROM PERSON WHERE PERSID = " + QString::number(persId));
    t.Commit();
}

void TPatData::DeletePersonStates(const QString& persId) {
    TTransaction t(*this);
    QStringList states;
    // The ids are collected first and the deleting starts after the query has ended, so rows are
    // not removed from States while it is being read.
    Query("SELECT * FROM STATES WHERE PERSID = " + QString::number(ToInt(persId)),
          [&](TDISqlite3UniDirQuery& q) { states << q.AsQString("StateId"); });
    for (const QString& s : states) {
        // Treatments point to their state through StateId, so they are dealt with while the state
        // is still there.
        DeleteStateTreatments(s);
        DeleteState(persId, s);
    }
    t.Commit();
}

// Headers, Widths and the cells of a row are matched by position, nine of each, so a new column
// has to go into all three at the same place. Column 0 holds the person id and is hidden.
TPatGridContent TPatData::FillPersonGrid() {
    TPatGridContent g;
    g.Headers = {QStringLiteral("ID"), QStringLiteral("Priezvisko"), QStringLiteral("Meno"),
                 QStringLiteral("Adresa"), QStringLiteral("Mobil"), QStringLiteral("Telefón (domov)"),
                 QStringLiteral("Telefón (práca)"), QStringLiteral("E-mailová adresa"), QStringLiteral("Popis")};
    g.Widths = {40, 90, 90, 230, 100, 100, 100, 140, 230};
    g.HiddenColumns = {0};
    // With no collation declared for Surname, SQLite sorts by bytes: capitals come before small
    // letters, and accented initials after z.
    Query(QStringLiteral("SELECT * FROM PERSON ORDER BY SURNAME"), [&](TDISqlite3UniDirQuery& q) {
        g.Rows.push_back({q.AsQString("PersID"), q.AsQString("Surname"), q.AsQString("Name"),
                          FormatAddress3(q.AsQString("CustomFld1"), q.AsQString("City"), q.AsQString("ZIP")),
                          q.AsQString("PhoneMobile"), q.AsQString("PhoneHome"), q.AsQString("PhoneWork"),
                          q.AsQString("E_mail"), q.AsQString("Comment")});
    });
    return g;
}

// Supplies the blank form and also the starting point of ShowPerson, so these are the values that
// remain when a person is not found.
TPersonFields TPatData::ClearPersonFields() {
    TPersonFields f;
    f.Person.BirthDate = f.Person.BirthTime = TVexaServices::WallClockNow();
    f.North = false;  // South ends up selected, East too
    f.West = false;
    return f;
}

// Check Found before using the result: for an unknown id it stays false and the fields are those
// of ClearPersonFields.
TPersonFields TPatData::ShowPerson(int persId) {
    TPersonFields f = ClearPersonFields();
    Query("SELECT * FROM PERSON WHERE PERSID = " + QString::number(persId), [&](TDISqlite3UniDirQuery& q) {
        if (f.Found) return;
        f.Found = true;
        TPersonRec& p = f.Person;
        p.Name = q.AsQString("Name");
        p.Surname = q.AsQString("Surname");
        p.TitleFront = q.AsQString("TitleFront");
        p.NumId = q.AsQString("NumId");
        p.Street = q.AsQString("CustomFld1");
        p.City = q.AsQString("City");
        p.Zip = q.AsQString("ZIP");
        p.Comment = q.AsQString("Comment");
        p.PhoneMobile = q.AsQString("PhoneMobile");
        p.PhoneHome = q.AsQString("PhoneHome");
        p.PhoneWork = q.AsQString("PhoneWork");
        p.Email = q.AsQString("E_mail");
        // Reduced to 1 or 0, the two values that InsertPerson and UpdatePerson write.
        p.Gender = q.AsInteger("Gender") ? 1 : 0;
        // The stamp getters give 30 December 1899 and midnight for texts they cannot read.
        const auto field = [](auto getter, const std::string& s, int fallback) {
            try {
                return getter(s);
            } catch (const std::exception&) {
                return fallback;
            }
        };
        const std::string ds = q.AsUtf8("AstroDateBirth"), ts = q.AsUtf8("AstroTimeBirth");
        // Year, month and day are read one by one, so each can fall back separately and the
        // mixture may be no real day, such as 31 February. The check below then replaces the whole
        // date.
        QDate date(field(TVexaServices::StampYear, ds, 1899), field(TVexaServices::StampMonth, ds, 12),
                   field(TVexaServices::StampDay, ds, 30));
        if (!date.isValid()) date = QDate(1899, 12, 30);
        p.BirthDate = TVexaServices::WallClock(date, QTime(0, 0));
        QTime time(field(TVexaServices::StampHour, ts, 0), field(TVexaServices::StampMinute, ts, 0),
                   field(TVexaServices::StampSecond, ts, 0));
        if (!time.isValid()) time = QTime(0, 0);
        // The time of birth is put on 30 December 1899, day zero of Delphi's date count, so that
        // the value stands for a time of day alone. The date of birth above is likewise set to
        // midnight.
        p.BirthTime = TVexaServices::WallClock(QDate(1899, 12, 30), time);
        p.PlaceOfBirth = q.AsQString("AstroPlaceBirthName");
        p.Latitude = q.AsInteger("AstroPlaceBirthLat");
        p.Longitude = q.AsInteger("AstroPlaceBirthLong");
        p.TimeZone = q.AsInteger("AstroTimeZone");
        bool neg = false;
        // The sign holds the side: negative latitudes are South and negative longitudes are West.
        // A stored 0 is not negative and so shows as North and East.
        DecodeLatitude(p.Latitude, f.LatDegrees, f.LatMinutes, neg);
        f.North = !neg;
        DecodeCoordinate(p.Longitude, f.LongDegrees, f.LongMinutes, f.LongSeconds, neg);
        f.West = neg;
    });
    return f;
}

// Packs an angle into decimal digit groups: 48 degrees, 8 minutes, 55 seconds give 480000 + 800 +
// 55 = 480855, or -480855 when negative. Minutes and seconds must stay below 100, or they would
// run into the next group. Text that is not a number throws from ToInt.
int TPatData::EncodeCoordinate(const QString& degrees, const QString& minutes, bool negative, const QString& seconds) {
    const int v = ToInt(degrees) * 10000 + ToInt(minutes) * 100 + ToInt(seconds);
    return negative ? -v : v;
}

// Reverses EncodeCoordinate: 480855 gives 480855 / 10000 = 48 degrees, 855 / 100 = 8 minutes and
// the remaining 55 seconds. The parts come out positive and the sign goes into negative.
void TPatData::DecodeCoordinate(int value, int& degrees, int& minutes, int& seconds, bool& negative) {
    degrees = minutes = seconds = 0;
    negative = false;
    if (value == 0) return;
    negative = value < 0;
    // Widened before negating, because the smallest int has no positive counterpart in an int.
    const long long v = value < 0 ? -static_cast<long long>(value) : value;
    degrees = static_cast<int>(v / 10000);
    minutes = static_cast<int>((v % 10000) / 100);
    seconds = static_cast<int>(v - degrees * 10000LL - minutes * 100LL);
}

// Uses the layout of EncodeCoordinate with the seconds group left at 00, so 48 degrees 9 minutes
// give 480900 and both kinds can be read by DecodeCoordinate.
int TPatData::EncodeLatitude(const QString& degrees, const QString& minutes, bool negative) {
    const int v = ToInt(degrees) * 10000 + ToInt(minutes) * 100;
    return negative ? -v : v;
}

void TPatData::DecodeLatitude(int value, int& degrees, int& minutes, bool& negative) {
    // Any seconds in the stored value are dropped: 480855 is shown as 48 degrees 8 minutes.
    int seconds = 0;
    DecodeCoordinate(value, degrees, minutes, seconds, negative);
}

QString TPatData::FormatAddress3(const QString& a, const QString& b, const QString& c) {
    return FormatAddress(a, b, c, QString());
}

// Empty parts leave no stray comma: "Main 5", "" and "94901" give "Main 5, 94901", and with an
// empty first part the text starts at the next one that is filled.
QString TPatData::FormatAddress(const QString& a, const QString& b, const QString& c, const QString& d) {
    QString r = a;
    for (const QString* s : {&b, &c, &d}) {
        if (s->isEmpty()) continue;
        if (!r.isEmpty()) r += QStringLiteral(", ");
        r += *s;
    }
    return r;
}

// Accepts the digits 0 to 9 and nothing else, so signs, blanks, decimal points and digits of other
// scripts fail. Length is not limited, so a long run of digits passes here and is still refused by
// ToInt.
bool TPatData::IsNumeric(const QString& text) {
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// --- lookup lists ---

QStringList TPatData::LoadTreatmentTypes() {
    QStringList out;
    Query(QStringLiteral("SELECT * FROM TREATMENTTYPES ORDER BY TREATTYPEID"),
          [&](TDISqlite3UniDirQuery& q) { out << q.AsQString("TreatTypeText"); });
    return out;
}

TListContent TPatData::FillTreatmentTypeCombo() {
    TListContent c;
    c.Items = LoadTreatmentTypes();
    // Preselects the second entry; with one entry or none nothing is selected.
    c.Selected = c.Items.size() > 1 ? 1 : -1;
    return c;
}

namespace {
// Shared frame for the two-column lists: a hidden id and one text column. The text column takes
// the grid width less 45, so a width of 400 gives 355.
TPatGridContent idTextGrid(const QString& header, int gridWidth) {
    TPatGridContent g;
    g.Headers = {QStringLiteral("ID"), header};
    g.Widths = {40, gridWidth - 45};
    g.HiddenColumns = {0};
    return g;
}
}  // namespace

TPatGridContent TPatData::FillTreatmentTypeGrid(int gridWidth) {
    TPatGridContent g = idTextGrid(QStringLiteral("Typ lieku"), gridWidth);
    Query(QStringLiteral("SELECT * FROM TREATMENTTYPES TreatTypeText"),
          [&](TDISqlite3UniDirQuery& q) { g.Rows.push_back({q.AsQString(0), q.AsQString(1)}); });
    return g;
}

int TPatData::NewTreatmentTypeId() { return NewId("TREATTYPEID", "TREATMENTTYPES"); }

// The id is fetched and used within one transaction, and it is returned so that the caller can
// refer to the new row.
int TPatData::InsertTreatmentType(const QString& text) {
    TTransaction t(*this);
    const int id = NewTreatmentTypeId();
    const std::string sql = Statement({"INSERT INTO TREATMENTTYPES VALUES (", id, ", ", SqlText(text), ")"});
    ExecUtf8(sql);
    t.Commit();
    return id;
}

void TPatData::UpdateTreatmentType(int typeId, const QString& text) {
    Exec("UPDATE TREATMENTTYPES SET TREATTYPETEXT = " + Quote(text) + " WHERE TREATTYPEID = " + QString::number(typeId));
}

void TPatData::DeleteTreatmentType(const QString& typeId) {
    // The id arrives as text; ToInt throws before any SQL runs if it is not a number.
    Exec("DELETE FROM TREATMENTTYPES WHERE TREATTYPEID = " + QString::number(ToInt(typeId)));
}

// Gives the id of the first matching type, or -1 if there is none. The -1 matters because 0 is a
// real id: NewId gives it to the first row of an empty table.
int TPatData::TreatmentTypeExists(const QString& text) {
    int id = -1;
    const std::string sql = Statement({"SELECT * FROM TREATMENTTYPES WHERE TREATTYPETEXT = ", SqlText(text)});
    QueryUtf8(sql, [&](TDISqlite3UniDirQuery& q) {
        if (id < 0) id = q.AsInteger("TreatTypeId");
    });
    return id;
}

int TPatData::GetTreatmentTypeId(const QString& text) {
    int id = -1;
    const std::string sql = Statement({"SELECT TREATTYPEID FROM TREATMENTTYPES WHERE TREATTYPETEXT = ", SqlText(text)});
    QueryUtf8(sql, [&](TDISqlite3UniDirQuery& q) {
        if (id < 0) id = q.AsInteger(0);
    });
    // A missing type comes back as 0 here, not -1, so a caller that must tell "missing" from the
    // type with id 0 has to ask TreatmentTypeExists.
    return id < 0 ? 0 : id;
}

// An unknown id gives an empty text, not an exception.
QString TPatData::GetTreatmentTypeText(int typeId) {
    QString text;
    bool found = false;
    Query("SELECT * FROM TREATMENTTYPES WHERE TREATTYPEID = " + QString::number(typeId),
          [&](TDISqlite3UniDirQuery& q) {
              if (!found) text = q.AsQString("TreatTypeText");
              found = true;
          });
    return text;
}

QStringList TPatData::LoadRemediesOfType(int typeId) {
    QStringList out;
    Query("SELECT * FROM REMEDIES WHERE TREATTYPEID = " + QString::number(typeId) + " ORDER BY REMEDYNAME",
          [&](TDISqlite3UniDirQuery& q) { out << q.AsQString("RemedyName"); });
    return out;
}

TListContent TPatData::FillRemedyCombo(int typeId) {
    TListContent c;
    c.Items = LoadRemediesOfType(typeId);
    // Preselects the first remedy, unlike the type list, which starts at its second entry.
    c.Selected = c.Items.isEmpty() ? -1 : 0;
    return c;
}

TPatGridContent TPatData::FillRemedyGrid(int typeId, int gridWidth) {
    TPatGridContent g = idTextGrid(QStringLiteral("Názov lieku"), gridWidth);
    Query("SELECT * FROM REMEDIES WHERE TreatTypeID = " + QString::number(typeId) + " ORDER BY REMEDYNAME",
          [&](TDISqlite3UniDirQuery& q) { g.Rows.push_back({q.AsQString("RemedyId"), q.AsQString("RemedyName")}); });
    return g;
}

int TPatData::NewRemedyId() { return NewId("RemedyID", "REMEDIES"); }

// The type id comes before the remedy id, as in kSchema. RemedyId alone is the primary key, so ids
// are counted across all types and not per type.
int TPatData::InsertRemedy(const QString& name, int typeId) {
    TTransaction t(*this);
    const int id = NewRemedyId();
    const std::string sql = Statement({"INSERT INTO REMEDIES VALUES (", typeId, ", ", id, ", ", SqlText(name), ")"});
    ExecUtf8(sql);
    t.Commit();
    return id;
}

void TPatData::UpdateRemedy(int remedyId, const QString& name) {
    Exec("UPDATE REMEDIES SET REMEDYNAME = " + Quote(name) + " WHERE REMEDYID = " + QString::number(remedyId));
}

void TPatData::DeleteRemedy(int remedyId) { Exec("DELETE FROM REMEDIES WHERE REMEDYID = " + QString::number(remedyId)); }

// A name counts as taken within its own type; the same name may stand under another type.
bool TPatData::RemedyNameExists(const QString& name, int typeId) {
    bool found = false;
    Query("SELECT * FROM REMEDIES WHERE REMEDYNAME = " + Quote(name) + " AND TREATTYPEID = " + QString::number(typeId),
          [&](TDISqlite3UniDirQuery&) { found = true; });
    return found;
}

// Returns the first match, or -1 when the type has no remedy of that name. The lookup is exact,
// since = on text is case-sensitive by default in SQLite.
int TPatData::GetRemedyId(int typeId, const QString& name) {
    int id = -1;
    const std::string sql =
        Statement({"SELECT * FROM REMEDIES WHERE TREATTYPEID = ", typeId, " AND REMEDYNAME = ", SqlText(name)});
    QueryUtf8(sql, [&](TDISqlite3UniDirQuery& q) {
        if (id < 0) id = q.AsInteger("RemedyId");
    });
    return id;
}

QString TPatData::GetRemedyName(int remedyId) {
    QString name;
    bool found = false;
    Query("SELECT * FROM REMEDIES WHERE REMEDYID = " + QString::number(remedyId), [&](TDISqlite3UniDirQuery& q) {
        if (!found) name = q.AsQString("RemedyName");
        found = true;
    });
    return name;
}

// The result tells whether a password row exists, so a stored empty password (true) differs from
// none being set (false). The first row counts if there are several.
bool TPatData::GetPassword(QString& password) {
    password.clear();
    bool found = false;
    Query(QStringLiteral("SELECT * FROM DATAPASSWORD"), [&](TDISqlite3UniDirQuery& q) {
        if (!found) password = q.AsQString("Password");
        found = true;
    });
    return found;
}

// The old rows are deleted and one row with UserID 0 is written, so GetPassword finds a single
// entry. Both steps share a transaction: if the INSERT fails, the former password stays in force.
void TPatData::SetPassword(const QString& password) {
    TTransaction t(*this);
    Exec(QStringLiteral("DELETE FROM DATAPASSWORD"));
    Exec("INSERT INTO DATAPASSWORD VALUES (0, 'PWD', " + Quote(password) + ")");
    t.Commit();
}

}  // namespace galv
