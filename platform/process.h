// What the program's own process uses.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// The process's resident memory in KiB, 0 when it cannot be told.
uint64_t ResidentKiB();
// Bytes in heap blocks now in use (the part a leak would grow).
size_t HeapBytesInUse();
// Gives what the allocator holds free back to the system.
void ReturnFreedMemory();

}  // namespace platform
