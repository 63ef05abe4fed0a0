// The exchange-file importer. Every field of the file is hostile: lengths and counts are checked
// against the bytes left, dates and times and storages are validated, file names reduced to plain
// names in FILES. Each person is one transaction, so a damaged record, an engine error or a closed
// question leaves exactly the persons finished before. Deciphering happens in a private temporary
// folder, unpacking in memory; the user's files are never touched.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>

#include "ground/messages/messages.h"
#include "ground/messages/prompt.h"
#include "patients/core/exchange.h"
#include "patients/core/exchange_archive.h"
#include "patients/core/rtf.h"
#include "storage/base/codepage.h"
#include "storage/crypto/filecipher.h"
#include "storage/services/services.h"

namespace galv {

namespace {

// The file does not hold what it claims (cut off, a length beyond its end, a bad date, ...).
struct EDamaged {};
// The user closed a question.
struct ECancelled {};

class TImportReader {
public:
    explicit TImportReader(std::string_view bytes) : b_(bytes) {}
    size_t Left() const { return b_.size() - pos_; }
    int32_t ReadInt32() {
        need(4);
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b_[pos_ + static_cast<size_t>(i)]);
        pos_ += 4;
        return static_cast<int32_t>(v);
    }
    int ReadInt16() {
        need(2);
        const int v = static_cast<unsigned char>(b_[pos_]) | (static_cast<unsigned char>(b_[pos_ + 1]) << 8);
        pos_ += 2;
        return v;
    }
    int ReadByte() {
        need(1);
        return static_cast<unsigned char>(b_[pos_++]);
    }
    // A string field where it lies in the file's bytes, which the reader only views: an object's
    // content goes on to its statement without a copy.
    std::string_view ReadBytes() {
        const int32_t n = ReadInt32();
        if (n < 0) throw EDamaged{};
        need(static_cast<size_t>(n));
        const std::string_view s = b_.substr(pos_, static_cast<size_t>(n));
        pos_ += static_cast<size_t>(n);
        return s;
    }
    // A text field; NUL characters cannot live in the store's text columns.
    QString ReadString() {
        QString s = cp1250::toUnicode(ReadBytes());
        s.remove(QChar(0));
        return s;
    }
    // A count of records that each take at least minSize bytes.
    int ReadCount(size_t minSize) {
        const int32_t n = ReadInt32();
        if (n < 0 || static_cast<size_t>(n) > Left() / minSize) throw EDamaged{};
        return n;
    }
    QDate ReadDate() {
        const int d = ReadByte(), m = ReadByte(), y = ReadInt16();
        const QDate date(y, m, d);
        // The store's stamps have four digits for the year.
        if (!date.isValid() || y > 9999) throw EDamaged{};
        return date;
    }
    QTime ReadTime() {
        const int h = ReadByte(), m = ReadByte(), s = ReadByte();
        if (h > 23 || m > 59 || s > 59) throw EDamaged{};
        return QTime(h, m, s);
    }

private:
    void need(size_t n) const {
        if (n > Left()) throw EDamaged{};
    }
    std::string_view b_;
    size_t pos_ = 0;
};

// The smallest file: the magic and the person count.
constexpr size_t kSmallestFile = 4 + exchange::kMagic.size() + 4;
// Smallest records: a person, a diagnosis, an object, a treatment.
constexpr size_t kMinPerson = 13 * 4 + 1 + 4 + 3 + 1 + 8 + 4;
constexpr size_t kMinState = 4 + 5 + 8 + 8;
constexpr size_t kMinObject = 8 + 16;
constexpr size_t kMinTreatment = 4 + 7 * 4;

// An archive is known by its signature, whatever the file is called.
bool isArchive(std::string_view bytes) { return bytes.size() >= 8 && cp1250::toUpper(bytes.substr(0, 8)) == "BWARDATA"; }

// The UTF-8 bytes of n characters of s from pos, counted as QString::toUtf8 writes them (a surrogate
// without its partner becomes the three-byte replacement character).
qsizetype utf8Length(const QString& s, qsizetype pos, qsizetype n) {
    qsizetype bytes = 0;
    for (qsizetype i = pos; i < pos + n; ++i) {
        const char16_t c = s[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < pos + n && QChar::isLowSurrogate(s[i + 1].unicode())) {
            bytes += 4;
            ++i;
        } else {
            bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        }
    }
    return bytes;
}

int indexIgnoringCase(const std::vector<std::pair<QString, int>>& list, const QString& text) {
    for (const auto& [t, id] : list)
        if (t.compare(text, Qt::CaseInsensitive) == 0) return id;
    return -1;
}

// The file's texts asked for more room than the room check saw.
struct ENoRoom {};

// What the texts of an unpacked file take beyond what the room check weighed before unpacking: the
// check gives every byte of the member the same factor, but a text costs by what it becomes. Each of
// its characters is held as two bytes while its record is stored; in a statement it is UTF-8 (a byte
// of code page 1250 becomes one to three, a quote is doubled in the literal), which the engine copies
// while it compiles the statement, and the text it stores it holds again in the record it builds and
// in the pages it fills until the person's transaction ends. So the texts of each record are weighed
// as they are read, against the room the check saw, beside what is held then: the member, the texts
// of the records around it and the names kept for the result. On disk each byte of the member was
// given kImportDiskFactor bytes; a text stored beyond that, in UTF-8 and as often as it is stored,
// adds its excess.
class TTextRoom {
public:
    // What one text of a record costs besides its characters: copies of its literal (in quarters),
    // how often it is stored, and working copies of its characters.
    struct TCost {
        uint64_t literalQuarters, stored, working;
    };
    // Measured per byte of the member (a text of three-byte characters, of quotes), with headroom:
    // a text stored once (15 and 9 times the member: 16.5 and 10 weighed); one that is looked up
    // before it is stored (a person's name, surname, birth number: 18 and 11.1; 19.5 and 12); a
    // treatment's type, looked up, stored as the type and as the treatment's remedy and read back (20
    // and 13; 24.5 and 14); a remedy name, stored as the remedy and in the treatment (21 and 12; 24
    // and 13); a copy's file name, which is cut short and only worked on.
    static constexpr TCost kStored{10, 1, 0}, kLookedUp{14, 1, 0}, kType{10, 2, 1}, kRemedy{12, 2, 0}, kFileName{0, 0, 1};
    struct TText {
        const QString& text;
        TCost cost = kStored;
    };
    enum TLevel { Person, State, Item };

    // room unset: nothing is weighed (a plain file, which no check weighed either).
    TTextRoom(const std::optional<exchange::TUnpackRoom>& room, uint64_t member) : room_(room), member_(member) {
        if (room_ && !room_->Disks.empty()) disk_ = *std::min_element(room_->Disks.begin(), room_->Disks.end());
        written_ = (member + member / 64) * exchange::kImportDiskFactor;
    }
    // The texts of a record read at level (a person; a diagnosis; an object or a treatment), those of
    // deeper levels let go. Throws ENoRoom when they would not fit.
    void Weigh(TLevel level, std::initializer_list<TText> texts) {
        if (!room_) return;
        uint64_t held = 0, work = 0, excess = 0;
        for (const TText& t : texts) {
            const auto chars = static_cast<uint64_t>(t.text.size());
            if (chars == 0) continue;
            uint64_t utf8 = 0, quotes = 0;
            for (const QChar c : t.text) {
                const char16_t u = c.unicode();
                utf8 += u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
                quotes += u == '\'';
            }
            held += 2 * chars;
            work += t.cost.literalQuarters * (utf8 + quotes) / 4 + 2 * t.cost.stored * utf8 + 2 * t.cost.working * chars;
            const uint64_t stored = t.cost.stored * utf8, given = chars * exchange::kImportDiskFactor;
            if (stored > given) excess += stored - given;
        }
        for (int l = level; l <= Item; ++l) held_[l] = 0;
        held_[level] = held;
        written_ += excess;
        const uint64_t need = member_ + kept_ + held_[Person] + held_[State] + held_[Item] + work;
        if (need > room_->Memory || written_ > disk_) throw ENoRoom{};
    }
    // A text kept until the import ends (the result's names, mappings chosen).
    void Keep(const QString& text) { kept_ += 2 * static_cast<uint64_t>(text.size()); }

private:
    std::optional<exchange::TUnpackRoom> room_;
    uint64_t member_ = 0, kept_ = 0, held_[3] = {0, 0, 0};
    uint64_t disk_ = UINT64_MAX, written_ = 0;
};

// A text of the file as a question shows it: the question's few lines hold a few hundred characters,
// and a text of megabytes would be laid out whole.
QString shownText(const QString& text) {
    constexpr qsizetype kShown = 255;
    return text.size() <= kShown ? text : text.left(kShown) + QChar(0x2026);
}

}  // namespace

QString exchange::SafeFileName(const QString& name, const QString& ext) {
    QString file = TPatData::ExtractFileName(name);
    bool bad = file.isEmpty() || file == QLatin1String(".") || file == QLatin1String("..");
    for (QChar c : file)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) bad = true;
    if (bad) file = QStringLiteral("objekt") + ext;
    // Room for the digits a unique name may add, within the file system's 255 bytes. A file may carry
    // a name of megabytes: the cut is found in one pass, always at a whole character. Characters go
    // from the end until the name fits or ends in a short extension (a dot with at most 15 characters
    // after it, not at the start), which is then kept while the part before it is cut.
    constexpr qsizetype kMaxBytes = 200;
    qsizetype end = file.size();
    qsizetype bytes = utf8Length(file, 0, end);
    qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    while (bytes > kMaxBytes) {
        while (dot >= end) dot = dot > 0 ? file.lastIndexOf(QLatin1Char('.'), dot - 1) : -1;
        if (dot > 0 && end - dot <= 16) {
            const QString suffix = file.mid(dot, end - dot);
            qsizetype budget = kMaxBytes - utf8Length(suffix, 0, suffix.size());
            qsizetype keep = 0;
            while (keep < dot) {
                const qsizetype step = keep + 1 < dot && file[keep].isHighSurrogate() && file[keep + 1].isLowSurrogate() ? 2 : 1;
                const qsizetype n = utf8Length(file, keep, step);
                if (n > budget) break;
                budget -= n;
                keep += step;
            }
            return file.left(keep) + suffix;
        }
        const qsizetype step = end >= 2 && file[end - 1].isLowSurrogate() && file[end - 2].isHighSurrogate() ? 2 : 1;
        bytes -= utf8Length(file, end - step, step);
        end -= step;
    }
    return file.left(end);
}

int TPatExchange::CheckImportHeader(std::string_view head) {
    TImportReader r(head);
    try {
        if (r.ReadInt32() == 10 && head.substr(4, 10) == exchange::kMagic) return 0;
    } catch (const EDamaged&) {
    }
    if (isArchive(head)) return 0;
    return 1;
}

TPatExchange::TImportResult TPatExchange::ImportPatients(const QString& fileName, TDuplicate duplicates, bool newEntries,
                                                         const TExchangeProgress& progress) {
    TImportResult result;
    if (!QFileInfo(fileName).isFile()) {
        Prompt().Error(Msg(MsgId::ExcImportCannotOpen));
        return result;
    }
    // Deciphered patient data lives only here, readable by the owner, and goes with the folder.
    QTemporaryDir tmp;
    if (!tmp.isValid()) {
        Prompt().Error(Msg(MsgId::ExcImportCannotOpen));
        return result;
    }
    // The first bytes tell the file's form; it is read whole once, in the form that is imported.
    const auto head = [](QFile& f) { return f.open(QIODevice::ReadOnly) ? f.read(14).toStdString() : std::string(); };
    QFile chosen(fileName);
    std::string first = head(chosen);
    if (!chosen.isOpen()) {
        Prompt().Error(Msg(MsgId::ExcImportCannotOpen));
        return result;
    }
    chosen.close();
    // Shorter than the magic and the person count: no exchange file in any form, and too short to be
    // an enciphered one (the cipher keeps the length), so no password is asked for.
    if (QFileInfo(fileName).size() < static_cast<qint64>(kSmallestFile) || first.size() < 14) {
        Prompt().Error(Msg(MsgId::ExcImportDamaged));
        return result;
    }
    QString working = fileName;
    bool enciphered = false;
    if (CheckImportHeader(first) == 1) {
        enciphered = true;
        QString password;
        const bool given = PasswordSource && PasswordSource(password);
        if (given) {
            TCrypter crypter;
            const QString plain = tmp.filePath(QStringLiteral("plain"));
            bool ok = false;
            try {
                ok = crypter.DecryptFile(fileName, plain, cp1250::fromUnicode(password));
            } catch (const std::exception&) {
                ok = false;
            }
            if (ok) {
                working = plain;
                QFile deciphered(plain);
                first = head(deciphered);
            } else {
                QFile::remove(plain);
                Prompt().Error(Msg(MsgId::ExcDecryptFailed));
            }
        }
    }
    // The bytes to import: the user's own file as it is read, or the member of a packed one.
    std::string bytes;
    std::optional<exchange::TUnpackRoom> room;
    try {
        if (isArchive(first)) {
            // A packed file: its one member is the file, unpacked into memory. The archive is read
            // where it lies in the private folder (the user's own file is copied there, never held in
            // memory), and its stated size is weighed before anything is unpacked.
            const QString archive = tmp.filePath(QStringLiteral("pack.pmc"));
            if (working == fileName ? !QFile::copy(fileName, archive) : !QFile::rename(working, archive)) {
                Prompt().Error(Msg(MsgId::ExcImportCannotOpen));
                return result;
            }
            room = RoomSource ? RoomSource()
                              : exchange::UnpackRoom({data_.AppFolder(), QFileInfo(data_.FileName()).absolutePath()});
            const bool unpacked = exchange::UnpackSingle(archive, *room, bytes);
            QFile::remove(archive);
            if (!unpacked) {
                Prompt().Error(Msg(MsgId::ExcImportDamaged));
                return result;
            }
        } else {
            VexaServices.LoadFileToString(working, bytes);
            if (working != fileName) QFile::remove(working);
        }
    } catch (const std::exception&) {
        Prompt().Error(Msg(MsgId::ExcImportCannotOpen));
        return result;
    }
    TImportReader r(bytes);
    TTextRoom textRoom(room, bytes.size());
    std::vector<std::pair<QString, int>> typeMap;  // file's type text -> local type
    struct TRemedyMap {
        QString name;
        int typeId, remedyId;
    };
    std::vector<TRemedyMap> remedyMap;
    bool dupForAll = duplicates != TDuplicate::Ask;
    TDuplicate dupAnswer = duplicates;
    try {
        if (r.ReadBytes() != exchange::kMagic) {
            Prompt().Error(Msg(enciphered ? MsgId::ExcWrongPassword : MsgId::ExcImportDamaged));
            return result;
        }
    } catch (const EDamaged&) {
        Prompt().Error(Msg(enciphered ? MsgId::ExcWrongPassword : MsgId::ExcImportDamaged));
        return result;
    }
    // Copies of one import take their unique names from one memo: a thousand objects of one name do
    // not each try every number from the start.
    TUniqueNames copies(data_.FilesFolder());
    // The person being read, named in an engine error's message (made only then: a name may run to
    // megabytes).
    TPersonRec current;
    try {
        const int persons = r.ReadCount(kMinPerson);
        for (int pi = 0; pi < persons; ++pi) {
            if (progress.OnProgress) progress.OnProgress(pi + 1, persons);
            current = TPersonRec();
            TPersonRec& p = current;
            p.Name = r.ReadString();
            p.Surname = r.ReadString();
            p.TitleFront = r.ReadString();
            p.NumId = r.ReadString();
            p.Gender = r.ReadByte() ? 1 : 0;
            p.Street = r.ReadString();
            p.City = r.ReadString();
            p.Zip = r.ReadString();
            p.PhoneMobile = r.ReadString();
            p.PhoneHome = r.ReadString();
            p.PhoneWork = r.ReadString();
            p.Email = r.ReadString();
            p.Comment = r.ReadString();
            p.BirthDate = TVexaServices::WallClock(r.ReadDate(), QTime(0, 0));
            p.BirthTime = TVexaServices::WallClock(QDate(1899, 12, 30), r.ReadTime());
            p.TimeZone = static_cast<signed char>(r.ReadByte());
            p.Latitude = r.ReadInt32();
            p.Longitude = r.ReadInt32();
            p.PlaceOfBirth = r.ReadString();
            constexpr TTextRoom::TCost kLookedUp = TTextRoom::kLookedUp;
            textRoom.Weigh(TTextRoom::Person, {{p.Name, kLookedUp}, {p.Surname, kLookedUp}, {p.TitleFront},
                                               {p.NumId, kLookedUp}, {p.Street}, {p.City},
                                               {p.Zip}, {p.PhoneMobile}, {p.PhoneHome}, {p.PhoneWork}, {p.Email},
                                               {p.Comment}, {p.PlaceOfBirth}});

            int existing = -1;
            // Every statement with a text of the file is built as bytes: a text may run to megabytes.
            const std::string find =
                TPatData::Statement({"SELECT PERSID FROM PERSON WHERE (NAME = ", SqlText(p.Name), " AND SURNAME = ",
                                     SqlText(p.Surname), " AND NUMID = ", SqlText(p.NumId), ")"});
            data_.QueryUtf8(find, [&](TDISqlite3UniDirQuery& q) {
                if (existing < 0) existing = q.AsInteger(0);
            });
            TDuplicate action = TDuplicate::Add;
            if (existing >= 0) {
                if (!dupForAll) {
                    const QString prompt = Msg(MsgId::ExcDupPrompt1) + QLatin1Char('"') +
                                           TPatData::FormatAddress3(shownText(p.Name), shownText(p.Surname),
                                                                    shownText(p.NumId)) +
                                           QLatin1Char('"') +
                                           Msg(MsgId::ExcDupPrompt2);
                    bool all = false;
                    const int a = Prompt().AskChoiceAll(
                        Msg(MsgId::ExcQuestion), prompt,
                        {Msg(MsgId::ExcDupReplace), Msg(MsgId::ExcDupAdd), Msg(MsgId::ExcDupSkip)}, all);
                    if (a < 0) throw ECancelled{};
                    dupAnswer = a == 0 ? TDuplicate::Replace : a == 1 ? TDuplicate::Add : TDuplicate::Skip;
                    dupForAll = all;
                }
                action = dupAnswer;
            }
            const bool skip = existing >= 0 && action == TDuplicate::Skip;
            std::unique_ptr<TPatData::TTransaction> t;
            int persId = -1;
            QString outcome = QStringLiteral("skipped");
            if (!skip) {
                t = std::make_unique<TPatData::TTransaction>(data_);
                if (existing >= 0 && action == TDuplicate::Replace) {
                    persId = existing;
                    data_.UpdatePerson(persId, p);
                    data_.DeletePersonStates(QString::number(persId));
                    outcome = QStringLiteral("replaced");
                } else {
                    persId = data_.InsertPerson(p);
                    outcome = existing >= 0 ? QStringLiteral("added") : QStringLiteral("inserted");
                }
            }
            const int states = r.ReadCount(kMinState);
            for (int si = 0; si < states; ++si) {
                const QDate date = r.ReadDate();
                int scales[5];
                for (int& v : scales) v = r.ReadByte();
                const QString type = r.ReadString(), comment = r.ReadString();
                int stateId = -1;
                if (!skip) {
                    textRoom.Weigh(TTextRoom::State, {{type}, {comment}});
                    stateId = data_.TakeNewStateId();
                    const std::string sql = TPatData::Statement(
                        {"INSERT INTO STATES VALUES (", stateId, ", ", persId, ", ",
                         SqlText(TPatData::Stamp(TVexaServices::WallClock(date, QTime(0, 0)))), ", ", scales[0], ", ",
                         scales[1], ", ", scales[2], ", ", scales[3], ", ", scales[4], ", ", SqlText(type), ", ",
                         SqlText(comment), ")"});
                    data_.ExecUtf8(sql);
                }
                const int objects = r.ReadCount(kMinObject);
                for (int oi = 0; oi < objects; ++oi) {
                    const int format = r.ReadInt32();
                    const int storage = r.ReadInt32();
                    if (storage != 0 && storage != 1) throw EDamaged{};
                    const std::string_view content = r.ReadBytes();
                    const QString objComment = r.ReadString(), objDescription = r.ReadString();
                    const QString objFile = r.ReadString();
                    if (skip) continue;
                    textRoom.Weigh(TTextRoom::Item, {{objComment}, {objDescription}, {objFile, TTextRoom::kFileName}});
                    const int resId = data_.TakeNewStateResId();
                    std::string_view resData = content;
                    std::string copyName;
                    if (storage == 1) {
                        // The content arrives as a copy in FILES under a plain, unique name.
                        const QString copy = data_.WriteToFilesFolder(
                            exchange::SafeFileName(objFile, patformat::Extension(format)), content, copies);
                        copyName = QFileInfo(copy).fileName().toUtf8().toStdString();
                        resData = copyName;
                    }
                    {
                        const std::string sql = TPatData::Statement(
                            {"INSERT INTO STATERESOURCES VALUES (", resId, ", ", format, ", ", storage, ", ",
                             SqlBlob(resData), ", ", SqlText(objComment), ", ", SqlText(objDescription), ")"});
                        data_.ExecUtf8(sql);
                    }
                    // The search text (twice the content for bare line breaks) is read only now that the
                    // content's statement has gone, and goes itself before its own statement runs.
                    if (storage == 0 && (format == patformat::RichText || format == patformat::Text ||
                                         format == patformat::Rtf)) {
                        if (std::string plain = format == patformat::RichText
                                                    ? cp1250::fromUnicode(RtfPlainText(content))
                                                    : patformat::PlainTextOf(format, content);
                            !plain.empty())
                            data_.InsertSearchText("STATETEXTS", resId, std::move(plain));
                    }
                    data_.Exec("INSERT INTO STATESDETAIL VALUES (" + QString::number(stateId) + ", " +
                               QString::number(resId) + ")");
                }
                const int treatments = r.ReadCount(kMinTreatment);
                for (int ti = 0; ti < treatments; ++ti) {
                    const QDate start = r.ReadDate();
                    const QString remedyText = r.ReadString(), dosage = r.ReadString(), typeText = r.ReadString();
                    const std::string_view notes = r.ReadBytes();
                    const QString potencyType = r.ReadString(), potency = r.ReadString(), remedyName = r.ReadString();
                    if (skip) continue;
                    textRoom.Weigh(TTextRoom::Item, {{remedyText},
                                                     {dosage},
                                                     {typeText, TTextRoom::kType},
                                                     {potencyType},
                                                     {potency},
                                                     {remedyName, TTextRoom::kRemedy}});
                    // The type: the same text here, a mapping chosen before, or the user's choice.
                    int typeId = data_.TreatmentTypeExists(typeText);
                    if (typeId < 0) typeId = indexIgnoringCase(typeMap, typeText);
                    if (typeId < 0) {
                        int a = 0;
                        if (!newEntries) {
                            QStringList choices{Msg(MsgId::ExcNewType)};
                            choices += data_.LoadTreatmentTypes();
                            std::vector<int> ids;
                            data_.Query(QStringLiteral("SELECT TREATTYPEID FROM TREATMENTTYPES ORDER BY TREATTYPEID"),
                                        [&](TDISqlite3UniDirQuery& q) { ids.push_back(q.AsInteger(0)); });
                            a = Prompt().AskChoice(Msg(MsgId::ExcQuestion),
                                                   Msg(MsgId::ExcTypePrompt1) + QLatin1Char('"') + shownText(typeText) +
                                                       QLatin1Char('"') + Msg(MsgId::ExcTypePrompt2),
                                                   choices);
                            if (a < 0) throw ECancelled{};
                            if (a > 0) {
                                typeId = ids.at(static_cast<size_t>(a - 1));
                                typeMap.emplace_back(typeText, typeId);
                                textRoom.Keep(typeText);
                            }
                        }
                        if (a == 0) {
                            typeId = data_.InsertTreatmentType(typeText);
                            ++result.TypesAdded;
                        }
                    }
                    const QString localType = data_.GetTreatmentTypeText(typeId);
                    QString localRemedy = remedyName;
                    if (!remedyName.isEmpty() && data_.GetRemedyId(typeId, remedyName) < 0) {
                        int remedyId = -1;
                        bool added = false;
                        for (const TRemedyMap& m : remedyMap)
                            if (m.typeId == typeId && m.name.compare(remedyName, Qt::CaseInsensitive) == 0) {
                                remedyId = m.remedyId;
                                break;
                            }
                        if (remedyId < 0) {
                            int a = 0;
                            if (!newEntries) {
                                const QStringList names = data_.LoadRemediesOfType(typeId);
                                a = Prompt().AskChoice(Msg(MsgId::ExcQuestion),
                                                       Msg(MsgId::ExcRemedyPrompt1) + QLatin1Char('"') + shownText(remedyName) +
                                                           QLatin1Char('"') + Msg(MsgId::ExcRemedyPrompt2),
                                                       QStringList{Msg(MsgId::ExcNewRemedy)} + names);
                                if (a < 0) throw ECancelled{};
                                if (a > 0) {
                                    remedyId = data_.GetRemedyId(typeId, names.at(a - 1));
                                    remedyMap.push_back({remedyName, typeId, remedyId});
                                    textRoom.Keep(remedyName);
                                }
                            }
                            if (a == 0) {
                                remedyId = data_.InsertRemedy(remedyName, typeId);
                                added = true;
                                ++result.RemediesAdded;
                            }
                        }
                        // A remedy added under the file's name keeps it; a mapped one has its own.
                        if (!added) localRemedy = data_.GetRemedyName(remedyId);
                    }
                    // The remedy column: the local remedy's name; without one the type's text, or the free
                    // text the file gives for a remedy without a remedy row (written with the row, not
                    // over it afterwards: the row carries the notes).
                    QString remedyColumn = localRemedy;
                    if (remedyColumn.isEmpty())
                        remedyColumn = remedyName.isEmpty() && remedyText != typeText ? remedyText : localType;
                    data_.InsertTreatment(stateId, localType, notes, remedyColumn, dosage, potency, potencyType,
                                          localRemedy, TVexaServices::WallClock(start, QTime(0, 0)));
                }
            }
            if (t) t->Commit();
            result.Persons.push_back({outcome, skip ? -1 : persId, p.Surname, p.Name});
            textRoom.Keep(p.Surname);
            textRoom.Keep(p.Name);
        }
    } catch (const EDamaged&) {
        Prompt().Error(Msg(MsgId::ExcImportDamaged));
        return result;
    } catch (const ENoRoom&) {
        // As when the member itself does not fit: the file cannot be imported here.
        Prompt().Error(Msg(MsgId::ExcImportDamaged));
        return result;
    } catch (const ECancelled&) {
        Prompt().Information(Msg(MsgId::ExcImportCancelled));
        return result;
    } catch (const std::exception& e) {
        Prompt().Error(MsgFmt(MsgId::ExcImportEngineError,
                              {TPatData::FormatAddress3(shownText(current.Surname), shownText(current.Name), QString()),
                               QString::fromUtf8(e.what())}));
        return result;
    }
    result.Ok = true;
    Prompt().Information(Msg(MsgId::ExcImportDone));
    return result;
}

}  // namespace galv
