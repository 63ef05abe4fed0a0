#include "storage/util/bytebuffer.h"

#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <utility>

#include <sys/mman.h>

namespace galv {

namespace {
// From this size on a block is a mapping of its own, aligned to and advised for large pages.
constexpr size_t kLargeBlock = 4u << 20;
constexpr size_t kLargePage = 2u << 20;
}  // namespace

TByteBuffer::~TByteBuffer() { Clear(); }

TByteBuffer::TByteBuffer(TByteBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      block_(std::exchange(other.block_, nullptr)), blockSize_(std::exchange(other.blockSize_, 0)),
      mapped_(std::exchange(other.mapped_, false)) {}

TByteBuffer& TByteBuffer::operator=(TByteBuffer&& other) noexcept {
    if (this != &other) {
        Clear();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        block_ = std::exchange(other.block_, nullptr);
        blockSize_ = std::exchange(other.blockSize_, 0);
        mapped_ = std::exchange(other.mapped_, false);
    }
    return *this;
}

void TByteBuffer::Clear() {
    if (mapped_)
        munmap(block_, blockSize_);
    else
        std::free(block_);
    data_ = nullptr;
    size_ = 0;
    block_ = nullptr;
    blockSize_ = 0;
    mapped_ = false;
}

void TByteBuffer::Resize(size_t size) {
    const size_t usable = mapped_ ? blockSize_ - static_cast<size_t>(data_ - static_cast<char*>(block_)) : blockSize_;
    if (block_ && size <= usable) {
        size_ = size;
        return;
    }
    Clear();
    if (size == 0) return;
    if (size < kLargeBlock) {
        block_ = std::malloc(size);
        if (!block_) throw std::bad_alloc();
        blockSize_ = size;
        data_ = static_cast<char*>(block_);
        size_ = size;
        return;
    }
    // A large page can back only an aligned 2 MB range: map one page more and start at the first
    // boundary. The kernel gives the pages as they are first touched (zeroed by itself, once).
    const size_t rounded = (size + kLargePage - 1) / kLargePage * kLargePage;
    if (rounded < size) throw std::bad_alloc();
    const size_t total = rounded + kLargePage;
    void* p = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    const auto base = reinterpret_cast<uintptr_t>(p);
    const uintptr_t aligned = (base + kLargePage - 1) / kLargePage * kLargePage;
#ifdef MADV_HUGEPAGE
    madvise(reinterpret_cast<void*>(aligned), rounded, MADV_HUGEPAGE);  // only advice: fine to fail
#endif
    block_ = p;
    blockSize_ = total;
    mapped_ = true;
    data_ = reinterpret_cast<char*>(aligned);
    size_ = size;
}

void TByteBuffer::ReadFile(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("Cannot open " + fileName.toStdString());
    const qint64 size = f.size();
    if (size < 0) throw std::runtime_error("Cannot read " + fileName.toStdString());
    Resize(static_cast<size_t>(size));
    qint64 got = 0;
    while (got < size) {
        const qint64 n = f.read(data_ + got, size - got);
        if (n <= 0) throw std::runtime_error("Cannot read " + fileName.toStdString());
        got += n;
    }
}

}  // namespace galv
