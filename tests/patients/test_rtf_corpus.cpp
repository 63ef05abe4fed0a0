// The RTF fuzz target's seed corpus (and what a fuzzer once broke the reader with) replayed with
// the ordinary build; the target aborts on a broken invariant.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "../../fuzz/fuzz_rtf.cpp"

TEST(RtfCorpus, ReplaysThroughTheFuzzTarget) {
    const QDir dir(QStringLiteral(GALV_SOURCE_DIR "/fuzz/corpus/rtf"));
    int n = 0;
    for (const QString& name : dir.entryList(QDir::Files)) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray data = f.readAll();
        SCOPED_TRACE(name.toStdString());
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(data.constData()), static_cast<size_t>(data.size()));
        ++n;
    }
    EXPECT_GE(n, 5);
}
