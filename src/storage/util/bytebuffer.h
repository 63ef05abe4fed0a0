#pragma once
// TByteBuffer: a block of bytes for large reads (an index file held whole). Its memory is not
// zero-filled before the bytes are read over it, and a large block is offered to the kernel for
// large pages, so that its first touch costs one page fault per 2 MB instead of one per 4 KB.
#include <QString>
#include <cstddef>
#include <string_view>

namespace galv {

class TByteBuffer {
public:
    TByteBuffer() = default;
    ~TByteBuffer();
    TByteBuffer(TByteBuffer&& other) noexcept;
    TByteBuffer& operator=(TByteBuffer&& other) noexcept;
    TByteBuffer(const TByteBuffer&) = delete;
    TByteBuffer& operator=(const TByteBuffer&) = delete;

    // size bytes of unspecified content; the block is reused when it is large enough. Throws
    // std::bad_alloc when the memory cannot be had.
    void Resize(size_t size);
    void Clear();
    char* Data() { return data_; }
    const char* Data() const { return data_; }
    size_t Size() const { return size_; }
    std::string_view View() const { return {data_, size_}; }

    // The whole file (opened for reading only) into the buffer. Throws std::runtime_error when it cannot
    // be opened or read whole.
    void ReadFile(const QString& fileName);

private:
    char* data_ = nullptr;
    size_t size_ = 0;
    void* block_ = nullptr;  // what was allocated: a mapping for a large block, else from the heap
    size_t blockSize_ = 0;
    bool mapped_ = false;
};

}  // namespace galv
