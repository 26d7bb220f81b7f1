#include "platform/process.h"

#include <malloc.h>

#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
#define QV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_ADDRESS_SANITIZER 1
#endif
#endif
#if QV_ADDRESS_SANITIZER
// The sanitizer runtime's allocator statistics (GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace platform {

// VmRSS of /proc/self/status.
uint64_t ResidentKiB() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    unsigned long long kb = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmRSS: %llu kB", &kb) == 1) break;
    std::fclose(status);
    return kb;
}

// Under AddressSanitizer malloc is the sanitizer's, and glibc's figures
// stay at zero.
size_t HeapBytesInUse() {
#if QV_ADDRESS_SANITIZER
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

void ReturnFreedMemory() { malloc_trim(0); }

}  // namespace platform
