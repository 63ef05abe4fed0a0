// The seed corpora of the structure-load and translation fuzz targets replayed through the targets
// with the ordinary build, so the suite keeps what the fuzzers taught.
#include <gtest/gtest.h>

#include "fuzz_replay.h"

#define LLVMFuzzerTestOneInput FuzzStructureRows
#include "../../fuzz/fuzz_structure_rows.cpp"
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerTestOneInput FuzzTranslation
#include "../../fuzz/fuzz_translation.cpp"
#undef LLVMFuzzerTestOneInput

TEST(FuzzCorpus, StructureRows) { EXPECT_GT(galvtest::ReplayCorpus("structure_rows", FuzzStructureRows), 0); }

TEST(FuzzCorpus, Translation) { EXPECT_GT(galvtest::ReplayCorpus("translation", FuzzTranslation), 0); }
