#include "platform/rtl/large_blocks.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

namespace quarnel {

namespace {

// A mapping of size bytes starting on a huge-page boundary, or nullptr.
char* MapAligned(std::size_t size) {
  // Mapped with a huge page of slack, then trimmed to the aligned part.
  const std::size_t span = size + kLargeBlockSize;
  void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + kLargeBlockSize - 1) & ~(kLargeBlockSize - 1);
  if (aligned > start) munmap(raw, aligned - start);
  const std::uintptr_t end = start + span;
  if (end > aligned + size) munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
  char* block = reinterpret_cast<char*>(aligned);
  // Only advice: without huge pages the block works the same, page by page.
  madvise(block, size, MADV_HUGEPAGE);
  return block;
}

std::size_t WholeHugePages(std::size_t size) {
  return (size + kLargeBlockSize - 1) & ~(kLargeBlockSize - 1);
}

}  // namespace

void* AllocateLargeRoom(std::size_t size) {
  void* room = size >= kLargeBlockSize ? MapAligned(WholeHugePages(size)) : std::malloc(size);
  if (!room && size > 0) throw std::bad_alloc();
  return room;
}

void FreeLargeRoom(void* room, std::size_t size) {
  if (!room) return;
  if (size >= kLargeBlockSize)
    munmap(room, WholeHugePages(size));
  else
    std::free(room);
}

// Whole huge pages from kLargeBlockSize on: the tail of a partly used one is backed all the same.
TLargeBlock::TLargeBlock(std::size_t size)
    : data_(static_cast<char*>(
          AllocateLargeRoom(size >= kLargeBlockSize ? WholeHugePages(size) : size))),
      size_(size >= kLargeBlockSize ? WholeHugePages(size) : size) {}

TLargeBlock::~TLargeBlock() { Release(); }

TLargeBlock::TLargeBlock(TLargeBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

TLargeBlock& TLargeBlock::operator=(TLargeBlock&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void TLargeBlock::Release() {
  FreeLargeRoom(data_, size_);
  data_ = nullptr;
  size_ = 0;
}

namespace {

std::size_t Aligned(std::size_t size) { return (size + 15) & ~std::size_t(15); }

}  // namespace

char* TMemoryPool::Take(std::size_t size) {
  size = Aligned(size);
  if (!blocks_.empty() && blocks_.back().Size() - used_ >= size) {
    char* room = blocks_.back().Data() + used_;
    used_ += size;
    last_ = room;
    return room;
  }
  // A large room gets a block of its own, leaving the block being cut as it is.
  if (size >= kLargeBlockSize / 2) {
    blocks_.insert(blocks_.begin(), TLargeBlock(size));
    // As the only block it would be taken for the one being cut: it counts as cut to its end.
    if (blocks_.size() == 1) used_ = size;
    return blocks_.front().Data();
  }
  // A small pool (a report of a page or two) stays on the heap; one that keeps growing
  // continues in blocks that may be backed by huge pages.
  constexpr std::size_t kFirstBlock = 256 << 10;
  blocks_.emplace_back(blocks_.empty() ? kFirstBlock : kLargeBlockSize);
  used_ = size;
  last_ = blocks_.back().Data();
  return last_;
}

bool TMemoryPool::Extend(char* room, std::size_t size) {
  if (!room || room != last_ || blocks_.empty()) return false;
  const std::size_t at = std::size_t(room - blocks_.back().Data());
  if (blocks_.back().Size() - at < Aligned(size)) return false;
  used_ = std::max(used_, at + Aligned(size));
  return true;
}

bool TMemoryPool::Shrink(char* room, std::size_t size) {
  if (!room || room != last_ || blocks_.empty()) return false;
  used_ = std::size_t(room - blocks_.back().Data()) + Aligned(size);
  return true;
}

}  // namespace quarnel
