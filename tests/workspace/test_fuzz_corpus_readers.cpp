// The seed corpora of the workspace's file readers (case files, settings, synonym files, index files),
// and every input a fuzzer once broke them with, replayed through the fuzz targets in the ordinary build.
#include <gtest/gtest.h>

#include "fuzz_replay.h"

#define LLVMFuzzerTestOneInput FuzzCaseReader
#include "../../fuzz/fuzz_case.cpp"
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerTestOneInput FuzzSettingsReader
#include "../../fuzz/fuzz_settings.cpp"
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerTestOneInput FuzzSynonymReader
#include "../../fuzz/fuzz_synonyms.cpp"
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerTestOneInput FuzzIndexReader
#include "../../fuzz/fuzz_index.cpp"
#undef LLVMFuzzerTestOneInput

TEST(FuzzCorpus, CaseReader) { EXPECT_GT(galvtest::ReplayCorpus("case", FuzzCaseReader), 0); }

TEST(FuzzCorpus, SettingsReader) { EXPECT_GT(galvtest::ReplayCorpus("settings", FuzzSettingsReader), 0); }

TEST(FuzzCorpus, SynonymReader) { EXPECT_GT(galvtest::ReplayCorpus("synonyms", FuzzSynonymReader), 0); }

TEST(FuzzCorpus, IndexReader) { EXPECT_GT(galvtest::ReplayCorpus("index", FuzzIndexReader), 0); }
