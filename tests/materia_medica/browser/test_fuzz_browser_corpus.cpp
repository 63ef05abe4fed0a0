// The browser settings, label file and hand-over fuzz targets' seed corpora replayed with the ordinary build.
#include <gtest/gtest.h>

#include "fuzz_replay.h"

#define LLVMFuzzerTestOneInput FuzzBrowserSettings
#include "../../../fuzz/fuzz_mmbrowser_settings.cpp"
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerTestOneInput FuzzLabels
#include "../../../fuzz/fuzz_mmlabels.cpp"
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerTestOneInput FuzzHandOver
#include "../../../fuzz/fuzz_mmhandover.cpp"
#undef LLVMFuzzerTestOneInput

namespace {

TEST(FuzzCorpus, BrowserSettings) { EXPECT_GE(galvtest::ReplayCorpus("mmbrowser_settings", FuzzBrowserSettings, true), 4); }
TEST(FuzzCorpus, LabelFile) { EXPECT_GE(galvtest::ReplayCorpus("mmlabels", FuzzLabels, true), 3); }
TEST(FuzzCorpus, HandOverFile) { EXPECT_GE(galvtest::ReplayCorpus("mmhandover", FuzzHandOver, true), 3); }

}  // namespace
