#include "support/Allocations.h"

#include <atomic>
#include <cstddef>
#include <new>

// Every way into the heap is counted: operator new, and the C allocator that Qt's containers,
// paths, regions and images use directly (a frame that builds a QList or a QRegion allocates as
// surely as one that makes a std::vector). The definitions here take the place of the C
// library's for the whole process, the Qt libraries included, and hand on to its own.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);
void __libc_free(void* p);
}

namespace {
std::atomic<long> count{0};
void counted() { count.fetch_add(1, std::memory_order_relaxed); }
} // namespace

extern "C" {
void* malloc(std::size_t size) {
    counted();
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
    counted();
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) {
    counted();
    return __libc_realloc(p, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
    counted();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    counted();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    counted();
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return 22;  // EINVAL
    void* p = __libc_memalign(alignment, size);
    if (!p) return 12;  // ENOMEM
    *out = p;
    return 0;
}
void* valloc(std::size_t size) {
    counted();
    return __libc_valloc(size);
}
void* pvalloc(std::size_t size) {
    counted();
    return __libc_pvalloc(size);
}
void free(void* p) { __libc_free(p); }
}

void* operator new(std::size_t size) {
    counted();
    if (void* p = __libc_malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t) noexcept { __libc_free(p); }

long tw::bench::allocations() { return count.load(std::memory_order_relaxed); }
