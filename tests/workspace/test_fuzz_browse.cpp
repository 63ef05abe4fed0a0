// The browsing fuzz targets' seed corpora (and every input a fuzzer once broke them with) replayed with
// the ordinary build: a target aborts on a broken invariant, which fails the test.
#include <gtest/gtest.h>

#include "fuzz_replay.h"
#include <unistd.h>

#define LLVMFuzzerTestOneInput FuzzRepTree
#include "../../fuzz/fuzz_tree.cpp"
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerTestOneInput FuzzRubricText
#include "../../fuzz/fuzz_rubric_text.cpp"
#undef LLVMFuzzerTestOneInput


TEST(FuzzCorpus, RepertoryTree) { EXPECT_GT(galvtest::ReplayCorpus("tree", FuzzRepTree), 0); }

TEST(FuzzCorpus, RubricTexts) { EXPECT_GT(galvtest::ReplayCorpus("rubric_text", FuzzRubricText), 0); }
