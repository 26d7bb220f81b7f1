// The machine as Windows describes it: the processor's name from the
// registry, cores and memory from the system, the Windows version (and,
// under Wine, the host system Wine reports).
#include "platform/machine_facts.h"

#include <windows.h>

#include <cstdio>

namespace platform {

namespace {

std::string RegistryText(const char* key, const char* value) {
    char text[256] = "";
    DWORD size = sizeof text;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, key, value, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS) return "";
    std::string result = text;
    while (!result.empty() && result.back() == ' ') result.pop_back();
    return result;
}

// The true version (GetVersionEx reports what the manifest allows).
std::string WindowsVersion() {
    using RtlGetVersionProc = LONG(WINAPI*)(OSVERSIONINFOW*);
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    auto getVersion = reinterpret_cast<RtlGetVersionProc>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "RtlGetVersion")));
    if (!getVersion || getVersion(&version) != 0) return "Windows";
    char text[96];
    std::snprintf(text, sizeof text, "Windows %lu.%lu.%lu", version.dwMajorVersion, version.dwMinorVersion,
                  version.dwBuildNumber);
    return text;
}

// Wine says which Wine and which host it runs on; Windows itself has no
// such entry and names its edition instead.
std::string WineHost() {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    using VersionProc = const char*(CDECL*)();
    using HostProc = void(CDECL*)(const char**, const char**);
    auto wineVersion = reinterpret_cast<VersionProc>(reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_version")));
    auto hostVersion =
        reinterpret_cast<HostProc>(reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_host_version")));
    if (!wineVersion) return "";
    std::string text = std::string("Wine ") + wineVersion();
    if (hostVersion) {
        const char* system = nullptr;
        const char* release = nullptr;
        hostVersion(&system, &release);
        if (system) text += std::string(" on ") + system + (release ? std::string(" ") + release : "");
    }
    return text;
}

}  // namespace

MachineFacts ReadMachineFacts() {
    MachineFacts facts;
    facts.cpuModel = RegistryText("HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", "ProcessorNameString");
    SYSTEM_INFO system{};
    GetNativeSystemInfo(&system);
    facts.logicalCores = static_cast<int>(system.dwNumberOfProcessors);
    MEMORYSTATUSEX memory{};
    memory.dwLength = sizeof memory;
    if (GlobalMemoryStatusEx(&memory)) facts.memoryMiB = static_cast<int64_t>(memory.ullTotalPhys / (1024 * 1024));
    facts.kernel = WindowsVersion();
    facts.distribution = WineHost();
    if (facts.distribution.empty())
        facts.distribution = RegistryText("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "ProductName");
    return facts;
}

// Windows keeps no load average, and no steal time a guest can read.
MachineLoadFigures ReadMachineLoad() { return {}; }

}  // namespace platform
