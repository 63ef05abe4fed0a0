// Our block-sorting archiver against bzip2 (level 9) on the same inputs in one run: coded size and
// compression/expansion speed. Inputs: the two kent-de text files, a generated binary file (records of
// increasing rubric numbers, remedy numbers and grades, like an index) and random bytes.
// Counters: "coded" = output bytes, "ratio" = output / input; bytes_per_second gives MB/s.
#include <benchmark/benchmark.h>
#include <bzlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "storage/archive/blockcodec.h"

namespace {

using galv::bwarc::kBlockSize;

// The name becomes the last part of each benchmark's name. The registered benchmarks keep the
// address of data, so an Input must stay where it is until they have run.
struct Input {
    std::string name;
    std::string data;
};

// Reads the stream buffer byte by byte up to its end. A file that can't be opened yields an empty
// string instead of an error, which main takes as the sign to skip that input.
std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

std::string GeneratedBinary(size_t size) {
    // The fixed seed gives the same bytes in every run, so coded sizes can be compared between
    // runs.
    std::mt19937 rng(42);
    std::string out;
    uint32_t rubric = 1000;
    while (out.size() < size) {
        // The step is 1 to 3, so rubric numbers strictly increase, and all records of one rubric
        // share its number.
        rubric += 1 + rng() % 3;
        const int remedies = 1 + static_cast<int>(rng() % 12);
        for (int k = 0; k < remedies; ++k) {
            // Remedy numbers cluster on a few common ones, as in a repertory.
            const uint32_t u = rng() % 1000;
            // About 60% of the draws land on remedies 0 to 59. The middle 30% are folded by the
            // modulus: u = 650 gives 60 + 250 = 310, u = 850 gives 60 + 50 = 110. The rest spread
            // over 460 to 2459, which still fits 16 bits.
            const uint16_t remedy = static_cast<uint16_t>(u < 600 ? u % 60 : u < 900 ? 60 + u % 400 : 460 + rng() % 2000);
            // Grade 1 comes up about 70% of the time: 6 of 10 draws directly, and a quarter of the
            // other 4 through rng() % 4 == 0. The second number is drawn only in that other case.
            const uint8_t grade = static_cast<uint8_t>(1 + (rng() % 10 < 6 ? 0 : rng() % 4));
            // The shifts lay the fields out low byte first and without padding, 4 + 2 + 1 bytes,
            // whatever the byte order of the host.
            char rec[7] = {static_cast<char>(rubric), static_cast<char>(rubric >> 8), static_cast<char>(rubric >> 16),
                           static_cast<char>(rubric >> 24), static_cast<char>(remedy), static_cast<char>(remedy >> 8),
                           static_cast<char>(grade)};
            out.append(rec, 7);
        }
    }
    // The size is tested once per rubric, so up to 12 * 7 bytes are added after the last test and
    // the surplus is cut here. The cut may split a record: 4,000,000 = 7 * 571,428 + 4, so the
    // last one keeps just its rubric number.
    out.resize(size);
    return out;
}

std::string RandomBytes(size_t size) {
    // Taking the low byte of each draw gives data with next to no redundancy, the hard case for
    // both compressors. The seed is fixed for repeatable sizes.
    std::mt19937 rng(7);
    std::string out(size, '\0');
    for (auto& c : out) c = static_cast<char>(rng());
    return out;
}

// The archive's coded form of the input: every block with its header (the directory adds a few bytes).
std::vector<uint8_t> OurCompress(galv::bwarc::TCompressor& c, const std::string& in) {
    std::vector<uint8_t> out;
    // Half the input is only a first guess; the vector grows when the data packs worse than that,
    // as random bytes do.
    out.reserve(in.size() / 2);
    for (size_t at = 0; at < in.size(); at += kBlockSize) {
        // The last block is whatever remains, so it may be shorter than kBlockSize. An empty input
        // gives no block at all.
        const int32_t n = static_cast<int32_t>(std::min<size_t>(kBlockSize, in.size() - at));
        c.CompressBlock(reinterpret_cast<const uint8_t*>(in.data() + at), n, out);
    }
    return out;
}

// Walks the blocks in the order OurCompress wrote them. Each call is given kBlockSize as the block
// size, the short last block included, so callers make out one kBlockSize longer than the expanded
// data.
size_t OurExpand(galv::bwarc::TExpander& e, const std::vector<uint8_t>& coded, std::vector<uint8_t>& out) {
    size_t at = 0, total = 0;
    while (at < coded.size()) {
        const auto h = galv::bwarc::TDataBlockHeader::ReadFrom(coded.data() + at);
        at += galv::bwarc::kDataBlockHeaderSize;
        const auto r = e.ExpandBlock(h, coded.data() + at, kBlockSize, out.data() + total);
        if (!r.CrcOk) throw std::runtime_error("CRC mismatch");
        // CompressedSize covers the data after the header, which was stepped over above; the two
        // steps together lead to the next header.
        at += h.CompressedSize;
        total += static_cast<size_t>(r.Length);
    }
    return total;
}

std::vector<char> BzCompress(const std::string& in) {
    // bzip2 guarantees success with room for the input plus 1% plus 600 bytes: 4,000,000 bytes get
    // a buffer of 4,040,600.
    std::vector<char> out(in.size() + in.size() / 100 + 600);
    unsigned int len = static_cast<unsigned int>(out.size());
    // len carries the buffer's capacity in and the coded length out. The cast is needed because
    // the interface takes a non-const source, though it doesn't write to it.
    if (BZ2_bzBuffToBuffCompress(out.data(), &len, const_cast<char*>(in.data()), static_cast<unsigned int>(in.size()), 9,
                                 0, 0) != BZ_OK)
        throw std::runtime_error("bzip2 failed");
    out.resize(len);
    return out;
}

void Report(benchmark::State& state, size_t in, size_t out) {
    // in is the uncompressed size for compression and expansion alike, so all speeds are on the
    // same scale. It must not be zero, as the ratio divides by it.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in));
    state.counters["coded"] = static_cast<double>(out);
    state.counters["ratio"] = static_cast<double>(out) / static_cast<double>(in);
}

void RegisterInput(const Input& input) {
    // The lambdas copy this pointer, not the text, and run long after this function has returned.
    const std::string* data = &input.data;
    benchmark::RegisterBenchmark(("compress/ours/" + input.name).c_str(), [data](benchmark::State& state) {
        // Made outside the loop, so its construction isn't timed and one compressor serves all
        // iterations.
        galv::bwarc::TCompressor c;
        size_t size = 0;
        for (auto _ : state) {
            auto out = OurCompress(c, *data);
            // The added parts come to 53 bytes, so this counter is 53 higher than that of
            // expand/ours, which reports the blocks alone.
            size = out.size() + 4 + 28 + 8 + 1 + 12;  // signature, one member record named like "kent_sym", end
            benchmark::DoNotOptimize(out.data());
        }
        Report(state, data->size(), size);
    })->Unit(benchmark::kMillisecond)->MinTime(2.0);
    benchmark::RegisterBenchmark(("compress/bzip2/" + input.name).c_str(), [data](benchmark::State& state) {
        size_t size = 0;
        for (auto _ : state) {
            auto out = BzCompress(*data);
            size = out.size();
            benchmark::DoNotOptimize(out.data());
        }
        Report(state, data->size(), size);
    })->Unit(benchmark::kMillisecond)->MinTime(2.0);
    benchmark::RegisterBenchmark(("expand/ours/" + input.name).c_str(), [data](benchmark::State& state) {
        galv::bwarc::TCompressor c;
        const auto coded = OurCompress(c, *data);
        galv::bwarc::TExpander e;
        // The spare kBlockSize is the room OurExpand needs behind the last block.
        std::vector<uint8_t> out(data->size() + kBlockSize);
        for (auto _ : state) {
            const size_t n = OurExpand(e, coded, out);
            if (n != data->size()) state.SkipWithError("wrong size");
            benchmark::DoNotOptimize(out.data());
        }
        Report(state, data->size(), coded.size());
    })->Unit(benchmark::kMillisecond)->MinTime(2.0);
    benchmark::RegisterBenchmark(("expand/bzip2/" + input.name).c_str(), [data](benchmark::State& state) {
        auto coded = BzCompress(*data);
        std::vector<char> out(data->size());
        for (auto _ : state) {
            // The call overwrites len with the expanded length, so the capacity has to be set
            // again in every iteration.
            unsigned int len = static_cast<unsigned int>(out.size());
            if (BZ2_bzBuffToBuffDecompress(out.data(), &len, coded.data(), static_cast<unsigned int>(coded.size()), 0, 0) !=
                    BZ_OK ||
                len != data->size())
                state.SkipWithError("bzip2 expand failed");
            benchmark::DoNotOptimize(out.data());
        }
        Report(state, data->size(), coded.size());
    })->Unit(benchmark::kMillisecond)->MinTime(2.0);
}

}  // namespace

int main(int argc, char** argv) {
    // Static, and filled completely before the first RegisterInput: a later push_back could move
    // the elements and leave the registered lambdas with dangling pointers.
    static std::vector<Input> inputs;
    const std::string kent = GALV_SOURCE_DIR "/../shared/data/kent-de/";
    for (const char* name : {"kent_sym", "kent_remsym"}) {
        std::string data = ReadFile(kent + name);
        if (data.empty()) std::fprintf(stderr, "%s%s not found: skipped\n", kent.c_str(), name);
        else inputs.push_back({name, std::move(data)});
    }
    inputs.push_back({"generated_binary", GeneratedBinary(4000000)});
    inputs.push_back({"random", RandomBytes(4000000)});
    for (const auto& in : inputs) RegisterInput(in);
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the library's own flags from argv by now; whatever is left is an
    // unknown argument and ends the program.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
