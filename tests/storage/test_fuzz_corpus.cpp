// The fuzz targets' seed corpora (and every input a fuzzer once broke the readers with) replayed through
// the targets themselves with the ordinary build: deterministic and quick, so the suite keeps what the
// fuzzers taught without running one. A target aborts on a broken invariant, which fails the test.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#define LLVMFuzzerTestOneInput FuzzArchiveReader
#include "../../fuzz/fuzz_archive.cpp"
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerTestOneInput FuzzXmlReader
#include "../../fuzz/fuzz_xml.cpp"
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

TEST(FuzzCorpus, ArchiveReader) { EXPECT_GT(Replay("archive", FuzzArchiveReader), 0); }

TEST(FuzzCorpus, XmlReader) { EXPECT_GT(Replay("xml", FuzzXmlReader), 0); }
