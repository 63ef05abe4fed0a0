// The pack fuzz targets' seed corpora (and every input a fuzzer once broke the readers with) replayed
// through the targets with the ordinary build. A target aborts on a broken invariant.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "fuzz_replay.h"

#define LLVMFuzzerTestOneInput FuzzPackReader
#include "../../fuzz/fuzz_mmpack.cpp"
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerTestOneInput FuzzMarkup
#include "../../fuzz/fuzz_mmmarkup.cpp"
#undef LLVMFuzzerTestOneInput

using galvtest::ReplayCorpus;

namespace {

TEST(FuzzCorpus, PackReader) { EXPECT_GE(ReplayCorpus("mmpack", FuzzPackReader), 5); }

TEST(FuzzCorpus, Markup) { EXPECT_GE(ReplayCorpus("mmmarkup", FuzzMarkup), 3); }

}  // namespace
