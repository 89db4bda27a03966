#pragma once
// TLargeBlock: memory for data that grows with a long job and lives as long as it (the rows a
// cursor has read, the pages of a build). A block of kLargeBlockSize or more is mapped on its
// own (in whole blocks of that size), so that it goes back to the system as soon as it is freed;
// smaller blocks come from the heap. The bytes start unspecified: a block is never cleared, so
// room that is not written is not touched either.
#include <cstddef>
#include <vector>

namespace quarnel {

inline constexpr std::size_t kLargeBlockSize = std::size_t(2) << 20;

class TLargeBlock final {
 public:
  TLargeBlock() = default;
  explicit TLargeBlock(std::size_t size);
  ~TLargeBlock();
  TLargeBlock(TLargeBlock&& other) noexcept;
  TLargeBlock& operator=(TLargeBlock&& other) noexcept;
  TLargeBlock(const TLargeBlock&) = delete;
  TLargeBlock& operator=(const TLargeBlock&) = delete;

  char* Data() const { return data_; }
  std::size_t Size() const { return size_; }

 private:
  void Release();

  char* data_ = nullptr;
  std::size_t size_ = 0;  // what was asked of AllocateLargeRoom
};

// The same room for the storage of a container that may grow large (the row index of a
// cursor): from kLargeBlockSize on it is mapped on its own, below it comes from the heap.
void* AllocateLargeRoom(std::size_t size);
// size is what was asked of AllocateLargeRoom.
void FreeLargeRoom(void* room, std::size_t size);

template <class T>
struct TLargeRoomAllocator {
  using value_type = T;
  TLargeRoomAllocator() = default;
  template <class U>
  TLargeRoomAllocator(const TLargeRoomAllocator<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(AllocateLargeRoom(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) { FreeLargeRoom(p, n * sizeof(T)); }
  friend bool operator==(const TLargeRoomAllocator&, const TLargeRoomAllocator&) { return true; }
};

// Room for many buffers that are filled once and kept together (the object streams of a
// build's pages), cut from large blocks one after the other. What is taken is given back on its
// own only from the end of the room cut last (a buffer that is full); all of it goes when the
// pool goes.
class TMemoryPool final {
 public:
  TMemoryPool() = default;
  TMemoryPool(const TMemoryPool&) = delete;
  TMemoryPool& operator=(const TMemoryPool&) = delete;

  // size bytes (unspecified), 16-byte aligned, valid while the pool lives.
  char* Take(std::size_t size);
  // Room that was taken last grows in place to size bytes when its block has the room: true
  // then, and room stays as it was otherwise.
  bool Extend(char* room, std::size_t size);
  // Room that was taken last keeps size bytes and gives back the rest: true then; other room
  // stays taken.
  bool Shrink(char* room, std::size_t size);

 private:
  std::vector<TLargeBlock> blocks_;  // the last one is being cut
  std::size_t used_ = 0;             // of the last block
  char* last_ = nullptr;             // the room cut last from the last block
};

}  // namespace quarnel
