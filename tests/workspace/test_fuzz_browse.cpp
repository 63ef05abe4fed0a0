// The browsing fuzz targets' seed corpora (and every input a fuzzer once broke them with) replayed with
// the ordinary build: a target aborts on a broken invariant, which fails the test.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <unistd.h>

#define LLVMFuzzerTestOneInput FuzzRepTree
#include "../../fuzz/fuzz_tree.cpp"
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerTestOneInput FuzzRubricText
#include "../../fuzz/fuzz_rubric_text.cpp"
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

TEST(FuzzCorpus, RepertoryTree) { EXPECT_GT(Replay("tree", FuzzRepTree), 0); }

TEST(FuzzCorpus, RubricTexts) { EXPECT_GT(Replay("rubric_text", FuzzRubricText), 0); }
