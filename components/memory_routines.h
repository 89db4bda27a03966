#pragma once
// Raw memory helpers of the picture codecs: zero-filled blocks, byte-wise comparison, copies.
#include <cstddef>
#include <cstring>
#include <memory>

namespace quarnel {

// A zero-filled block of size bytes that the caller owns; nullptr for a size of 0 or less.
inline std::unique_ptr<unsigned char[]> AllocMemCheck(long long size) {
  if (size <= 0) return nullptr;
  return std::make_unique<unsigned char[]>(static_cast<std::size_t>(size));
}

// True when the first size bytes of both blocks are equal (true for a size of 0 or less).
inline bool CompareMem(const void* a, const void* b, long long size) {
  return size <= 0 || std::memcmp(a, b, static_cast<std::size_t>(size)) == 0;
}

// Copies size bytes (nothing for 0 or less); the blocks may overlap.
inline void CopyMem(const void* source, void* dest, long long size) {
  if (size > 0) std::memmove(dest, source, static_cast<std::size_t>(size));
}

}  // namespace quarnel
