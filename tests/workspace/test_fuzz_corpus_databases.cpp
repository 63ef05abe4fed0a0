// The seed corpora of the database-file fuzz targets (the WordNet dictionary and the old base of the
// user-remedy import), whole and damaged, replayed through the targets with the ordinary build. A
// target aborts on a broken invariant, which fails the test.
#include <gtest/gtest.h>

#include "fuzz_replay.h"

#define LLVMFuzzerTestOneInput FuzzWordNet
#include "../../fuzz/fuzz_wordnet.cpp"
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerTestOneInput FuzzImport
#define CurrentBase ImportCurrentBase
#include "../../fuzz/fuzz_import.cpp"
#undef CurrentBase
#undef LLVMFuzzerTestOneInput

TEST(FuzzCorpus, WordNetDictionary) { EXPECT_GT(galvtest::ReplayCorpus("wordnet", FuzzWordNet, true), 0); }

TEST(FuzzCorpus, UserRemedyImport) { EXPECT_GT(galvtest::ReplayCorpus("import", FuzzImport, true), 0); }
