// The result-file fuzz target's seed corpus replayed through the target with the ordinary build.
#include <gtest/gtest.h>

#include "fuzz_replay.h"

#define LLVMFuzzerTestOneInput FuzzResultsFile
#include "../../fuzz/fuzz_mmresults.cpp"
#undef LLVMFuzzerTestOneInput

namespace {

TEST(FuzzCorpus, ResultsFile) { EXPECT_GE(galvtest::ReplayCorpus("mmresults", FuzzResultsFile), 5); }

}  // namespace
