#pragma once
// The services object: the small helpers every part of the program uses.
// All SQL is built as text, so the quoting, blob and date helpers here fix how values look
// inside the databases.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "storage/util/errors.h"  // EStreamError: a file that cannot be opened, created, read or written

namespace galv {

class TDISQLite3Database;

// A text that does not convert to a number or a date.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TVexaServices {
public:
    // The folder of the running program, without a trailing separator.
    QString GetAppFolder() const;
    // Tests and tools point the program folder elsewhere.
    void SetAppFolder(const QString& folder) { appFolderOverride_ = folder; }

    // The whole file as one byte string. Throws EStreamError.
    bool LoadFileToString(const QString& fileName, std::string& out) const;
    std::string LoadFileToString(const QString& fileName) const;
    // The whole file appended to out, read straight into it. Throws EStreamError.
    void AppendFileToString(const QString& fileName, std::string& out) const;
    // Creates or truncates the file and writes the bytes. Throws EStreamError.
    bool SaveStringToFile(const QString& fileName, std::string_view data) const;

    // Every field between delimiters, empty ones included; an empty string gives no field.
    static std::vector<std::string> SplitByChar(std::string_view s, char delimiter);
    static QStringList SplitByChar(const QString& s, QChar delimiter);
    // Every occurrence of the character doubled ("it's" -> "it''s" for the single quote).
    static std::string DoubleChar(std::string_view s, char c);
    static QString DoubleChar(const QString& s, QChar c);

    // "yyyy-mm-dd hh:nn:ss" stamps. The getters throw EConvertError for a field that is not a number.
    static int StampYear(std::string_view stamp);
    static int StampMonth(std::string_view stamp);
    static int StampDay(std::string_view stamp);
    static int StampHour(std::string_view stamp);
    static int StampMinute(std::string_view stamp);
    static int StampSecond(std::string_view stamp);
    // Days since 30 December 1899 with the time of day as the fraction. Throws EConvertError for an
    // invalid date or time.
    static double StampToDateTime(std::string_view stamp);
    static std::string DateTimeToStamp(double dateTime);
    // Only the date and the time of day of dt count, whatever its zone.
    static double ToDelphiDateTime(const QDateTime& dt);
    // The value's date and time of day as a wall-clock value (see WallClock).
    static QDateTime FromDelphiDateTime(double value);
    // A date and time of day that belong to no time zone, as the stamps store them: held as UTC so
    // that no daylight-saving rule moves them or finds them missing. Editors showing one are set to
    // Qt::UTC too, or they would convert it to local time.
    static QDateTime WallClock(const QDate& date, const QTime& time);
    // The local date and time now, as a wall-clock value.
    static QDateTime WallClockNow();

    // X'..' with two upper-case hex digits per byte.
    static std::string StringToBlobLiteral(std::string_view bytes);
    // The same appended to out, and its length (twice the bytes and three), for statements built in
    // one buffer of their final size.
    static void AppendBlobLiteral(std::string& out, std::string_view bytes);
    static size_t BlobLiteralSize(std::string_view bytes);
    static std::string StreamToBlobLiteral(const std::vector<unsigned char>& stream);

    // True when the database holds a table of that name (a view or an index does not count).
    bool TableExists(TDISQLite3Database& db, std::string_view tableName) const;

    // A plain unsigned decimal number: digits and the decimal separator only, not empty.
    static bool IsNumber(std::string_view text, char decimalSeparator = '.');

    // The pass-phrase string cipher.
    static std::string EncryptString(std::string_view text, std::string_view passphrase);
    static std::string DecryptString(std::string_view text, std::string_view passphrase);

private:
    QString appFolderOverride_;
};

// The one instance, alive for the whole run.
extern TVexaServices& VexaServices;

}  // namespace galv
