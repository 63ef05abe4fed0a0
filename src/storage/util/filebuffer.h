#pragma once
// TFileStreamBuffer: gathers many small writes (index words, 4-byte numbers) in one memory block and
// hands them to the target device in large pieces. Total() is the running count of accepted bytes, so
// a writer that starts on an empty file knows the offset at which its next item lands.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "storage/util/errors.h"

class QIODevice;

namespace galv {

// Raised when the target device accepts fewer bytes than it was given.
class EStreamWriteError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

class TFileStreamBuffer {
public:
    // The device is not owned: the caller opens it, flushes this writer, then closes the device.
    TFileStreamBuffer(int32_t bufferSize, QIODevice* stream);
    ~TFileStreamBuffer();  // does not flush
    TFileStreamBuffer(const TFileStreamBuffer&) = delete;
    TFileStreamBuffer& operator=(const TFileStreamBuffer&) = delete;

    void Write(const void* source, int32_t count);
    void WriteString(std::string_view s);
    void Flush();
    // Starts a new count; pending bytes are discarded.
    void Reset();

    int32_t Total() const { return FTotal; }
    int32_t Pending() const { return FPending; }
    int32_t BufferSize() const { return FBufferSize; }

private:
    void WriteToStream(const char* data, int64_t count);

    std::unique_ptr<char[]> FBuffer;
    int32_t FBufferSize;
    int32_t FPending = 0;
    int32_t FTotal = 0;
    QIODevice* FStream;
};

}  // namespace galv
