// The pack fuzz targets' seed corpora (and every input a fuzzer once broke the readers with) replayed
// through the targets with the ordinary build. A target aborts on a broken invariant.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#define LLVMFuzzerTestOneInput FuzzPackReader
#include "../../fuzz/fuzz_mmpack.cpp"
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerTestOneInput FuzzMarkup
#include "../../fuzz/fuzz_mmmarkup.cpp"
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

TEST(FuzzCorpus, PackReader) { EXPECT_GE(Replay("mmpack", FuzzPackReader), 5); }

TEST(FuzzCorpus, Markup) { EXPECT_GE(Replay("mmmarkup", FuzzMarkup), 3); }

}  // namespace
