/*
 * Collects small writes in a fixed block and passes them to the device in the order they came.
 * Write empties the block when the next item does not fit, and Flush sends what is left, so the
 * last bytes reach the device only if the caller flushes.
 */
#include "storage/util/filebuffer.h"

#include <QIODevice>
#include <cstring>

namespace galv {

TFileStreamBuffer::TFileStreamBuffer(int32_t bufferSize, QIODevice* stream)
    : FBufferSize(bufferSize), FStream(stream) {
    if (bufferSize <= 0) throw std::invalid_argument("TFileStreamBuffer: buffer size must be positive");
    FBuffer = std::make_unique<char[]>(static_cast<size_t>(bufferSize));
}

TFileStreamBuffer::~TFileStreamBuffer() = default;

void TFileStreamBuffer::WriteToStream(const char* data, int64_t count) {
    int64_t done = 0;
    while (done < count) {
        const qint64 n = FStream ? FStream->write(data + done, count - done) : -1;
        // A device may take part of the data, so the loop goes on from there; 0 counts as failure,
        // or it would never end.
        if (n <= 0) {
            const QString why = FStream ? FStream->errorString() : QStringLiteral("no stream");
            throw EStreamWriteError("Stream write error: " + why.toStdString());
        }
        done += n;
    }
}

void TFileStreamBuffer::Write(const void* source, int32_t count) {
    if (count <= 0) return;
    // Summed in 64 bits so it cannot overflow. With a 10-byte buffer holding 7, 3 more still fit,
    // while 4 more send the 7 first.
    if (static_cast<int64_t>(FPending) + count > FBufferSize) {
        WriteToStream(FBuffer.get(), FPending);
        FPending = 0;
    }
    if (count > FBufferSize) {
        // Larger than the whole buffer: the buffer is empty now, so writing it straight through keeps the order.
        WriteToStream(static_cast<const char*>(source), count);
    } else {
        std::memcpy(FBuffer.get() + FPending, source, static_cast<size_t>(count));
        FPending += count;
    }
    FTotal += count;
}

void TFileStreamBuffer::WriteString(std::string_view s) {
    Write(s.data(), static_cast<int32_t>(s.size()));
}

void TFileStreamBuffer::Flush() {
    if (FPending == 0) return;
    WriteToStream(FBuffer.get(), FPending);
    FPending = 0;
}

void TFileStreamBuffer::Reset() {
    FPending = 0;
    FTotal = 0;
}

}  // namespace galv
