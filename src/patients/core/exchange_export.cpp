// The exchange-file writer: persons with their diagnoses, objects and treatments in the file's
// little-endian layout, texts in code page 1250.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <filesystem>
#include <limits>
#include <map>
#include <memory>

#include "ground/messages/messages.h"
#include "ground/messages/prompt.h"
#include "patients/core/exchange.h"
#include "patients/core/exchange_archive.h"
#include "storage/base/codepage.h"
#include "storage/crypto/filecipher.h"
#include "storage/services/services.h"

namespace galv {

namespace {

// The member defaults spell the empty stamp, so resetting a value to {} yields exactly that date
// and time. The members run from year to second in the order in which stampParts fills them by
// position.
struct TStampParts {
    int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;
};

// The stamp is checked as a whole before its parts are read, and a failure anywhere gives the
// complete empty stamp, never a mix of read and default parts. The date and the time writers both
// go through here, so they treat a bad stamp alike.
TStampParts stampParts(const std::string& stamp) {
    TStampParts p;
    try {
        TVexaServices::StampToDateTime(stamp);  // validates the whole stamp
        p = {TVexaServices::StampYear(stamp),   TVexaServices::StampMonth(stamp),  TVexaServices::StampDay(stamp),
             TVexaServices::StampHour(stamp),   TVexaServices::StampMinute(stamp), TVexaServices::StampSecond(stamp)};
    } catch (const std::exception&) {
        p = {};
    }
    return p;
}

// One object of a diagnosis as the writer carries it.
struct TExportObject {
    // A link of 0 means the content sits in the row itself, 1 means a copy found through
    // StoredObjectPath, and for other values the data is taken as the path.
    int format = 0, link = 0;
    std::string data;  // ResData: the content, or the copy's name / the linked path
    std::string comment, keywords;  // UTF-8, as stored
    int id = 0;  // StateResId, for reading a stored content when it is written
};

// Writes the texts of one person in code page 1250 and notes the first one that loses characters.
class TTextWriter {
public:
    // The writer keeps a reference to the buffer, not a copy. Its texts therefore land in sequence
    // with the numbers that writeExchange appends directly, and a flush may empty the string
    // between fields without disturbing it.
    TTextWriter(std::string& out, TUnwritableText* unwritable) : out_(out), unwritable_(unwritable) {}
    void SetPerson(const QString& person) { person_ = person; }
    void Put(std::string_view utf8, MsgId field) { Put(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())), field); }
    void Put(const QString& text, MsgId field) {
        // A filled Field doubles as the mark that a loss was already noted, so later ones do not
        // overwrite the first. Without a record to fill, the check is skipped and the text is
        // still written.
        if (unwritable_ && unwritable_->Field.isEmpty() && !cp1250::canEncode(text)) *unwritable_ = {person_, Msg(field)};
        // The length prefix counts bytes after conversion, not UTF-8 bytes: "lék" takes 4 bytes in
        // UTF-8 but is written with length 3.
        exchange::WriteString(out_, cp1250::fromUnicode(text));
    }

private:
    std::string& out_;
    TUnwritableText* unwritable_;
    QString person_;
};

}  // namespace

// --- primitives ---

QString exchange::ExportFileName(const QString& chosen, bool compress) {
    // An empty name has no last character to replace and goes back unchanged.
    if (chosen.isEmpty()) return chosen;
    // Whatever the last character is, it gives way: "anna.pms" becomes "anna.pmc" when
    // compressing, and "anna.pmc" becomes "anna.pms" when not.
    return chosen.left(chosen.size() - 1) + QLatin1Char(compress ? 'c' : 's');
}

// Shifting the unsigned copy keeps negative values well defined: 258 gives the bytes 02 01 00 00,
// and -1 gives four times FF.
void exchange::WriteInt32(std::string& out, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    const char b[4] = {static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16), static_cast<char>(u >> 24)};
    out.append(b, 4);
}

// Only the low 16 bits are kept, low byte first: the year 1899 (hex 076B) is written as 6B 07.
void exchange::WriteInt16(std::string& out, int v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

// Keeps the low eight bits, so a negative value is stored in two's complement: -1 becomes FF.
void exchange::WriteByte(std::string& out, int v) { out += static_cast<char>(v & 0xFF); }

// No terminator follows the bytes; a reader depends on the length alone. An empty string is
// therefore four zero bytes, which keeps an absent value in its place in the layout.
void exchange::WriteString(std::string& out, std::string_view s) {
    WriteInt32(out, static_cast<int32_t>(s.size()));
    out.append(s);
}

// Takes four bytes in all. The empty stamp comes out as 1E 0C 6B 07, that is 30, 12 and 1899.
void exchange::WriteStampDate(std::string& out, const std::string& stamp) {
    const TStampParts p = stampParts(stamp);
    WriteByte(out, p.day);
    WriteByte(out, p.month);
    WriteInt16(out, p.year);
}

void exchange::WriteStampTime(std::string& out, const std::string& stamp) {
    const TStampParts p = stampParts(stamp);
    WriteByte(out, p.hour);
    WriteByte(out, p.minute);
    WriteByte(out, p.second);
}

// --- reading the store ---

std::vector<TExportNodeRec> TPatExchange::FillExportTree(int persId) {
    std::vector<TExportNodeRec> nodes;
    // Columns are read by name below, so SELECT * does not tie this code to the column order of
    // the table.
    data_.Query(QStringLiteral("SELECT * FROM PERSON ORDER BY SURNAME"), [&](TDISqlite3UniDirQuery& q) {
        TExportNodeRec n;
        n.PersId = q.AsInteger("PersID");
        n.NameText = TPatData::FormatAddress3(q.AsQString("Surname"), q.AsQString("Name"), QString());
        n.NumIdText = q.AsQString("NumId");
        n.AddressText = TPatData::FormatAddress3(q.AsQString("CustomFld1"), q.AsQString("City"), q.AsQString("ZIP"));
        // An id that matches no row simply leaves every node unticked.
        n.Checked = n.PersId == persId;
        nodes.push_back(std::move(n));
    });
    return nodes;
}

namespace {

// The export's buffer goes to the file when it holds this much.
constexpr size_t kFlushSize = 4 << 20;

// A file as a string field of the exchange file, read straight into out: its length, then its bytes
// (none when the file is gone).
void appendFileString(std::string& out, const QString& fileName) {
    // The file's size is known only once it has been read, so a zero length is written first and
    // its position kept for patching. That position stays valid only while nothing is removed from
    // the front of the buffer, hence no flush may happen inside this function.
    const size_t at = out.size();
    exchange::WriteInt32(out, 0);
    // The zero already written then stands as a valid empty string, so the fields after it keep
    // their places.
    if (!QFileInfo(fileName).isFile()) return;
    VexaServices.AppendFileToString(fileName, out);
    // The 4 is the length field itself: with the field at 100 and a buffer that ends at 114, the
    // file gave 10 bytes.
    const size_t length = out.size() - at - 4;
    if (length > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw EStreamError("File too large: \"" + fileName.toStdString() + "\"");
    // The four bytes are built in a string of their own and replace exactly four, so the content
    // behind them does not move.
    std::string bytes;
    exchange::WriteInt32(bytes, static_cast<int32_t>(length));
    out.replace(at, 4, bytes);
}

// Where a copied or linked object's file lives; empty when its name cannot be one.
QString objectPath(const TPatData& data, int link, const std::string& resData) {
    return link == 1 ? data.StoredObjectPath(link, resData) : QString::fromUtf8(resData);
}

// The writer's rule: stored objects always, copies and links only when their file is there.
bool objectPresent(const TPatData& data, int link, const std::string& resData) {
    // The content is in the database, so there is no path to look for.
    if (link == 0) return true;
    const QString p = objectPath(data, link, resData);
    return !p.isEmpty() && QFileInfo(p).isFile();
}

// Picks the objects of a single diagnosis by the same rule as TExportRows, so a count taken here
// agrees with what an export would write. Unlike there, the stored content is loaded too.
std::vector<TExportObject> selectObjects(TPatData& data, int stateId, bool exportObjects) {
    std::vector<TExportObject> out;
    QString sql = QStringLiteral(
                      "SELECT StateResources.ResFormatId, StateResources.ResLink, StateResources.ResComment, "
                      "StateResources.ResKeywords, StatesDetail.StateId, StateResources.StateResID, "
                      "StateResources.ResData FROM StatesDetail INNER JOIN StateResources ON "
                      "(StatesDetail.StateResId=StateResources.StateResId) WHERE STATESDETAIL.STATEID = ") +
                  QString::number(stateId);
    // Without objects only the rows of format 0 remain; the same condition stands in TExportRows
    // and the two have to change together.
    if (!exportObjects) sql += QStringLiteral(" AND STATERESOURCES.RESFORMATID = 0");
    data.Query(sql, [&](TDISqlite3UniDirQuery& q) {
        // The values fill TExportObject by position, in the order format, link, data, comment,
        // keywords, id. This is why the column numbers jump, and a change to the member order or
        // to the SELECT list must be carried over here.
        TExportObject o{q.AsInteger(0), q.AsInteger(1), q.AsBlob(6), q.AsUtf8(2), q.AsUtf8(3), q.AsInteger(5)};
        if (objectPresent(data, o.link, o.data)) out.push_back(std::move(o));
    });
    return out;
}

}  // namespace

// Counts after the check for files: a diagnosis with three rows, one of them linked to a file that
// is gone, gives 2.
int TPatExchange::CountExportObjects(int stateId, bool exportObjects) {
    return static_cast<int>(selectObjects(data_, stateId, exportObjects).size());
}

namespace {

// Texts as stored (UTF-8); the writer converts them.
struct TStateRow {
    // Leads from a diagnosis to its entries in the objects and treatments maps.
    int id;
    std::string date;
    // Awakening, mind, emotions, energy and body, in this order; each goes out as one byte.
    int scales[5];
    std::string type, comment;
};
struct TTreatRow {
    std::string start, remedyText, dosage, type, notes;  // notes: the RTF bytes
    // The TreatResID, by which the potency map is searched.
    int res;
};
struct TPotency {
    std::string type, potency, remedy;
};

// The rows below the persons, read once and grouped by their owner: asking per person and per
// diagnosis would scan the tables again each time (they have no index on the owner's id).
struct TExportRows {
    std::map<int, std::vector<TStateRow>> states;           // by person, engine order
    std::map<int, std::vector<TExportObject>> objects;      // by diagnosis, content not yet read
    std::map<int, std::vector<TTreatRow>> treatments;       // by diagnosis
    std::map<int, TPotency> potency;                        // by treatment resource, the first row

    // Reads the rows of all persons, not just those being exported; writeExchange later picks what
    // it needs by id. The objects' files are checked here as well, so the lists already have the
    // lengths that will be written as counts.
    TExportRows(TPatData& data, bool exportObjects) {
        data.Query(QStringLiteral("SELECT StateId, PersId, StateDate, AwakeningState, MindState, EmotionsState, "
                                  "EnergyState, BodyState, StateType, StateComment FROM STATES ORDER BY rowid"),
                   [&](TDISqlite3UniDirQuery& q) {
                       states[q.AsInteger(1)].push_back({q.AsInteger(0), q.AsUtf8(2),
                                                         {q.AsInteger(3), q.AsInteger(4), q.AsInteger(5), q.AsInteger(6), q.AsInteger(7)},
                                                         q.AsUtf8(8), q.AsUtf8(9)});
                   });
        // Stored contents are replaced by NULL so that they are not all held in memory at once;
        // writeExchange fetches each by its id when its turn comes. For copies and links the
        // column still carries the name or path, which the presence check needs.
        QString sql = QStringLiteral(
            "SELECT StateResources.ResFormatId, StateResources.ResLink, StateResources.ResComment, "
            "StateResources.ResKeywords, StatesDetail.StateId, StateResources.StateResID, "
            "CASE WHEN StateResources.ResLink = 0 THEN NULL ELSE StateResources.ResData END FROM StatesDetail "
            "INNER JOIN StateResources ON (StatesDetail.StateResId=StateResources.StateResId)");
        // This query has no condition yet, so the filter starts with WHERE, where selectObjects
        // adds an AND. It has to be appended before the ORDER BY.
        if (!exportObjects) sql += QStringLiteral(" WHERE STATERESOURCES.RESFORMATID = 0");
        sql += QStringLiteral(" ORDER BY StatesDetail.StateId, StatesDetail.StateResId");
        data.Query(sql, [&](TDISqlite3UniDirQuery& q) {
            TExportObject o{q.AsInteger(0), q.AsInteger(1), q.AsBlob(6), q.AsUtf8(2), q.AsUtf8(3), q.AsInteger(5)};
            if (objectPresent(data, o.link, o.data)) objects[q.AsInteger(4)].push_back(std::move(o));
        });
        // The joins give one row per treatment resource: a treatment with two resources appears
        // twice, and one without a resource or a type does not appear at all.
        data.Query(QStringLiteral(
                       "SELECT Treatments.StateId, TreatmentResources.ResComment, TreatmentResources.ResKeywords, "
                       "TreatmentTypes.TreatTypeText, Treatments.TreatmentStart, TreatmentResources.TreatResID, "
                       "TreatmentResources.ResData FROM Treatments INNER JOIN TreatmentDetail ON "
                       "(Treatments.TreatmentId=TreatmentDetail.TreatmentId) INNER JOIN TreatmentResources ON "
                       "(TreatmentDetail.TreatResId=TreatmentResources.TreatResId) INNER JOIN TreatmentTypes ON "
                       "(TreatmentResources.TreatTypeId=TreatmentTypes.TreatTypeId) ORDER BY Treatments.StateId, "
                       "Treatments.rowid"),
                   [&](TDISqlite3UniDirQuery& q) {
                       // Filled by position: the resource's comment serves as the remedy text and
                       // its keywords as the dosage.
                       treatments[q.AsInteger(0)].push_back(
                           {q.AsUtf8(4), q.AsUtf8(1), q.AsUtf8(2), q.AsUtf8(3), q.AsBlob(6), q.AsInteger(5)});
                   });
        data.Query(QStringLiteral("SELECT TreatmentRemedy.TreatResId, TreatmentRemedy.PotencyType, TreatmentRemedy.Potency, "
                                  "Remedies.RemedyName FROM TreatmentRemedy INNER JOIN Remedies ON "
                                  "(TreatmentRemedy.RemedyID=Remedies.RemedyId) ORDER BY TreatmentRemedy.rowid"),
                   [&](TDISqlite3UniDirQuery& q) {
                       // try_emplace leaves an existing entry alone, so with several remedies for
                       // one resource the one with the lowest rowid stays.
                       potency.try_emplace(q.AsInteger(0), TPotency{q.AsUtf8(1), q.AsUtf8(2), q.AsUtf8(3)});
                   });
    }
};

}  // namespace

std::string TPatExchange::BuildExchange(const std::vector<int>& persIds, bool exportObjects,
                                        const TExchangeProgress& progress, TUnwritableText* unwritable) {
    std::string out;
    // With no flush given, nothing leaves the buffer early and the whole file is returned in
    // memory.
    writeExchange(persIds, exportObjects, progress, unwritable, out, {});
    return out;
}

void TPatExchange::writeExchange(const std::vector<int>& persIds, bool exportObjects, const TExchangeProgress& progress,
                                 TUnwritableText* unwritable, std::string& out,
                                 const std::function<void(std::string& out)>& flush) {
    using namespace exchange;
    const TExportRows rows(data_, exportObjects);
    static const std::vector<TStateRow> noStates;
    static const std::vector<TExportObject> noObjects;
    static const std::vector<TTreatRow> noTreatments;
    static const TPotency noPotency;
    const auto find = [](const auto& map, int key, const auto& none) -> const auto& {
        const auto it = map.find(key);
        return it == map.end() ? none : it->second;
    };
    TTextWriter text(out, unwritable);
    // The magic is a string field like others: its length 10 in four bytes, then the ten
    // characters.
    WriteString(out, kMagic);
    WriteInt32(out, static_cast<int32_t>(persIds.size()));
    int done = 0;
    for (int persId : persIds) {
        if (progress.OnProgress) progress.OnProgress(++done, static_cast<int>(persIds.size()));
        bool found = false;
        data_.Query("SELECT * FROM PERSON WHERE PERSID = " + QString::number(persId), [&](TDISqlite3UniDirQuery& q) {
            // The count above allows one record per id, so any further row is ignored; a second
            // record would shift everything after it.
            if (found) return;
            found = true;
            // Set before the first text, so that a noted loss names this person. It stays in force
            // for the diagnoses, objects and treatments below.
            text.SetPerson(TPatData::FormatAddress3(q.AsQString("Surname"), q.AsQString("Name"), QString()));
            // The fields carry no tags: their order and types are the file format, so none may be
            // moved, dropped or added on the writing side alone.
            text.Put(q.AsUtf8("Name"), MsgId::ExcFieldName);
            text.Put(q.AsUtf8("Surname"), MsgId::ExcFieldSurname);
            text.Put(q.AsUtf8("TitleFront"), MsgId::ExcFieldTitle);
            text.Put(q.AsUtf8("NumId"), MsgId::ExcFieldNumId);
            WriteByte(out, q.AsInteger("Gender"));
            text.Put(q.AsUtf8("CustomFld1"), MsgId::ExcFieldStreet);
            text.Put(q.AsUtf8("City"), MsgId::ExcFieldCity);
            text.Put(q.AsUtf8("ZIP"), MsgId::ExcFieldZip);
            text.Put(q.AsUtf8("PhoneMobile"), MsgId::ExcFieldMobile);
            text.Put(q.AsUtf8("PhoneHome"), MsgId::ExcFieldPhoneHome);
            text.Put(q.AsUtf8("PhoneWork"), MsgId::ExcFieldPhoneWork);
            text.Put(q.AsUtf8("E_mail"), MsgId::ExcFieldEmail);
            text.Put(q.AsUtf8("Comment"), MsgId::ExcFieldComment);
            WriteStampDate(out, q.AsUtf8("AstroDateBirth"));
            WriteStampTime(out, q.AsUtf8("AstroTimeBirth"));
            WriteByte(out, q.AsInteger("AstroTimeZone"));
            WriteInt32(out, q.AsInteger("AstroPlaceBirthLat"));
            WriteInt32(out, q.AsInteger("AstroPlaceBirthLong"));
            text.Put(q.AsUtf8("AstroPlaceBirthName"), MsgId::ExcFieldPlaceOfBirth);
        });
        // The count at the top promised this person: without its row the file would be unreadable.
        if (!found) throw EPatData(MsgFmt(MsgId::ExcPersonNotFound, {QString::number(persId)}).toStdString());
        const std::vector<TStateRow>& states = find(rows.states, persId, noStates);
        // Each list is preceded by its count, and a person without diagnoses gets a 0 here and
        // nothing more.
        WriteInt32(out, static_cast<int32_t>(states.size()));
        for (const TStateRow& s : states) {
            WriteStampDate(out, s.date);
            for (int v : s.scales) WriteByte(out, v);
            text.Put(s.type, MsgId::ExcFieldStateType);
            text.Put(s.comment, MsgId::ExcFieldStateComment);
            const std::vector<TExportObject>& objects = find(rows.objects, s.id, noObjects);
            WriteInt32(out, static_cast<int32_t>(objects.size()));
            for (const TExportObject& o : objects) {
                WriteInt32(out, o.format);
                // Copies and links alike are written as 1, since in both cases the file's bytes
                // travel in the exchange file rather than a path.
                WriteInt32(out, o.link == 0 ? 0 : 1);
                if (o.link == 0) {
                    // Straight from where the engine holds the content into the file's bytes.
                    bool written = false;
                    // One content is fetched at a time, and its bytes go in as stored, without the
                    // code page conversion that texts get.
                    data_.Query("SELECT ResData FROM STATERESOURCES WHERE STATERESID = " + QString::number(o.id),
                                [&](TDISqlite3UniDirQuery& q) {
                                    if (!written) WriteString(out, q.AsBlobView(0));
                                    written = true;
                                });
                    // If the row is no longer there, an empty string holds the field's place, as
                    // the object was already counted.
                    if (!written) WriteString(out, {});
                } else {
                    // The file may have vanished since the rows were read; it then becomes an
                    // empty content and the count stays right.
                    appendFileString(out, objectPath(data_, o.link, o.data));
                }
                text.Put(o.comment, MsgId::ExcFieldObjectComment);
                text.Put(o.keywords, MsgId::ExcFieldObjectDescription);
                // Stored objects carry no file name; the reader does not use it.
                text.Put(o.link == 0 ? QString() : TPatData::ExtractFileName(QString::fromUtf8(o.data)), MsgId::ExcFieldObjectFile);
            }
            const std::vector<TTreatRow>& treatments = find(rows.treatments, s.id, noTreatments);
            WriteInt32(out, static_cast<int32_t>(treatments.size()));
            for (const TTreatRow& t : treatments) {
                WriteStampDate(out, t.start);
                text.Put(t.remedyText, MsgId::ExcFieldRemedyText);
                text.Put(t.dosage, MsgId::ExcFieldDosage);
                text.Put(t.type, MsgId::ExcFieldTreatmentType);
                // The notes are RTF bytes and bypass the text writer, so they are neither
                // converted nor checked for lost characters.
                WriteString(out, t.notes);
                // A treatment without a remedy row still writes its three fields, as empty
                // strings.
                const TPotency& pot = find(rows.potency, t.res, noPotency);
                text.Put(pot.type, MsgId::ExcFieldPotencyType);
                text.Put(pot.potency, MsgId::ExcFieldPotency);
                text.Put(pot.remedy, MsgId::ExcFieldRemedyName);
            }
            // Offered only between complete records, when every length is already patched. The
            // buffer can thus grow past the flush size by what one diagnosis adds.
            if (flush) flush(out);
        }
        // Covers a person without diagnoses, for whom the loop above never reaches its flush.
        if (flush) flush(out);
    }
}

QString TPatExchange::ExportPatients(const std::vector<int>& persIds, bool exportObjects, bool compress,
                                     const QString& password, const QString& fileName,
                                     const TExchangeProgress& progress) {
    const QString target = QFileInfo(exchange::ExportFileName(fileName, compress)).absoluteFilePath();
    // Shows the message and hands back the empty name, so each failing step can end with a single
    // return.
    const auto fail = [&](const QString& text) {
        Prompt().Error(text);
        return QString();
    };
    // Names the final target, not the working file in the private folder, which would mean nothing
    // to the user.
    const QString failed = MsgFmt(MsgId::ExcExportFailed, {target});
    // Everything is made in a private folder beside the target and renamed over it when whole, so a
    // failure never touches an existing file and a user's own ".pmx" beside it stays.
    QTemporaryDir work(QFileInfo(target).absolutePath() + QStringLiteral("/.galv-export-XXXXXX"));
    if (!work.isValid()) return fail(failed);
    const QString targetName = QFileInfo(target).fileName();
    QString current = work.filePath(targetName);
    try {
        TUnwritableText unwritable;
        // For the target "anna.pmc" the unpacked file is "anna.pmx". PackFile stores the member
        // under this name, so it shows inside the archive.
        if (compress) current = work.filePath(targetName.left(targetName.size() - 1) + QLatin1Char('x'));
        // Written as it is made, a few megabytes at a time through one buffer: the file is never held
        // whole in memory. Declined below, it goes with the private folder. The file that becomes the
        // target is synced before it is renamed over it (QSaveFile); one that is only packed or
        // enciphered next stays in the private folder and needs no sync.
        const bool intermediate = compress || !password.isEmpty();
        std::unique_ptr<QFileDevice> file;
        if (intermediate)
            file = std::make_unique<QFile>(current);
        else
            file = std::make_unique<QSaveFile>(current);
        if (!file->open(QIODevice::WriteOnly)) return fail(failed);
        // A partial write counts as a failure, not only a reported error.
        const auto write = [&](const std::string& bytes) {
            return file->write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
        };
        std::string out;
        bool writeFailed = false;
        writeExchange(persIds, exportObjects, progress, &unwritable, out, [&](std::string& bytes) {
            if (bytes.size() < kFlushSize) return;
            // The callback cannot stop writeExchange, so a failure is remembered and later writes
            // are skipped. The buffer is still emptied, which keeps memory bounded until the run
            // ends.
            writeFailed = writeFailed || !write(bytes);
            bytes.clear();  // the buffer keeps its capacity for what follows
        });
        // Writes what remained below the flush size; for a small export this is the whole file.
        if (writeFailed || !write(out)) return fail(failed);
        if (intermediate) {
            file->close();
            // QFile buffers its writes, so a full disk may show only when closing flushes them;
            // the error is therefore read after close.
            if (file->error() != QFileDevice::NoError) return fail(failed);
        } else if (!static_cast<QSaveFile&>(*file).commit()) {
            return fail(failed);
        }
        // Asked after the writing, because only a complete pass shows whether any text loses
        // characters.
        if (!unwritable.Field.isEmpty()) {
            const QString warning = MsgFmt(MsgId::ExcUnwritableText, {unwritable.Person, unwritable.Field});
            const bool go = ConfirmUnwritableText
                                ? ConfirmUnwritableText(warning)
                                : Prompt().Ask(TPromptKind::Warning, warning, TPromptButtons::YesNo) == TPromptAnswer::Yes;
            // Declining is no failure: the empty name is returned without an error message, and
            // the private folder is removed with its object.
            if (!go) return {};
        }
    } catch (const EPatData& e) {
        // Must stand before the general handler, so that a missing person is reported by id
        // instead of by the general failure text.
        return fail(QString::fromUtf8(e.what()));
    } catch (const std::exception&) {
        return fail(failed);
    }
    if (compress) {
        if (progress.OnStatus) progress.OnStatus(Msg(MsgId::ExcCompressing));
        const QString archive = work.filePath(QStringLiteral("pack.pmc"));
        if (!exchange::PackFile(current, archive)) return fail(Msg(MsgId::ExcCompressFailed));
        // The unpacked file is no longer needed, and removing it now frees its space before
        // enciphering makes another copy.
        QFile::remove(current);
        current = archive;
    }
    // Enciphering comes after packing, so the cipher covers the whole archive; an importer has to
    // decipher first and unpack second.
    if (!password.isEmpty()) {
        const QString enciphered = current + QLatin1Char('1');
        bool ok = false;
        try {
            TCrypter crypter;
            ok = crypter.EncryptFile(current, enciphered, cp1250::fromUnicode(password));
        } catch (const std::exception&) {
            ok = false;
        }
        if (!ok) return fail(Msg(MsgId::ExcEncryptFailed));
        current = enciphered;
    }
    std::error_code ec;
    // The private folder lies in the target's own directory, so the rename normally stays on one
    // file system and replaces an old file in one step. The error_code form reports failure
    // without throwing, which matters as no try block surrounds it.
    std::filesystem::rename(std::filesystem::path(current.toStdString()), std::filesystem::path(target.toStdString()), ec);
    if (ec) return fail(failed);
    // Success is announced only once the file stands under its final name.
    Prompt().Information(Msg(MsgId::ExcExportDone));
    return target;
}

}  // namespace galv
