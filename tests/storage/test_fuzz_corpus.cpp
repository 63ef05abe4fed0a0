// The fuzz targets' seed corpora (and every input a fuzzer once broke the readers with) replayed through
// the targets themselves with the ordinary build: deterministic and quick, so the suite keeps what the
// fuzzers taught without running one. A target aborts on a broken invariant, which fails the test.
#include <gtest/gtest.h>

#include "fuzz_replay.h"

#define LLVMFuzzerTestOneInput FuzzArchiveReader
#include "../../fuzz/fuzz_archive.cpp"
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerTestOneInput FuzzXmlReader
#include "../../fuzz/fuzz_xml.cpp"
#undef LLVMFuzzerTestOneInput

TEST(FuzzCorpus, ArchiveReader) { EXPECT_GT(galvtest::ReplayCorpus("archive", FuzzArchiveReader), 0); }

TEST(FuzzCorpus, XmlReader) { EXPECT_GT(galvtest::ReplayCorpus("xml", FuzzXmlReader), 0); }
