#pragma once
// TSearch: finds every occurrence of a byte pattern in a memory buffer by Boyer-Moore-Horspool, one hit
// after the other. The word search runs it over index texts of several megabytes, so the skip table is
// rebuilt only when the pattern or the case flag changed and the scan allocates nothing.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace galv {

class TBaseSearch {
public:
    TBaseSearch();
    virtual ~TBaseSearch();
    TBaseSearch(const TBaseSearch&) = delete;
    TBaseSearch& operator=(const TBaseSearch&) = delete;

    const std::string& Pattern() const { return FPattern; }
    void SetPattern(std::string_view pattern);
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool value);

    // The buffer is neither owned nor copied: it must stay alive and unchanged while it is searched.
    virtual void SetBuffer(const void* buffer, int32_t length);

    // 0-based offset of the first byte of the first/next hit, or -1. Hits never overlap.
    int32_t FindFirst();
    int32_t FindNext();

private:
    void Prepare();
    unsigned char Key(unsigned char b) const { return FCaseSensitive ? b : FLowerMap[b]; }

    const unsigned char* FCurrent = nullptr;  // buffer byte compared with the pattern's last byte
    const unsigned char* FEnd = nullptr;
    std::string FPattern;
    int32_t FPatternLength = 0;
    bool FPrepared = false;
    bool FCaseSensitive = false;
    int32_t FLastShift = 0;
    std::array<int32_t, 256> FSkip{};
    std::array<unsigned char, 256> FLowerMap{};
    const unsigned char* FStart = nullptr;
    int32_t FLength = 0;
    bool FStarted = false;
};

class TSearch : public TBaseSearch {
public:
    void SetBuffer(const void* buffer, int32_t length) override;
};

}  // namespace galv
