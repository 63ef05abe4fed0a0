// The seed corpora of the database-file fuzz targets (the WordNet dictionary and the old base of the
// user-remedy import) replayed through the targets with the ordinary build. A target aborts on a
// broken invariant, which fails the test.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#define LLVMFuzzerTestOneInput FuzzWordNet
#include "../../fuzz/fuzz_wordnet.cpp"
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerTestOneInput FuzzImport
#define CurrentBase ImportCurrentBase
#include "../../fuzz/fuzz_import.cpp"
#undef CurrentBase
#undef LLVMFuzzerTestOneInput

namespace {

int Replay(const char* corpus, int (*target)(const uint8_t*, size_t)) {
    const QDir dir(QStringLiteral(GALV_SOURCE_DIR "/fuzz/corpus/") + corpus);
    int n = 0;
    for (const QString& name : dir.entryList(QDir::Files)) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        QByteArray data = f.readAll();
        SCOPED_TRACE(name.toStdString());
        target(reinterpret_cast<const uint8_t*>(data.constData()), static_cast<size_t>(data.size()));
        // Damaged copies too: the first and second halves of the file, and every 97th byte flipped.
        target(reinterpret_cast<const uint8_t*>(data.constData()), static_cast<size_t>(data.size() / 2));
        for (qsizetype i = 0; i < data.size(); i += 97) data[i] = static_cast<char>(data[i] ^ 0x5A);
        target(reinterpret_cast<const uint8_t*>(data.constData()), static_cast<size_t>(data.size()));
        ++n;
    }
    return n;
}

}  // namespace

TEST(FuzzCorpus, WordNetDictionary) { EXPECT_GT(Replay("wordnet", FuzzWordNet), 0); }

TEST(FuzzCorpus, UserRemedyImport) { EXPECT_GT(Replay("import", FuzzImport), 0); }
