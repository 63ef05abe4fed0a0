// What the store keeps of an object's content, read back raw from the engine: the content byte for
// byte as a blob (every byte value, megabytes long, or nothing at all) and the search text of text
// objects, whether the object was saved with a diagnosis, written over as the diagnosis's own text, or
// came in through an exchange file; the same for a treatment's notes, saved, written over and
// imported. And many copies of one name arriving in one import.
#include <QDir>
#include <QFileInfo>

#include "exchange_bytes.h"
#include "patdata_fixture.h"
#include "patients/core/exchange.h"
#include "storage/base/codepage.h"

using namespace galv;
using galvtest::PatFixture;

namespace {

struct TKind {
    const char* name;
    int format;
    std::string content;
    std::string searchText;  // StateTexts.TextData; empty: no row
};

// Past the length from which a statement is handed to the engine differently.
std::string everyByte(size_t size) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + i / 256) & 0xFF);
    return s;
}

const std::vector<TKind>& kinds() {
    static const std::vector<TKind> k = {
        {"text", patformat::Text, "prvý 'riadok'\ndruhý\r\ntretí", cp1250::fromUnicode(QStringLiteral("prvý 'riadok'\r\ndruhý\r\ntretí"))},
        {"rtf", patformat::Rtf, "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset238 Arial;}}\\b Tu\\b0  \\'9aa X'00'\\par}",
         "Tu \x9a" "a X'00'"},
        {"binary", patformat::Jpeg, everyByte(3u << 20), ""},
        {"empty", patformat::Bitmap, "", ""},
    };
    return k;
}

struct TStored {
    std::string resData, resType, textData;
    bool hasText = false;
};

// A stored document as the engine holds it: the content's row and its search text's row, both keyed by
// the same id column.
TStored storedRows(PatFixture& f, const QString& contentTable, const QString& textTable, const QString& idColumn,
                   int id) {
    TStored s;
    const QString where = QStringLiteral(" WHERE ") + idColumn + QStringLiteral(" = ") + QString::number(id);
    f.data.Query("SELECT ResData, typeof(ResData) FROM " + contentTable + where, [&](TDISqlite3UniDirQuery& q) {
        s.resData = std::string(q.AsBlobView(0));
        s.resType = q.AsUtf8(1);
    });
    f.data.Query("SELECT TextData FROM " + textTable + where, [&](TDISqlite3UniDirQuery& q) {
        s.textData = q.AsBlob(0);
        s.hasText = true;
    });
    return s;
}

// The row of one object as the engine holds it.
TStored stored(PatFixture& f, int stateResId) {
    return storedRows(f, QStringLiteral("StateResources"), QStringLiteral("StateTexts"), QStringLiteral("StateResId"),
                      stateResId);
}

// A treatment's notes as the engine holds them: the document and the search text.
TStored storedNotes(PatFixture& f, int treatResId) {
    return storedRows(f, QStringLiteral("TreatmentResources"), QStringLiteral("TreatmentTexts"),
                      QStringLiteral("TreatResId"), treatResId);
}

// Notes: a short document of quotes and escapes, and one of megabytes of paragraphs.
const std::vector<TKind>& notesKinds() {
    static const std::vector<TKind> k = [] {
        std::string body, text;
        for (int i = 0; i < 200000; ++i) {
            body += "O'Neil \\'9a\\par ";
            text += i ? "\r\nO'Neil \x9a" : "O'Neil \x9a";
        }
        return std::vector<TKind>{{"short notes", 0, kinds()[1].content, kinds()[1].searchText},
                                  {"long notes", 0, "{\\rtf1 " + body + "}", text}};
    }();
    return k;
}

void expectNotes(PatFixture& f, int treatResId, const TKind& k, const char* how) {
    const TStored s = storedNotes(f, treatResId);
    EXPECT_EQ(s.resType, "blob") << k.name << " " << how;
    EXPECT_TRUE(s.resData == k.content) << k.name << " " << how << ": " << s.resData.size() << " bytes";
    EXPECT_TRUE(s.hasText) << k.name << " " << how;
    EXPECT_TRUE(s.textData == k.searchText) << k.name << " " << how << ": " << s.textData.size() << " bytes";
}

void expectKept(PatFixture& f, int stateResId, const TKind& k, const char* how) {
    const TStored s = stored(f, stateResId);
    EXPECT_EQ(s.resType, "blob") << k.name << " " << how;
    EXPECT_TRUE(s.resData == k.content) << k.name << " " << how << ": " << s.resData.size() << " bytes";
    EXPECT_EQ(s.hasText, !k.searchText.empty()) << k.name << " " << how;
    EXPECT_EQ(s.textData, k.searchText) << k.name << " " << how;
}

}  // namespace

TEST(PatObjectContent, StoredValuesAreTheContentByteForByte) {
    PatFixture src;
    const int persId = src.data.InsertPerson(galvtest::SamplePerson());
    std::vector<TObjectNodeRec> nodes;
    for (const TKind& k : kinds()) {
        TObjectNodeRec n;
        n.FileName = src.Write(QString::fromUtf8(k.name), k.content);
        n.FormatId = k.format;
        n.Description = QString::fromUtf8(k.name);
        nodes.push_back(n);
    }
    const int stateId = src.data.InsertState(persId, galvtest::SampleState(3), TRichText::FromRtf("{\\rtf1 Stav}"), nodes);
    for (size_t i = 0; i < nodes.size(); ++i) expectKept(src, nodes[i].StateResId, kinds()[i], "saved");

    // The diagnosis's own text written over: the RTF document as its content, its text for the search.
    const TRichText own = TRichText::FromRtf(kinds()[1].content);
    src.data.UpdateState(stateId, galvtest::SampleState(4), own, nodes);
    TKind ownKind = kinds()[1];
    ownKind.name = "own text";
    expectKept(src, 0, ownKind, "updated");

    // A treatment's notes, saved, written over, and saved under the long one's name (the dosage).
    const auto saveNotes = [&](const TKind& k) {
        return src.data.InsertTreatment(stateId, QStringLiteral("Homeopatikum"), TRichText::FromRtf(k.content),
                                        QString::fromUtf8(k.name), {}, {}, {}, QDateTime(QDate(2025, 2, 1), QTime(0, 0)));
    };
    const int treatResId = saveNotes(notesKinds()[0]);
    expectNotes(src, treatResId, notesKinds()[0], "saved");
    src.data.UpdateTreatment(treatResId, treatResId, TRichText::FromRtf(notesKinds()[1].content),
                             QString::fromUtf8(notesKinds()[1].name), {}, {}, {}, QStringLiteral("Homeopatikum"),
                             QDateTime(QDate(2025, 2, 1), QTime(0, 0)));
    expectNotes(src, treatResId, notesKinds()[1], "updated");
    saveNotes(notesKinds()[0]);

    // Through an exchange file into another store.
    const QString file = src.Write(QStringLiteral("x.pms"), TPatExchange(src.data).BuildExchange({persId}, true));
    PatFixture dst;
    ASSERT_TRUE(TPatExchange(dst.data).ImportPatients(file, TPatExchange::TDuplicate::Add, true).Ok);
    for (const TKind& k : kinds()) {
        int id = -1;
        dst.data.Query("SELECT StateResId FROM StateResources WHERE ResKeywords = '" + QString::fromUtf8(k.name) + "'",
                       [&](TDISqlite3UniDirQuery& q) { id = q.AsInteger(0); });
        ASSERT_GE(id, 0) << k.name;
        expectKept(dst, id, k, "imported");
    }
    for (const TKind& k : notesKinds()) {
        int id = -1;
        dst.data.Query("SELECT TreatResId FROM TreatmentResources WHERE ResKeywords = '" + QString::fromUtf8(k.name) + "'",
                       [&](TDISqlite3UniDirQuery& q) { id = q.AsInteger(0); });
        ASSERT_GE(id, 0) << k.name;
        expectNotes(dst, id, k, "imported");
    }
}

// Copies of one name in one import get the names the plain rule gives, one after the other around
// the files that were there before.
TEST(PatObjectContent, ManyCopiesOfOneNameInOneImport) {
    constexpr int kCopies = 60;
    std::vector<galvtest::TExchangeObject> copies;
    for (int i = 0; i < kCopies; ++i)
        copies.push_back({patformat::Text, 1, "obsah " + std::to_string(i), "", std::to_string(i),
                          i == 1 ? "D:\\ine\\a2.txt" : "C:\\data\\a.txt"});
    const std::string x = galvtest::OnePersonExchange("Malá", copies);
    PatFixture f;
    QDir().mkpath(f.Path(QStringLiteral("FILES")));
    for (const char* there : {"a.txt", "a3.txt"}) f.Write(QStringLiteral("FILES/") + there, "there");
    const QString file = f.Write(QStringLiteral("copies.pms"), x);
    ASSERT_TRUE(TPatExchange(f.data).ImportPatients(file, TPatExchange::TDuplicate::Add, true).Ok);
    // The object named a2.txt takes a2 before the copies of a.txt reach it.
    QStringList expected;
    for (int i = 0, n = 0; i < kCopies; ++i) {
        if (i == 1) {
            expected << QStringLiteral("a2.txt");
            continue;
        }
        while (n == 2 || n == 3) ++n;
        expected << QStringLiteral("a%1.txt").arg(n++);
    }
    for (int i = 0; i < kCopies; ++i) {
        QString name;
        f.data.Query("SELECT ResData FROM StateResources WHERE ResKeywords = '" + QString::number(i) + "'",
                     [&](TDISqlite3UniDirQuery& q) { name = q.AsQString(0); });
        EXPECT_EQ(name, expected[i]) << i;
        EXPECT_EQ(VexaServices.LoadFileToString(f.Path(QStringLiteral("FILES/") + name)), "obsah " + std::to_string(i));
    }
    EXPECT_EQ(f.FilesFolder().size(), kCopies + 2);
}
