#pragma once
// Exchange files made byte by byte for tests and benchmarks: one person with one diagnosis and the
// given objects and treatments, and a packed file whose archive states a large member in a few bytes.
#include <QFile>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

#include "patients/core/exchange.h"
#include "patients/core/exchange_archive.h"
#include "patients/core/patdata.h"
#include "storage/base/codepage.h"
#include "storage/services/services.h"

namespace galvtest {

struct TExchangeObject {
    int format = 1, storage = 0;  // storage 1: a copy, arriving in FILES under file
    std::string content, comment, description, file;
};

// An RTF document of about size bytes that is nothing but paragraphs.
inline std::string ParagraphsOnly(size_t size) {
    std::string s = "{\\rtf1 ";
    s.reserve(size);
    while (s.size() + 6 <= size) s += "\\par ";
    return s + "}";
}

inline std::string Quotes(size_t size) { return std::string(size, '\''); }

// A treatment: its type, notes (an RTF document), remedy text, remedy name, potency and dosage.
struct TExchangeTreatment {
    std::string type, notes, remedyText, remedy, potency, dosage;
};

// The exchange file of one person (surname and comment given, the other fields empty) with one
// diagnosis (its description given) holding the objects and the treatments.
inline std::string OnePersonExchange(const std::string& surname, const std::vector<TExchangeObject>& objects,
                                     const std::vector<TExchangeTreatment>& treatments = {},
                                     const std::string& description = {}, const std::string& comment = {}) {
    using namespace galv::exchange;
    std::string f;
    WriteString(f, kMagic);
    WriteInt32(f, 1);
    for (const std::string& text : {std::string("Eva"), surname, std::string(), std::string()}) WriteString(f, text);
    WriteByte(f, 1);
    for (int i = 0; i < 7; ++i) WriteString(f, "");  // address, phones, e-mail
    WriteString(f, comment);
    WriteStampDate(f, "");
    WriteStampTime(f, "");
    WriteByte(f, 0);
    WriteInt32(f, 0);
    WriteInt32(f, 0);
    WriteString(f, "");
    WriteInt32(f, 1);  // one diagnosis
    WriteStampDate(f, "2025-01-02 00:00:00");
    for (int i = 0; i < 5; ++i) WriteByte(f, 50);
    WriteString(f, "");  // type
    WriteString(f, description);
    WriteInt32(f, static_cast<int32_t>(objects.size()));
    for (const TExchangeObject& o : objects) {
        WriteInt32(f, o.format);
        WriteInt32(f, o.storage);
        WriteString(f, o.content);
        WriteString(f, o.comment);
        WriteString(f, o.description);
        WriteString(f, o.file);
    }
    WriteInt32(f, static_cast<int32_t>(treatments.size()));
    for (const TExchangeTreatment& t : treatments) {
        WriteStampDate(f, "2025-01-03 00:00:00");
        WriteString(f, t.remedyText);
        WriteString(f, t.dosage);
        WriteString(f, t.type);
        WriteString(f, t.notes);
        WriteString(f, "");  // potency type
        WriteString(f, t.potency);
        WriteString(f, t.remedy);
    }
    return f;
}

// Text of code page 1250 whose every byte is a character of three UTF-8 bytes in the store ("„"; the
// code page's other punctuation of 0x80..0x9B is the same class).
inline std::string LowQuotes(size_t size) { return std::string(size, '\x84'); }

// The kinds of content an import stores, each as what costs it the most per byte: bytes the engine
// only stores; a text object of bare line breaks, whose search text is twice the content, and one of
// three-byte characters; documents of paragraphs only (the least RTF per paragraph), as the
// diagnosis's own text, as an RTF object and as a treatment's notes; and every kind of statement that
// stores a text of the file, in two byte classes: quotes, which the store's SQL doubles, and
// characters of three UTF-8 bytes. The texts: a surname (the person's, added or replacing one of that
// name, looked up first), the person's comment, a diagnosis's description, an object's comment, a
// treatment's type (looked up and added), its remedy name (looked up, added, stored twice), a remedy
// text without a remedy, a potency (the remedy row's) and a dosage.
struct TContentKind {
    std::string name;
    int format;  // an object's format, or one of the kinds below
    std::string (*make)(size_t size);
    bool threeBytes = false;  // a text field of three-byte characters
};
inline constexpr int kKindNotes = -1, kKindSurname = -2, kKindReplacedSurname = -3, kKindDescription = -4,
                     kKindType = -5, kKindRemedyName = -6, kKindPotency = -7, kKindPersonComment = -8,
                     kKindObjectComment = -9, kKindRemedyText = -10, kKindDosage = -11;
inline bool IsTextField(int format) { return format <= kKindSurname; }
inline const std::vector<TContentKind>& ContentKinds() {
    static const std::vector<TContentKind> kinds = [] {
        std::vector<TContentKind> k = {
            {"binary object", 7, [](size_t size) { return std::string(size, '\0'); }},
            {"text object of line breaks", 1, [](size_t size) { return std::string(size, '\n'); }},
            {"text object of \xe2\x80\x9e", 1, LowQuotes},
            {"own text of \\par", 0, ParagraphsOnly},
            {"RTF object of \\par", 5, ParagraphsOnly},
            {"treatment notes of \\par", kKindNotes, ParagraphsOnly},
        };
        const std::pair<const char*, int> fields[] = {
            {"surname", kKindSurname},
            {"surname replacing its person", kKindReplacedSurname},
            {"person comment", kKindPersonComment},
            {"diagnosis description", kKindDescription},
            {"object comment", kKindObjectComment},
            {"treatment type", kKindType},
            {"remedy name", kKindRemedyName},
            {"remedy text", kKindRemedyText},
            {"potency", kKindPotency},
            {"dosage", kKindDosage},
        };
        for (const auto& [field, format] : fields) {
            k.push_back({std::string(field) + " of quotes", format, Quotes});
            k.push_back({std::string(field) + " of \xe2\x80\x9e", format, LowQuotes, true});
        }
        return k;
    }();
    return kinds;
}

// The exchange file of one person whose content is one piece of the kind, of about size bytes; it is
// imported replacing a person of its name (see PrepareForKind).
inline std::string OneKindExchange(const TContentKind& kind, size_t size) {
    const std::string bytes = kind.make(size);
    std::vector<TExchangeObject> objects;
    std::vector<TExchangeTreatment> treatments;
    switch (kind.format) {
        case kKindSurname:
        case kKindReplacedSurname: return OnePersonExchange(bytes, {});
        case kKindPersonComment: return OnePersonExchange("Veľká", {}, {}, {}, bytes);
        case kKindDescription: return OnePersonExchange("Veľká", {}, {}, bytes);
        case kKindObjectComment: objects.push_back({7, 0, "", bytes, "", ""}); break;
        case kKindNotes: treatments.push_back({"Homeopatikum", bytes, "", "", "", ""}); break;
        case kKindType: treatments.push_back({bytes, "", "", "", "", ""}); break;
        case kKindRemedyName: treatments.push_back({"Homeopatikum", "", "", bytes, "", ""}); break;
        case kKindRemedyText: treatments.push_back({"Homeopatikum", "", bytes, "", "", ""}); break;
        case kKindPotency: treatments.push_back({"Homeopatikum", "", "", "Arnica", bytes, ""}); break;
        case kKindDosage: treatments.push_back({"Homeopatikum", "", "", "Arnica", "", bytes}); break;
        default: objects.push_back({kind.format, 0, bytes, "", "", ""}); break;
    }
    return OnePersonExchange("Veľká", objects, treatments);
}

// Makes the patient file ready for a kind's file: for kKindReplacedSurname the person it replaces.
inline void PrepareForKind(const TContentKind& kind, size_t size, galv::TPatData& store) {
    if (kind.format != kKindReplacedSurname) return;
    galv::TPersonRec p;
    p.Name = QStringLiteral("Eva");
    p.Surname = galv::cp1250::toUnicode(kind.make(size));
    store.InsertPerson(p);
}

inline uint32_t Le32(const std::string& a, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(a[at + static_cast<size_t>(i)]);
    return v;
}

inline void SetLe32(std::string& a, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) a[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
}

// A well-formed archive whose one member is the same block of 409,600 zero bytes, coded in a few
// bytes, blocks times over; the directory states sizeDelta bytes more or less than they hold. Its
// pieces are made in folder (zeros.pmx, one.pmc); empty when they cannot be.
inline std::string ZeroBlocksArchive(const QString& folder, uint32_t blocks, int64_t sizeDelta = 0) {
    const QString plain = folder + QStringLiteral("/zeros.pmx"), one = folder + QStringLiteral("/one.pmc");
    galv::VexaServices.SaveStringToFile(plain, std::string(409600, '\0'));
    QFile::remove(one);
    if (!galv::exchange::PackFile(plain, one)) return {};
    const std::string a = galv::VexaServices.LoadFileToString(one);
    const uint32_t dir = Le32(a, a.size() - 4);
    const std::string block = a.substr(4, dir - 4);
    std::string out = "BWAR";
    out.reserve(4 + blocks * block.size() + 64);
    for (uint32_t i = 0; i < blocks; ++i) out += block;
    const auto dirAt = static_cast<uint32_t>(out.size());
    std::string record = a.substr(dir, a.size() - 12 - dir);
    SetLe32(record, 4, static_cast<uint32_t>(blocks * (block.size() - 20)));
    SetLe32(record, 8, static_cast<uint32_t>(int64_t(blocks) * 409600 + sizeDelta));
    SetLe32(record, 12, blocks);
    out += record + a.substr(a.size() - 12);
    SetLe32(out, out.size() - 4, dirAt);
    return out;
}

}  // namespace galvtest
