#pragma once
// Memory a big job freed stays with the heap for later use unless it is handed back. After a
// big preview closes there is no later use to expect: what the heap holds free goes back to the
// system.
#include <cstdlib>  // defines __GLIBC__ where the C library is glibc
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quarnel {

// Returns the heap's free memory to the system; harmless where there is none.
inline void jqReturnFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace quarnel
