#include "platform/rtl/large_blocks.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>

namespace quarnel {

namespace {

// A mapping of size bytes, or nullptr. It is kept off huge pages: a huge page must be a free
// run of 2 MB, and on a virtual machine those are the runs its host has taken back, so the
// first touch of each costs the host's work on 512 small pages. Measured on one, filling fresh
// memory took about 30 ms a 2 MB page that way against 1.3 ms in small pages, and a report of a
// few million rows spent a third of its build on it.
char* MapBlock(std::size_t size) {
  void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) return nullptr;
  // Only advice: where the system backs every mapping with huge pages unasked, it does not.
  madvise(block, size, MADV_NOHUGEPAGE);
  return static_cast<char*>(block);
}

std::size_t WholeBlocks(std::size_t size) {
  return (size + kLargeBlockSize - 1) & ~(kLargeBlockSize - 1);
}

}  // namespace

void* AllocateLargeRoom(std::size_t size) {
  void* room = size >= kLargeBlockSize ? MapBlock(WholeBlocks(size)) : std::malloc(size);
  if (!room && size > 0) throw std::bad_alloc();
  return room;
}

void FreeLargeRoom(void* room, std::size_t size) {
  if (!room) return;
  if (size >= kLargeBlockSize)
    munmap(room, WholeBlocks(size));
  else
    std::free(room);
}

// Whole blocks of kLargeBlockSize from that size on.
TLargeBlock::TLargeBlock(std::size_t size)
    : data_(static_cast<char*>(
          AllocateLargeRoom(size >= kLargeBlockSize ? WholeBlocks(size) : size))),
      size_(size >= kLargeBlockSize ? WholeBlocks(size) : size) {}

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
  // continues in blocks mapped on their own, which go back to the system whole.
  constexpr std::size_t kFirstBlock = 256 << 10;
  blocks_.emplace_back(blocks_.empty() ? std::max(kFirstBlock, size) : kLargeBlockSize);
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
