// Diagnoses and their objects: the rows of a diagnosis, where an object's content lives (stored,
// copied into FILES, linked), writing objects out to files and the case hand-over.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <algorithm>

#include "ground/messages/messages.h"
#include "ground/messages/prompt.h"
#include "patients/core/patdata.h"
#include "patients/core/rtf.h"
#include "storage/base/codepage.h"
#include "storage/services/services.h"

namespace galv {

namespace {

// The index is the format id: 7 gives ".jpg", 11 gives ".ogg". Slot 0 is empty because id 0 marks
// a diagnosis's own text, which has no file. Extension and FromFileName both carry the upper bound
// 11, so a longer table needs both changed.
const char* const kExtensions[] = {"", ".txt", ".bmp", ".wav", ".mp3", ".rtf", ".gvc", ".jpg", ".avi", ".gif", ".aif", ".ogg"};
// Stands in FileName where there is no path to show. It must not be opened as a file; UpdateState
// gets by because it reads FileName just for nodes whose id is still -1.
const QString kSavedInDatabase = QStringLiteral("Saved in database");


// Writes bytes beside the target and renames them over it, so the target is whole or untouched.
bool writeWhole(const QString& target, std::string_view bytes) {
    QSaveFile f(target);
    if (!f.open(QIODevice::WriteOnly)) return false;
    // A short write counts as failure. Cancelling drops the temporary file, so what stood at the
    // target before remains.
    if (f.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

// Copies a file over target without ever destroying the source; the same file is left alone.
bool copyWhole(const QString& source, const QString& target, bool sameFile) {
    if (sameFile) return true;
    // The source is read to its end before the target is opened, so an unreadable source leaves
    // the target as it was.
    std::string bytes;
    // The loader can fail by its result or by an exception; both become false here, which leaves
    // the callers one failure path.
    try {
        if (!VexaServices.LoadFileToString(source, bytes)) return false;
    } catch (const std::exception&) {
        return false;
    }
    return writeWhole(target, bytes);
}

// Throws where copyWhole returns false: insertObject runs inside a transaction, and the exception
// leaves InsertState or UpdateState before Commit and before the caller's object list is replaced.
std::string readFile(const QString& path) {
    std::string bytes;
    if (!VexaServices.LoadFileToString(path, bytes)) throw EStreamError("Cannot open file \"" + path.toStdString() + "\"");
    return bytes;
}

}  // namespace

// --- formats ---

QString patformat::Extension(int formatId) {
    // Keeps the index inside the table. Ids such as 0 and 255 get an empty extension.
    if (formatId < 1 || formatId > 11) return {};
    return QLatin1String(kExtensions[formatId]);
}

// The last suffix decides, in any letter case: "scan.old.JPG" becomes ".jpg" and gives 7. A name
// without a suffix becomes a lone ".", which matches no entry and so gives Other.
int patformat::FromFileName(const QString& fileName) {
    const QString ext = QLatin1Char('.') + QFileInfo(fileName).suffix().toLower();
    if (ext == QLatin1String(".jpeg")) return Jpeg;
    for (int i = 1; i <= 11; ++i)
        if (ext == QLatin1String(kExtensions[i])) return i;
    return Other;
}

// Gives the text that goes into STATETEXTS for the search. The format id alone does not decide: an
// object marked Rtf whose bytes do not look like RTF is treated as plain text.
std::string patformat::PlainTextOf(int formatId, std::string_view bytes) {
    if (formatId == Rtf && LooksLikeRtf(bytes)) return cp1250::fromUnicode(RtfPlainText(bytes));
    // Plain text as the viewer shows it (UTF-8 or code page 1250) in code page 1250, line ends CR LF.
    const std::string text = cp1250::fromUnicode(cp1250::textFileToUnicode(bytes));
    // From here the view points into the local converted text, no longer at the caller's bytes, so
    // that local has to live until the loop is done.
    bytes = text;
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r') {
            out += "\r\n";
            // Takes the LF of a CR LF pair together with its CR; otherwise the pair would come out
            // as two line ends. "a\rb\r\nc\nd" thus gets exactly three CR LF.
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

// --- file names ---

QString TPatData::resolvedPath(const QString& path) {
    // The canonical path is empty for a file that does not exist, hence the absolute path instead.
    // The same name can therefore resolve differently before and after the file is created, so a
    // key meant for later comparison has to be made once the file is there.
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QFileInfo(path).absoluteFilePath() : c;
}

// StoredObjectPath and deleteCopyLater ask this before they join a name from ResData to the FILES
// folder, one to read and the other to delete. Both separators are refused on every platform. The
// dots are refused just as whole names, so "a..b.jpg" passes.
bool TPatData::IsPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return true;
}

QString TPatData::ExtractFileName(const QString& path) {
    // The later of the two separators wins, and a missing one counts as -1: "C:\scans/a.jpg" gives
    // "a.jpg". A path that ends in a separator gives an empty name.
    const qsizetype sep = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return sep >= 0 ? path.mid(sep + 1) : path;
}

TUniqueNames::TUniqueNames(QString folder) : folder_(std::move(folder)) {}

QString TUniqueNames::Next(const QString& name) {
    // The folder is made at the first request for a name, so constructing the object touches
    // nothing on disk.
    if (!folderMade_) {
        QDir().mkpath(folder_);
        folderMade_ = true;
    }
    // Names may come with either separator; only the file-name part counts.
    const QString file = TPatData::ExtractFileName(name);
    // Split at the last dot, so the number lands before the extension: "a.b.jpg" is followed by
    // "a.b0.jpg".
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot >= 0 ? file.mid(dot) : QString();
    const QString base = dot >= 0 ? file.left(dot) : file;
    // The name itself first, then base + 0, 1, 2 ... + extension; a number once found taken (or given
    // out) is not tried again.
    int& n = next_.try_emplace(base + QChar(0) + ext, -1).first->second;
    for (;; ++n) {
        const QString candidate = folder_ + QLatin1Char('/') + base + (n < 0 ? QString() : QString::number(n)) + ext;
        ++probes_;
        if (!QFileInfo::exists(candidate)) {
            // Steps past the name being handed out, so a second call cannot return it again even
            // if the caller has not created the file yet.
            ++n;
            return candidate;
        }
    }
}

// Uses a fresh counter, so nothing is remembered between calls: two calls with no file created in
// between return the same name. Code that needs several names at once should keep one
// TUniqueNames.
QString TPatData::GetUniqueFileName(const QString& name, const QString& folder) { return TUniqueNames(folder).Next(name); }

QString TPatData::CopyToFilesFolder(const QString& path) {
    const QString target = GetUniqueFileName(path, FilesFolder());
    if (!QFile::copy(path, target)) {
        QFile::remove(target);
        throw EPatData(MsgFmt(MsgId::PatCopyToFilesFailed, {path}).toStdString());
    }
    // Inside a transaction the new file is noted, because rolling back the database does not by
    // itself remove a file from disk.
    if (depth_ > 0) copiesMade_ << target;
    return target;
}

// Counterpart of CopyToFilesFolder for content already in memory. The caller passes the name
// source, so a series of writes shares its counters and does not probe the taken numbers again.
QString TPatData::WriteToFilesFolder(const QString& name, std::string_view bytes, TUniqueNames& names) {
    const QString target = names.Next(name);
    QFile f(target);
    // A new file only: a name taken meanwhile is never written over.
    bool ok = f.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    if (ok) {
        // Noted before the bytes are written, so the list also holds a file whose write is broken
        // off.
        if (depth_ > 0) copiesMade_ << target;
        ok = f.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
        // Closing flushes the buffer, and a full disk may show only then. That is why the error is
        // checked after the close and not just the count that write returned.
        f.close();
        ok = ok && f.error() == QFileDevice::NoError;
        if (!ok) f.remove();
    }
    if (!ok) throw EPatData(MsgFmt(MsgId::PatCopyToFilesFailed, {name}).toStdString());
    return target;
}

int TPatData::PosFrom(std::string_view sub, std::string_view text, int start) {
    // Positions are 1-based and 0 means not found. The size test also keeps the unsigned
    // subtraction below from wrapping round. With "ab" in "xABab", a start of 1 gives 2 and a
    // start of 3 gives 4.
    if (sub.empty() || text.empty() || sub.size() > text.size()) return 0;
    if (start < 1) start = 1;
    // Case-insensitive by the code page's case pairs (ľ/Ľ, š/Š and the others), as the search needs.
    const size_t last = text.size() - sub.size();
    for (size_t i = static_cast<size_t>(start - 1); i <= last; ++i) {
        size_t k = 0;
        while (k < sub.size() && cp1250::upper(text[i + k]) == cp1250::upper(sub[k])) ++k;
        if (k == sub.size()) return static_cast<int>(i + 1);
    }
    return 0;
}

// Compares exact bytes, unlike PosFrom, and returns a 1-based position: "a" in "banana" gives 6.
// An empty sub gives 0, where rfind would report the end of the text.
int TPatData::LastPos(std::string_view sub, std::string_view text) {
    if (sub.empty() || sub.size() > text.size()) return 0;
    const size_t p = text.rfind(sub);
    return p == std::string_view::npos ? 0 : static_cast<int>(p + 1);
}

// Link 1 holds a bare name inside FILES, link 2 a complete path. An empty result means that there
// is no path to use, either because the content lies in the database or because the name was
// refused; callers must test for it.
QString TPatData::StoredObjectPath(int resLink, const std::string& resData) const {
    if (resLink == 1) {
        if (!IsPlainFileName(resData)) return {};
        return FilesFolder() + QLatin1Char('/') + QString::fromUtf8(resData);
    }
    if (resLink == 2) return QString::fromUtf8(resData);
    return {};
}

void TPatData::dropHandOverLater(int stateResId) {
    if (depth_ > 0) {
        // While a transaction is open the object may still come back through a rollback, and its
        // hand-over must then still work. So the id is just queued here.
        handOversToDrop_.push_back(stateResId);
        return;
    }
    // The map is keyed by the path of the handed-out file, so the object's id has to be looked for
    // in the values.
    std::erase_if(handOvers_, [&](const auto& h) { return h.second.second == stateResId; });
}

void TPatData::deleteCopyLater(const std::string& resData) {
    // A name that is not a plain file name never leads outside FILES.
    if (!IsPlainFileName(resData)) return;
    const QString path = FilesFolder() + QLatin1Char('/') + QString::fromUtf8(resData);
    // A removed file cannot be rolled back, so within a transaction the path is queued and the
    // file stays for now.
    if (depth_ > 0)
        copiesToDelete_ << path;
    else
        QFile::remove(path);
}

// --- diagnoses ---

int TPatData::NewStateId() { return NewId("StateId", "States"); }
int TPatData::NewStateResId() { return NewId("StateResId", "StateResources"); }

TPatGridContent TPatData::FillStatesGrid(int persId) {
    TPatGridContent g;
    g.Headers = {QStringLiteral("ID"),    QStringLiteral("Dátum"),   QStringLiteral("Typ"),
                 QStringLiteral("Popis"), QStringLiteral("Myseľ"),   QStringLiteral("Energia"),
                 QStringLiteral("City"),  QStringLiteral("Telo"),    QStringLiteral("Prebudenie")};
    g.Widths = {70, 70, 90, 150, 70, 70, 70, 70, 70};
    g.HiddenColumns = {0};
    // A negative id means no person: the grid still gets its headers and widths, but no rows.
    if (persId < 0) return g;
    const QLocale locale;
    Query("SELECT * FROM STATES WHERE PERSID = " + QString::number(persId) + " ORDER BY STATEDATE",
          [&](TDISqlite3UniDirQuery& q) {
              const QDateTime d = StampDate(q.AsUtf8("StateDate"));
              // Column 1 shows the date in the locale's short form, which does not sort by time as
              // text, so it gets separate keys. One key is added per row, for invalid dates too,
              // to keep the keys in step with Rows.
              g.SortKeys[1] << DateSortKey(d);
              // The cells must follow the order of Headers, which is not the column order of the
              // table: mind and energy come before emotions here, and awakening comes last.
              g.Rows.push_back({q.AsQString("StateId"), d.isValid() ? locale.toString(d.date(), QLocale::ShortFormat) : QString(),
                                q.AsQString("StateType"), q.AsQString("StateComment"), q.AsQString("MindState"),
                                q.AsQString("EnergyState"), q.AsQString("EmotionsState"), q.AsQString("BodyState"),
                                q.AsQString("AwakeningState")});
          });
    return g;
}

bool TPatData::StateStored(int stateId, int persId) {
    bool found = false;
    int owner = -1;
    Query("SELECT PERSID FROM STATES WHERE STATEID = " + QString::number(stateId), [&](TDISqlite3UniDirQuery& q) {
        found = true;
        owner = q.AsInteger(0);
    });
    // A negative persId accepts any owner. The owner must itself be stored, so a diagnosis left
    // behind without its person counts as absent.
    return found && (persId < 0 || owner == persId) && PersonStored(owner);
}

void TPatData::requireState(int stateId, int persId) {
    if (!StateStored(stateId, persId)) throw EPatRecordGone();
}

int TPatData::TakeNewStateId() {
    const int id = NewStateId();
    // Ids can be taken again after a deletion. A link row left under this number would attach an
    // old object to the new diagnosis.
    Exec("DELETE FROM STATESDETAIL WHERE STATEID = " + QString::number(id));
    return id;
}

int TPatData::TakeNewStateResId() {
    const int id = NewStateResId();
    // Likewise, a search text left under a reused number would make the new object turn up for
    // words it does not contain.
    Exec("DELETE FROM STATETEXTS WHERE STATERESID = " + QString::number(id));
    return id;
}

void TPatData::insertOwnText(int stateId, const TRichText& text) {
    const int r = TakeNewStateResId();
    // The two zeros are the format id and the link: own text, stored in the database. The values
    // go by position, so they depend on the column order of STATERESOURCES.
    ExecUtf8(Statement({"INSERT INTO STATERESOURCES VALUES (", r, ", 0, 0, ", SqlBlob(text.Rtf), ", '', '')"}));
    // Empty text gets no search row. UpdateState therefore has to count the rows before it can
    // choose between UPDATE and INSERT.
    if (!text.Plain.isEmpty()) InsertSearchText("STATETEXTS", r, cp1250::fromUnicode(text.Plain));
    Exec("INSERT INTO STATESDETAIL VALUES (" + QString::number(stateId) + ", " + QString::number(r) + ")");
}

// SaveMode goes unchanged into ResLink: 1 copies the file into FILES, 2 keeps just its path, and
// otherwise the bytes themselves are stored. The caller must have a transaction open, since
// several tables change together.
void TPatData::insertObject(int stateId, TObjectNodeRec& node) {
    const int r = TakeNewStateResId();
    std::string content;
    std::string plain;
    if (node.SaveMode == 1) {
        // The name comes from the finished copy, not from the source, since a taken "scan.jpg" may
        // have become "scan0.jpg". StoredObjectPath puts the folder back in front when it is read.
        content = QFileInfo(CopyToFilesFolder(node.FileName)).fileName().toUtf8().toStdString();
    } else if (node.SaveMode == 2) {
        content = node.FileName.toUtf8().toStdString();
    } else {
        content = readFile(node.FileName);
        // Search text is made just for text and RTF whose content is stored; copied and linked
        // files get none.
        if (node.FormatId == patformat::Text || node.FormatId == patformat::Rtf)
            plain = patformat::PlainTextOf(node.FormatId, content);
    }
    ExecUtf8(Statement({"INSERT INTO STATERESOURCES VALUES (", r, ", ", node.FormatId, ", ", node.SaveMode, ", ",
                        SqlBlob(content), ", ", SqlText(node.Comment), ", ", SqlText(node.Description), ")"}));
    std::string().swap(content);  // the file's bytes are not needed beside the search text's statement
    if (!plain.empty()) InsertSearchText("STATETEXTS", r, std::move(plain));
    Exec("INSERT INTO STATESDETAIL VALUES (" + QString::number(stateId) + ", " + QString::number(r) + ")");
    node.StateResId = r;
}

int TPatData::InsertState(int persId, const TStateRec& s, const TRichText& text, std::vector<TObjectNodeRec>& objects) {
    std::vector<TObjectNodeRec> nodes = objects;  // ids are handed back only when everything is stored
    TTransaction t(*this);
    // Checked inside the transaction: no other program can delete the person before it ends.
    requirePerson(persId);
    const int id = TakeNewStateId();
    const TStateScales& v = s.Scales;
    // Inserted by position: id, person, date, awakening, mind, emotions, energy, body, type,
    // comment. Swapping two scales would raise no error and would store them under the wrong
    // names.
    Exec("INSERT INTO STATES VALUES (" + QString::number(id) + ", " + QString::number(persId) + ", " +
         Quote(Stamp(s.Date)) + ", " + QString::number(v.Awakening) + ", " + QString::number(v.Mind) + ", " +
         QString::number(v.Emotions) + ", " + QString::number(v.Energy) + ", " + QString::number(v.Body) + ", " +
         Quote(s.Type) + ", " + Quote(s.Comment) + ")");
    insertOwnText(id, text);
    for (TObjectNodeRec& n : nodes) insertObject(id, n);
    t.Commit();
    // Handed back after the commit. If anything throws earlier, the caller's new objects keep the
    // id -1 and a second attempt inserts them properly.
    objects = std::move(nodes);
    return id;
}

// The caller must pass the complete list of objects, because a stored one that is missing from it
// is deleted. With 4 and 7 stored and nodes 7 and -1 passed, 4 is deleted, 7 gets its comment and
// description updated, and the new node is inserted.
void TPatData::UpdateState(int stateId, const TStateRec& s, const TRichText& text, std::vector<TObjectNodeRec>& objects,
                           int persId) {
    std::vector<TObjectNodeRec> nodes = objects;
    TTransaction t(*this);
    // A diagnosis deleted meanwhile would get its text and objects written under an id that the
    // next new diagnosis takes.
    requireState(stateId, persId);
    const QString id = QString::number(stateId);
    const TStateScales& v = s.Scales;
    Exec("UPDATE STATES SET STATEDATE=" + Quote(Stamp(s.Date)) + ", AWAKENINGSTATE=" + QString::number(v.Awakening) +
         ", MINDSTATE=" + QString::number(v.Mind) + ", EMOTIONSSTATE=" + QString::number(v.Emotions) +
         ", ENERGYSTATE=" + QString::number(v.Energy) + ", BODYSTATE=" + QString::number(v.Body) +
         ", STATETYPE=" + Quote(s.Type) + ", STATECOMMENT=" + Quote(s.Comment) + " WHERE STATEID = " + id);
    // -1 means that the diagnosis has no text resource yet. If there are several, the first one
    // returned is used.
    int own = -1;
    Query("SELECT StateResources.StateResId FROM StateResources INNER JOIN StatesDetail ON "
          "(StateResources.StateResId=StatesDetail.StateResId) WHERE STATESDETAIL.STATEID = " +
              id + " AND StateResources.ResFormatId=0",
          [&](TDISqlite3UniDirQuery& q) {
              if (own < 0) own = q.AsInteger(0);
          });
    if (own < 0) {
        // Without a stored text an empty one creates nothing. An existing text is overwritten even
        // with an empty one, which is how clearing it takes effect.
        if (!text.Plain.isEmpty()) insertOwnText(stateId, text);
    } else {
        const QString r = QString::number(own);
        ExecUtf8(Statement({"UPDATE STATERESOURCES SET ResData=", SqlBlob(text.Rtf), " WHERE StateResId=", own}));
        // The search row may be missing although the text resource exists, namely when the text
        // was empty at its insertion. A plain UPDATE would then change no row and the new words
        // would not be found.
        int count = 0;
        Query("SELECT COUNT(*) FROM StateTexts WHERE StateResId=" + r,
              [&](TDISqlite3UniDirQuery& q) { count = q.AsInteger(0); });
        std::string plain = cp1250::fromUnicode(text.Plain);
        if (count > 0)
            ExecUtf8(Statement({"UPDATE STATETEXTS SET TextData=", SqlBlob(plain), " WHERE StateResId=", own}));
        else if (!plain.empty())
            InsertSearchText("STATETEXTS", own, std::move(plain));
    }
    // Collected first and deleted after the query has ended, so the rows are not removed from
    // under the running read.
    std::vector<int> gone;
    Query("SELECT StatesDetail.StateId, StatesDetail.StateResId, StateResources.ResFormatId FROM StatesDetail INNER "
          "JOIN StateResources ON (StatesDetail.StateResId=StateResources.StateResId) WHERE STATEID = " +
              id,
          [&](TDISqlite3UniDirQuery& q) {
              // The diagnosis's own text is not in the object list, so without this test each
              // update would delete it as a removed object.
              if (q.AsInteger(2) == 0) return;
              const int r = q.AsInteger(1);
              for (const TObjectNodeRec& n : nodes)
                  if (n.StateResId == r) return;
              gone.push_back(r);
          });
    for (int r : gone) DeleteStateResource(r);
    for (TObjectNodeRec& n : nodes) {
        if (n.StateResId == -1)
            insertObject(stateId, n);
        else  // only an object of this diagnosis: one removed meanwhile may have lent its id to another's
            Exec("UPDATE STATERESOURCES SET RESCOMMENT = " + Quote(n.Comment) + ", RESKEYWORDS = " +
                 Quote(n.Description) + " WHERE STATERESID = " + QString::number(n.StateResId) +
                 " AND STATERESID IN (SELECT STATERESID FROM STATESDETAIL WHERE STATEID = " + id + ")");
    }
    t.Commit();
    objects = std::move(nodes);
}

void TPatData::DeleteState(const QString& persId, const QString& stateId) {
    // The round trip through an integer means that a number, not the caller's text, goes into the
    // statements.
    const QString id = QString::number(ToInt(stateId));
    TTransaction t(*this);
    // The ids are read before the link rows go, as those rows are the sole connection from the
    // diagnosis to its objects.
    std::vector<int> res;
    Query("SELECT * FROM STATESDETAIL WHERE STATEID = " + id,
          [&](TDISqlite3UniDirQuery& q) { res.push_back(q.AsInteger("StateResId")); });
    Exec("DELETE FROM STATESDETAIL WHERE STATEID = " + id);
    for (int r : res) {
        const QString rs = QString::number(r);
        // ResData names the copy, so it has to be read before the row is deleted. Only link 1 has
        // a file in FILES to remove; a linked file (2) stays where it is.
        Query("SELECT * FROM STATERESOURCES WHERE STATERESID = " + rs, [&](TDISqlite3UniDirQuery& q) {
            if (q.AsInteger("ResLink") == 1) deleteCopyLater(q.AsBlob("ResData"));
        });
        dropHandOverLater(r);
        Exec("DELETE FROM STATETEXTS WHERE STATERESID = " + rs);
        Exec("DELETE FROM STATERESOURCES WHERE STATERESID = " + rs);
    }
    Exec("DELETE FROM STATES WHERE STATEID = " + id + " AND PERSID = " + QString::number(ToInt(persId)));
    t.Commit();
}

// Takes out one object with all that hangs on it: link row, copied file, hand-over and search
// text. UpdateState calls it with its own transaction already open, and the file and the hand-over
// then wait in the queues.
void TPatData::DeleteStateResource(int stateResId) {
    const QString r = QString::number(stateResId);
    TTransaction t(*this);
    Exec("DELETE FROM STATESDETAIL WHERE STATERESID = " + r);
    Query("SELECT * FROM STATERESOURCES WHERE STATERESID = " + r, [&](TDISqlite3UniDirQuery& q) {
        if (q.AsInteger("ResLink") == 1) deleteCopyLater(q.AsBlob("ResData"));
    });
    dropHandOverLater(stateResId);
    Exec("DELETE FROM STATETEXTS WHERE STATERESID = " + r);
    Exec("DELETE FROM STATERESOURCES WHERE STATERESID = " + r);
    t.Commit();
}

// Goes through the linked resources until one has format 0. On false the caller's rtf is left as
// it was.
bool TPatData::GetStateRtf(const QString& stateId, std::string& rtf) {
    if (stateId.isEmpty()) return false;
    std::vector<int> res;
    Query("SELECT * FROM STATESDETAIL WHERE STATEID = " + QString::number(ToInt(stateId)),
          [&](TDISqlite3UniDirQuery& q) { res.push_back(q.AsInteger("StateResId")); });
    for (int r : res) {
        bool found = false;
        Query("SELECT * FROM STATERESOURCES WHERE STATERESID = " + QString::number(r), [&](TDISqlite3UniDirQuery& q) {
            if (!found && q.AsInteger("ResFormatId") == 0) {
                rtf = q.AsBlob("ResData");
                found = true;
            }
        });
        if (found) return true;
    }
    return false;
}

// With latest set, stateId is ignored and the diagnosis with the newest date counts. When nothing
// is found, scales keeps the values it came with.
bool TPatData::LoadStateScales(int persId, const QString& stateId, bool latest, TStateScales& scales) {
    if (persId < 0 || (!latest && stateId.isEmpty())) return false;
    const QString sql = latest ? "SELECT * FROM STATES WHERE PERSID = " + QString::number(persId) + " ORDER BY STATEDATE DESC"
                               : "SELECT * FROM STATES WHERE PERSID = " + QString::number(persId) +
                                     " AND STATEID = " + QString::number(ToInt(stateId));
    bool found = false;
    Query(sql, [&](TDISqlite3UniDirQuery& q) {
        // The query has no limit and the callback runs for every row. Without this line the last
        // row would win, which for latest is the oldest diagnosis.
        if (found) return;
        found = true;
        scales.Energy = q.AsInteger("EnergyState");
        scales.Mind = q.AsInteger("MindState");
        scales.Emotions = q.AsInteger("EmotionsState");
        scales.Body = q.AsInteger("BodyState");
        scales.Awakening = q.AsInteger("AwakeningState");
    });
    return found;
}

TStateFields TPatData::ClearStateFields() {
    TStateFields f;
    // The form starts with the current time. ShowState keeps that date when the diagnosis is not
    // found or its stored date is invalid.
    f.State.Date = TVexaServices::WallClockNow();
    return f;
}

std::vector<TObjectNodeRec> TPatData::StateObjects(int stateId) {
    std::vector<TObjectNodeRec> out;
    // ResLink is selected twice, which puts the comment at index 4 and the keywords at 5. Dropping
    // the duplicate means renumbering the reads below.
    Query("SELECT StateResources.StateResId, StateResources.ResFormatId, StateResources.ResLink, "
          "StateResources.ResLink, StateResources.ResComment, StateResources.ResKeywords FROM StateResources INNER "
          "JOIN StatesDetail ON (StateResources.StateResId=StatesDetail.StateResId) WHERE STATESDETAIL.STATEID = " +
              QString::number(stateId),
          [&](TDISqlite3UniDirQuery& q) {
              if (q.AsInteger(1) == 0) return;
              TObjectNodeRec n;
              n.StateResId = q.AsInteger(0);
              n.FormatId = q.AsInteger(1);
              n.SaveMode = q.AsInteger(2);
              n.Comment = q.AsQString(4);
              n.Description = q.AsQString(5);
              out.push_back(n);
          });
    // The file names need ResData, which the list query leaves out.
    for (TObjectNodeRec& n : out) {
        if (n.SaveMode == 0) {
            n.FileName = kSavedInDatabase;
            continue;
        }
        // Runs just for copied and linked objects, whose ResData is a short name or path. Stored
        // content, possibly megabytes, is not loaded for a list.
        Query("SELECT ResData FROM STATERESOURCES WHERE STATERESID = " + QString::number(n.StateResId),
              [&](TDISqlite3UniDirQuery& q) { n.FileName = StoredObjectPath(n.SaveMode, q.AsBlob(0)); });
    }
    return out;
}

TStateFields TPatData::ShowState(int persId, const QString& stateId, const QStringList& typeList) {
    TStateFields f = ClearStateFields();
    if (stateId.isEmpty()) return f;
    const int id = ToInt(stateId);
    Query("SELECT * FROM STATES WHERE PERSID = " + QString::number(persId) + " AND STATEID = " + QString::number(id),
          [&](TDISqlite3UniDirQuery& q) {
              if (f.Found) return;
              f.Found = true;
              const QDateTime d = StampDate(q.AsUtf8("StateDate"));
              if (d.isValid()) f.State.Date = d;
              f.State.Type = q.AsQString("StateType");
              f.State.Comment = q.AsQString("StateComment");
          });
    if (!f.Found) return f;
    LoadStateScales(persId, stateId, false, f.State.Scales);
    // The type is matched to the list in any letter case. With no match TypeIndex keeps its
    // default, while State.Type still holds the stored text.
    for (qsizetype i = 0; i < typeList.size(); ++i)
        if (typeList[i].compare(f.State.Type, Qt::CaseInsensitive) == 0) {
            f.TypeIndex = static_cast<int>(i);
            break;
        }
    f.HasRtf = GetStateRtf(stateId, f.Rtf);
    f.Objects = StateObjects(id);
    return f;
}

// --- objects to files ---

bool TPatData::SaveObjectToFile(int stateResId, const QString& target, bool quiet, const QString& source) {
    // Returns false in every case, so it can end the "copyWhole(...) || failWrite()" expressions;
    // quiet suppresses just the message.
    const auto failWrite = [&] {
        if (!quiet) Prompt().Error(MsgFmt(MsgId::PatSaveToFileFailed, {target}));
        return false;
    };
    // An object not yet stored has no row, so its source file is copied directly, without the
    // question about overwriting.
    if (stateResId == -1) return copyWhole(source, target, resolvedPath(source) == resolvedPath(target)) || failWrite();
    bool found = false;
    int link = 0;
    std::string data;
    Query("SELECT * FROM STATERESOURCES WHERE STATERESID = " + QString::number(stateResId), [&](TDISqlite3UniDirQuery& q) {
        if (found) return;
        found = true;
        link = q.AsInteger("ResLink");
        data = q.AsBlob("ResData");
    });
    if (!found) return false;
    if (!quiet && QFileInfo::exists(target) &&
        Prompt().Ask(TPromptKind::Warning, Msg(MsgId::PatAskOverwriteFile), TPromptButtons::YesNo) != TPromptAnswer::Yes)
        return false;
    if (link == 1 || link == 2) {
        const QString from = StoredObjectPath(link, data);
        // A copied or linked file can vanish outside the program, so it is checked before the
        // copy. An empty path, from a refused name, ends here as well.
        if (from.isEmpty() || !QFileInfo(from).isFile()) {
            if (!quiet) Prompt().Error(Msg(MsgId::PatFileDeleted));
            return false;
        }
        return copyWhole(from, target, resolvedPath(from) == resolvedPath(target)) || failWrite();
    }
    if (writeWhole(target, data)) return true;
    return failWrite();
}

QString TPatData::ExtractObjectToTemp(int stateResId) {
    bool found = false;
    int format = 0, link = 0;
    std::string data;
    Query("SELECT * FROM STATERESOURCES WHERE STATERESID = " + QString::number(stateResId), [&](TDISqlite3UniDirQuery& q) {
        if (found) return;
        found = true;
        format = q.AsInteger("ResFormatId");
        link = q.AsInteger("ResLink");
        data = q.AsBlob("ResData");
    });
    if (!found) return {};
    // Hands out the real file, not a temporary one. The caller must not delete it, which is why
    // OpenObject sets DeleteOnClose for link 0 alone.
    if (link == 1 || link == 2) return StoredObjectPath(link, data);
    QString name;
    if (format == patformat::Case) {
        // The name is fixed by the object's id, 12 giving "~$ID12.gvc", so opening the same case
        // again rewrites the same file and replaces its hand-over entry instead of adding a
        // second.
        name = AppFolder() + QStringLiteral("/~$ID") + QString::number(stateResId) + QStringLiteral(".gvc");
        FTempFiles << name;
    } else if (format >= 1 && format <= 11) {
        // These names are made unique instead: "~Temp$$$.jpg" first, then "~Temp$$$0.jpg" while
        // the first still exists.
        name = GetUniqueFileName(QStringLiteral("~Temp$$$") + patformat::Extension(format), AppFolder());
    }
    if (name.isEmpty()) return {};  // formats 0 and 255 have no name to write to
    if (!writeWhole(name, data)) throw EStreamError("Cannot create file \"" + name.toStdString() + "\"");
    if (format == patformat::Case) {
        // Resolved after the file is written, so that it is the canonical path that
        // StorePatientCase will compute again. The entry pairs the data file with the id, as the
        // id alone means nothing in another data file.
        const QString key = resolvedPath(name);
        handOvers_[key] = {resolvedPath(fileName_), stateResId};
        refusedShown_.remove(key);  // a new hand-over: a later refusal is news again
    }
    return name;
}

TPatData::TOpenedObject TPatData::OpenObject(int stateResId, bool soundAvailable,
                                             const std::function<bool(int formatId)>& beforeExtract) {
    TOpenedObject o;
    bool found = false;
    QString description;
    Query("SELECT * FROM STATERESOURCES WHERE STATERESID = " + QString::number(stateResId), [&](TDISqlite3UniDirQuery& q) {
        if (found) return;
        found = true;
        o.FormatId = q.AsInteger("ResFormatId");
        o.DeleteOnClose = q.AsInteger("ResLink") == 0;
        description = q.AsQString("ResKeywords");
    });
    if (!found) return {};
    const int f = o.FormatId;
    const bool sound = f == patformat::Wave || f == patformat::Mp3 || f == patformat::Aiff || f == patformat::Ogg;
    // Tested before the extraction, so a sound that cannot be played leaves no temporary file
    // behind.
    if (sound && !soundAvailable) {
        Prompt().Error(Msg(MsgId::PatNoSoundHardware));
        return {};
    }
    // The callback may stop the opening while nothing has been written yet; an empty callback
    // counts as consent.
    if (beforeExtract && !beforeExtract(f)) return {};
    const QString file = ExtractObjectToTemp(stateResId);
    if (file.isEmpty() || !QFileInfo::exists(file)) {
        Prompt().Error(Msg(MsgId::PatFileDeleted));
        return {};
    }
    o.FileName = file;
    o.Title = description;
    return o;
}

bool TPatData::IsHandOverFile(const QString& fileName) const {
    const QString key = resolvedPath(fileName);
    // Both sides are resolved, so different spellings of one path match. The list keeps a file
    // even after its hand-over is dropped: it is still recognised, and StorePatientCase then
    // refuses the save.
    return std::any_of(FTempFiles.begin(), FTempFiles.end(), [&](const QString& f) { return resolvedPath(f) == key; });
}

TCaseStoreResult TPatData::StorePatientCase(const QString& fileName, const std::string& bytes,
                                            TCaseStoreRequest request) {
    // Another operation's transaction is open (the autosave fired inside a question it asks): joined,
    // the save would be rolled back with that work, or land in an object that reuses this id. The
    // next save after it, which sees what it committed, stores the case or refuses it.
    if (depth_ > 0) return TCaseStoreResult::Deferred;
    const QString key = resolvedPath(fileName);
    const auto it = handOvers_.find(key);
    bool stored = false;
    // The entry must belong to the data file that is open now. Otherwise a case taken from one
    // file would overwrite whatever carries the same id in another.
    if (it != handOvers_.end() && IsOpen() && it->second.first == resolvedPath(fileName_)) {
        const int id = it->second.second;
        bool isCase = false;
        // The object may have been deleted, or its id taken by something else, since the
        // hand-over. An UPDATE on a missing row raises no error, so the save would be reported as
        // stored though nothing was written.
        Query("SELECT ResFormatId, ResLink FROM STATERESOURCES WHERE STATERESID = " + QString::number(id),
              [&](TDISqlite3UniDirQuery& q) { isCase = q.AsInteger(0) == patformat::Case && q.AsInteger(1) == 0; });
        if (isCase) {
            TTransaction t(*this);
            Exec("UPDATE StateResources SET ResData=" + Blob(bytes) + " WHERE StateResId=" + QString::number(id));
            t.Commit();
            stored = true;
        }
    }
    if (stored) return TCaseStoreResult::Stored;
    // The autosave says it once per file, not every minute; a save the user asked for always answers.
    const bool tell = request == TCaseStoreRequest::UserSave || !refusedShown_.contains(key);
    // Comes after tell is worked out, or the first refusal would already count as shown. A first
    // autosave is reported, the next stays silent, and a user's save is reported again.
    refusedShown_.insert(key);
    if (tell) Prompt().Error(MsgFmt(MsgId::PatCaseNotStored, {QFileInfo(fileName).fileName()}));
    return TCaseStoreResult::Refused;
}

}  // namespace galv
