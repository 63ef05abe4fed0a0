#include "storage/services/services.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "ground/messages/messages.h"
#include "storage/crypto/stringcipher.h"
#include "storage/db/sqlitedb.h"

namespace galv {

namespace {
TVexaServices& instance() {
    static TVexaServices services;
    return services;
}

// The platform's zero date, 30 December 1899.
const QDate kEpoch(1899, 12, 30);

int stampField(std::string_view stamp, size_t first, size_t len, int def) {
    if (stamp.size() < first + len) return def;
    std::string_view f = stamp.substr(first, len);
    int v = 0;
    bool any = false;
    size_t i = 0;
    bool neg = false;
    if (i < f.size() && (f[i] == '-' || f[i] == '+')) {
        neg = f[i] == '-';
        ++i;
    }
    for (; i < f.size(); ++i) {
        if (f[i] < '0' || f[i] > '9') throw EConvertError("'" + std::string(f) + "' is not a valid integer value");
        v = v * 10 + (f[i] - '0');
        any = true;
    }
    if (!any) throw EConvertError("'" + std::string(f) + "' is not a valid integer value");
    return neg ? -v : v;
}
}  // namespace

TVexaServices& VexaServices = instance();

QString TVexaServices::GetAppFolder() const {
    QString dir = appFolderOverride_.isEmpty() ? QCoreApplication::applicationDirPath() : appFolderOverride_;
    while (dir.size() > 1 && (dir.endsWith('/') || dir.endsWith('\\'))) dir.chop(1);
    return dir;
}

bool TVexaServices::LoadFileToString(const QString& fileName, std::string& out) const {
    out.clear();
    AppendFileToString(fileName, out);
    return true;
}

void TVexaServices::AppendFileToString(const QString& fileName, std::string& out) const {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EStreamError(MsgFmt(MsgId::UiCannotOpenFile, {QDir::toNativeSeparators(fileName)}).toStdString());
    const auto readFailed = [&] {
        return EStreamError(MsgFmt(MsgId::UiCannotReadFile, {QDir::toNativeSeparators(fileName)}).toStdString());
    };
    // Read straight into the string, so a large file is held once and not beside a second buffer.
    // Pieces of a fixed size go through a small buffer: the string's pages are touched only by the
    // bytes themselves, never zero-filled first. A file that gives no size (a pipe) is read the same way.
    const qint64 size = f.size();
    if (size > 0) out.reserve(out.size() + static_cast<size_t>(size));
    constexpr qint64 kPiece = 64 * 1024;
    std::unique_ptr<char[]> piece(new char[kPiece]);
    for (;;) {
        const qint64 n = f.read(piece.get(), kPiece);
        if (n < 0) throw readFailed();
        if (n == 0) break;
        out.append(piece.get(), static_cast<size_t>(n));
    }
    if (f.error() != QFileDevice::NoError) throw readFailed();
}

std::string TVexaServices::LoadFileToString(const QString& fileName) const {
    std::string s;
    LoadFileToString(fileName, s);
    return s;
}

bool TVexaServices::SaveStringToFile(const QString& fileName, std::string_view data) const {
    // Written beside the target and renamed over it: a full disk never leaves half a file.
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        throw EStreamError(MsgFmt(MsgId::UiCannotCreateFile, {QDir::toNativeSeparators(fileName)}).toStdString());
    if (f.write(data.data(), static_cast<qint64>(data.size())) != static_cast<qint64>(data.size()) || !f.commit())
        throw EStreamError(MsgFmt(MsgId::UiCannotWriteFile, {QDir::toNativeSeparators(fileName)}).toStdString());
    return true;
}

std::vector<std::string> TVexaServices::SplitByChar(std::string_view s, char delimiter) {
    std::vector<std::string> out;
    if (s.empty()) return out;
    std::string field;
    for (char c : s) {
        if (c == delimiter) {
            out.push_back(field);
            field.clear();
        } else {
            field.push_back(c);
        }
    }
    out.push_back(field);
    return out;
}

QStringList TVexaServices::SplitByChar(const QString& s, QChar delimiter) {
    if (s.isEmpty()) return {};
    return s.split(delimiter, Qt::KeepEmptyParts);
}

std::string TVexaServices::DoubleChar(std::string_view s, char c) {
    std::string out;
    out.reserve(s.size() + 8);
    for (char ch : s) {
        out.push_back(ch);
        if (ch == c) out.push_back(c);
    }
    return out;
}

QString TVexaServices::DoubleChar(const QString& s, QChar c) {
    QString out = s;
    out.replace(c, QString(2, c));
    return out;
}

int TVexaServices::StampYear(std::string_view s) { return stampField(s, 0, 4, 1899); }
int TVexaServices::StampMonth(std::string_view s) { return stampField(s, 5, 2, 12); }
int TVexaServices::StampDay(std::string_view s) { return stampField(s, 8, 2, 30); }
int TVexaServices::StampHour(std::string_view s) { return stampField(s, 11, 2, 0); }
int TVexaServices::StampMinute(std::string_view s) { return stampField(s, 14, 2, 0); }
int TVexaServices::StampSecond(std::string_view s) { return stampField(s, 17, 2, 0); }

double TVexaServices::StampToDateTime(std::string_view stamp) {
    int y = StampYear(stamp), mo = StampMonth(stamp), d = StampDay(stamp);
    int h = StampHour(stamp), mi = StampMinute(stamp), sec = StampSecond(stamp);
    QDate date(y, mo, d);
    if (!date.isValid() || y < 1) throw EConvertError("Invalid argument to date encode");
    if (h < 0 || h > 23 || mi < 0 || mi > 59 || sec < 0 || sec > 59)
        throw EConvertError("Invalid argument to time encode");
    double days = static_cast<double>(kEpoch.daysTo(date));
    double frac = (h * 3600.0 + mi * 60.0 + sec) / 86400.0;
    // Before the epoch the platform keeps the time as a positive fraction of a negative day number.
    return days >= 0 ? days + frac : days - frac;
}

QDateTime TVexaServices::FromDelphiDateTime(double value) {
    const double days = std::trunc(value);
    qint64 ms = std::llround(std::fabs(value - days) * 86400000.0);
    QDate date = kEpoch.addDays(static_cast<qint64>(days));
    if (ms >= 86400000) {  // rounded up to the next midnight
        date = date.addDays(1);
        ms -= 86400000;
    }
    // The date and the time of day as a clock shows them. Adding the time to a local midnight would
    // move it by an hour on the days the clocks change, and a local time inside the skipped hour
    // does not exist at all: the value carries no zone, so no zone's rules may touch it.
    return WallClock(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

QDateTime TVexaServices::WallClock(const QDate& date, const QTime& time) { return QDateTime(date, time, Qt::UTC); }

QDateTime TVexaServices::WallClockNow() {
    const QDateTime now = QDateTime::currentDateTime();
    return WallClock(now.date(), now.time());
}

double TVexaServices::ToDelphiDateTime(const QDateTime& dt) {
    double days = static_cast<double>(kEpoch.daysTo(dt.date()));
    double frac = dt.time().msecsSinceStartOfDay() / 86400000.0;
    return days >= 0 ? days + frac : days - frac;
}

std::string TVexaServices::DateTimeToStamp(double dateTime) {
    QDateTime dt = FromDelphiDateTime(dateTime);
    // Milliseconds are dropped, as the platform's formatting does.
    QDate d = dt.date();
    QTime t = dt.time();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), t.hour(),
                  t.minute(), t.second());
    return buf;
}

size_t TVexaServices::BlobLiteralSize(std::string_view bytes) { return bytes.size() * 2 + 3; }

void TVexaServices::AppendBlobLiteral(std::string& out, std::string_view bytes) {
    // Two digits per byte from one table, written a piece at a time through a small buffer: the
    // literal of megabytes of content is appended without growing the string byte by byte.
    static const auto pairs = [] {
        std::array<char, 512> t{};
        static const char hex[] = "0123456789ABCDEF";
        for (int b = 0; b < 256; ++b) {
            t[static_cast<size_t>(2 * b)] = hex[b >> 4];
            t[static_cast<size_t>(2 * b + 1)] = hex[b & 15];
        }
        return t;
    }();
    out += "X'";
    constexpr size_t kPiece = 16 * 1024;
    char buf[2 * kPiece];
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (size_t left = bytes.size(); left > 0;) {
        const size_t n = std::min(left, kPiece);
        for (size_t i = 0; i < n; ++i) std::memcpy(buf + 2 * i, pairs.data() + 2 * p[i], 2);
        out.append(buf, 2 * n);
        p += n;
        left -= n;
    }
    out.push_back('\'');
}

std::string TVexaServices::StringToBlobLiteral(std::string_view bytes) {
    std::string out;
    out.reserve(BlobLiteralSize(bytes));
    AppendBlobLiteral(out, bytes);
    return out;
}

std::string TVexaServices::StreamToBlobLiteral(const std::vector<unsigned char>& stream) {
    return StringToBlobLiteral(std::string_view(reinterpret_cast<const char*>(stream.data()), stream.size()));
}

bool TVexaServices::TableExists(TDISQLite3Database& db, std::string_view tableName) const {
    TDISqlite3UniDirQuery q(&db);
    // The name is quoted like every other text value, so a quote in it cannot end the literal.
    q.Open("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name='" + DoubleChar(tableName, '\'') + "'");
    bool found = !q.Eof() && q.AsInteger(0) == 1;
    q.Close();
    return found;
}

bool TVexaServices::IsNumber(std::string_view text, char decimalSeparator) {
    if (text.empty()) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == decimalSeparator)) return false;
    return true;
}

std::string TVexaServices::EncryptString(std::string_view text, std::string_view passphrase) {
    return galv::EncryptString(text, passphrase);
}

std::string TVexaServices::DecryptString(std::string_view text, std::string_view passphrase) {
    return galv::DecryptString(text, passphrase);
}

}  // namespace galv
