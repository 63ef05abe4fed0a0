// The synthetic materia medica fuzz target's seed corpus (and every input a fuzzer once broke it with)
// replayed with the ordinary build, whole, cut and with flipped bytes.
#include <gtest/gtest.h>

#include "fuzz_replay.h"

#define LLVMFuzzerTestOneInput FuzzSynMM
#include "../../fuzz/fuzz_synmm.cpp"
#undef LLVMFuzzerTestOneInput

TEST(FuzzCorpus, SyntheticMateriaMedica) { EXPECT_GT(galvtest::ReplayCorpus("synmm", FuzzSynMM, true), 0); }
