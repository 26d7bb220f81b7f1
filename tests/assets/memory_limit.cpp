// Stands for a machine with little memory: operator new grants no single
// allocation above 256 MiB and throws std::bad_alloc instead, as it does when
// memory runs out. Linked only into the limit tests.
#include <cstdlib>
#include <new>

namespace {
constexpr std::size_t kAllocationLimit = std::size_t{256} << 20;

void* Allocate(std::size_t size) { return size <= kAllocationLimit ? std::malloc(size ? size : 1) : nullptr; }
}  // namespace

void* operator new(std::size_t size) {
    void* p = Allocate(size);
    if (!p) throw std::bad_alloc();
    return p;
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
