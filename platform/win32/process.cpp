#include "platform/process.h"

#include <windows.h>

#include <malloc.h>
#include <psapi.h>

namespace platform {

// The working set: the pages of the process now in memory.
uint64_t ResidentKiB() {
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return counters.WorkingSetSize / 1024;
}

// The C runtime's heap, block by block.
size_t HeapBytesInUse() {
    _HEAPINFO entry{};
    size_t used = 0;
    while (_heapwalk(&entry) == _HEAPOK)
        if (entry._useflag == _USEDENTRY) used += entry._size;
    return used;
}

void ReturnFreedMemory() { _heapmin(); }

}  // namespace platform
