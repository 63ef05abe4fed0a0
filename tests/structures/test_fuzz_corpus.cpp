// The seed corpora of the structure-load and translation fuzz targets replayed through the targets
// with the ordinary build, so the suite keeps what the fuzzers taught.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#define LLVMFuzzerTestOneInput FuzzStructureRows
#include "../../fuzz/fuzz_structure_rows.cpp"
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerTestOneInput FuzzTranslation
#include "../../fuzz/fuzz_translation.cpp"
#undef LLVMFuzzerTestOneInput

namespace {

int Replay(const char* corpus, int (*target)(const uint8_t*, size_t)) {
    const QDir dir(QStringLiteral(GALV_SOURCE_DIR "/fuzz/corpus/") + corpus);
    int n = 0;
    for (const QString& name : dir.entryList(QDir::Files)) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray data = f.readAll();
        SCOPED_TRACE(name.toStdString());
        target(reinterpret_cast<const uint8_t*>(data.constData()), static_cast<size_t>(data.size()));
        ++n;
    }
    return n;
}

}  // namespace

TEST(FuzzCorpus, StructureRows) { EXPECT_GT(Replay("structure_rows", FuzzStructureRows), 0); }

TEST(FuzzCorpus, Translation) { EXPECT_GT(Replay("translation", FuzzTranslation), 0); }
