#pragma once
// Patient exchange files: the writer (plain ".pms", packed ".pmc", either optionally enciphered) and
// the importer that adds a file's patients to the open patient file. Both work on the store; every
// question and message goes through the prompt.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "patients/core/exchange_archive.h"
#include "patients/core/patdata.h"

namespace galv {

// A node of the export dialog's patient tree.
struct TExportNodeRec {
    QString NameText;     // "surname, name"
    QString NumIdText;    // birth number
    QString AddressText;  // street, city, postal code
    int PersId = -1;
    bool Checked = false;
};

// The first text an export cannot write whole in code page 1250: whose, and which field (empty: none).
struct TUnwritableText {
    QString Person;  // "surname, name"
    QString Field;
};

// What a long run reports while it works (all optional).
struct TExchangeProgress {
    std::function<void(int position, int maximum)> OnProgress;
    std::function<void(const QString& text)> OnStatus;
};

namespace exchange {
inline constexpr std::string_view kMagic = "#GEF@V1000";
// The name an export writes: the last character becomes 'c' when compressing, else 's'.
QString ExportFileName(const QString& chosen, bool compress);

// Little-endian primitives of the file.
void WriteInt32(std::string& out, int32_t v);
void WriteInt16(std::string& out, int v);
void WriteByte(std::string& out, int v);
void WriteString(std::string& out, std::string_view s);
// Three bytes day, month, int16 year, and three bytes hour, minute, second of a store stamp; a stamp
// that does not parse is the empty one (30 12 1899, 00:00:00).
void WriteStampDate(std::string& out, const std::string& stamp);
void WriteStampTime(std::string& out, const std::string& stamp);
// A file name safe to create in FILES from a name given by a file: the part after the last separator,
// control characters and "." / ".." replaced, shortened when too long; ext for a name left empty.
QString SafeFileName(const QString& name, const QString& ext);
}  // namespace exchange

class TPatExchange {
public:
    explicit TPatExchange(TPatData& data) : data_(data) {}

    // --- export ---
    // Every person in surname order; only persId ticked.
    std::vector<TExportNodeRec> FillExportTree(int persId);
    int CountExportObjects(int stateId, bool exportObjects);
    // The exchange file of the given persons as bytes; a person id without a row throws EPatData.
    // Characters outside code page 1250 are written as '?'; the first text that has one is noted in
    // unwritable when given.
    std::string BuildExchange(const std::vector<int>& persIds, bool exportObjects, const TExchangeProgress& progress = {},
                              TUnwritableText* unwritable = nullptr);
    // Writes the file for the ticked persons under ExportFileName(fileName), packed and enciphered as
    // asked, and reports the outcome. When some text would lose characters, asks once first
    // (ConfirmUnwritableText) and writes nothing unless told to go on. The target is replaced only
    // once it is whole: any failure leaves an existing file of that name as it was and nothing beside
    // it. Returns the final name, empty on failure (after its message) or when the user declined.
    QString ExportPatients(const std::vector<int>& persIds, bool exportObjects, bool compress,
                           const QString& password, const QString& fileName, const TExchangeProgress& progress = {});
    // The question before an export whose texts lose characters; true: go on. Unset: a warning with
    // Yes and No through the prompt.
    std::function<bool(const QString& warning)> ConfirmUnwritableText;

    // --- import ---
    enum class TDuplicate { Ask, Replace, Add, Skip };
    struct TImportedPerson {
        QString Outcome;  // inserted, replaced, added, skipped
        int PersId = -1;
        QString Surname, Name;
    };
    struct TImportResult {
        bool Ok = false;  // the success message was shown
        std::vector<TImportedPerson> Persons;
        int TypesAdded = 0, RemediesAdded = 0;
    };
    // 0 when the bytes start with the magic or with the archive's signature, 1 otherwise.
    static int CheckImportHeader(std::string_view head);
    // Imports a file into the open store, asking through the prompt; duplicates answered in advance
    // when not Ask. With newEntries, unknown types and remedies are inserted without asking.
    TImportResult ImportPatients(const QString& fileName, TDuplicate duplicates = TDuplicate::Ask,
                                 bool newEntries = false, const TExchangeProgress& progress = {});
    // The password of an enciphered file: the window's password dialog, or a tool's answer; false (or
    // unset) when none was given.
    std::function<bool(QString& password)> PasswordSource;
    // The room an unpacked file's import may take; unset: this machine's (exchange::UnpackRoom). Tests
    // give a small one.
    std::function<exchange::TUnpackRoom()> RoomSource;

private:
    // The exchange file into out; flush, when set, is offered out after each diagnosis and person and
    // may write it away and empty it.
    void writeExchange(const std::vector<int>& persIds, bool exportObjects, const TExchangeProgress& progress,
                       TUnwritableText* unwritable, std::string& out, const std::function<void(std::string& out)>& flush);

    TPatData& data_;
};

}  // namespace galv
