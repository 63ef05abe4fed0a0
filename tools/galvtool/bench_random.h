#pragma once
// The deterministic random source and word maker of the benchmark data commands.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <unordered_set>
#include <vector>

#include "storage/base/codepage.h"

namespace galvtool {

// splitmix64: small, fast and the same everywhere.
class TRandom {
public:
    explicit TRandom(uint64_t seed) : s(seed) {}
    uint64_t next() {
        uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double uniform() { return ((next() >> 11) + 0.5) * (1.0 / 9007199254740992.0); }  // (0, 1)
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }

private:
    uint64_t s;
};

// Count distinct code page 1250 words built from syllables, some with Slovak letters.
inline std::vector<std::string> SyllableVocabulary(TRandom& rnd, int count) {
    static const char* const onsets[] = {"b", "c", "d", "h", "k", "l", "m", "n", "p", "r", "s", "t", "v", "z",
                                         "\xE8", "\x9A", "\x9E", "\x9D", "\xEF", "\xF2", "\xBE", "ch", "st", "pr",
                                         "kr", "tr", "sl", "dr", "br", "\x9At"};
    static const char* const vowels[] = {"a", "e", "i", "o", "u", "y", "\xE1", "\xE9", "\xED", "\xF3", "\xFA",
                                         "\xFD", "\xF4", "\xE4", "ie", "ia", "ou"};
    static const char* const codas[] = {"", "", "", "n", "k", "s", "t", "l", "m", "r", "c", "\xE8", "j"};
    std::vector<std::string> words;
    words.reserve(static_cast<size_t>(count));
    std::string w;
    std::unordered_set<std::string> unique;
    while (static_cast<int>(words.size()) < count) {
        w.clear();
        const int syllables = 1 + rnd.below(4);
        for (int i = 0; i < syllables; ++i) {
            w += onsets[rnd.below(std::size(onsets))];
            w += vowels[rnd.below(std::size(vowels))];
        }
        w += codas[rnd.below(std::size(codas))];
        if (unique.insert(w).second) words.push_back(w);
    }
    return words;
}

// The seed and vocabulary size of make-bench's data, and the name and abbreviation of its remedy r
// (1..3000), so that other benchmark data can name the same remedies.
constexpr uint64_t kBenchSeed = 20261212;
constexpr int kBenchVocabulary = 60000;
inline void BenchRemedy(const std::vector<std::string>& vocabulary, int r, std::string& name, std::string& abbrev) {
    name = vocabulary[static_cast<size_t>(r * 7)];
    name[0] = galv::cp1250::upper(name[0]);
    name += " " + std::to_string(r);
    abbrev = name.substr(0, std::min<size_t>(name.find(' '), 5)) + std::to_string(r) + ".";
}

}  // namespace galvtool
