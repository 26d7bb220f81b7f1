// Child processes with CreateProcessW: a command line quoted the way the C
// runtime splits it again, and an environment block built from this
// process's own.
#include "platform/child_process.h"

#include "core/command_line.h"
#include "core/wide_text.h"

#include <windows.h>

#include <cwctype>

namespace platform {

namespace {

// Windows compares variable names without regard to case.
bool SameName(const std::wstring& variable, const std::wstring& name) {
    if (variable.size() <= name.size() || variable[name.size()] != L'=') return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (std::towupper(variable[i]) != std::towupper(name[i])) return false;
    return true;
}

// This process's environment with the assignments set over it, as the
// block CreateProcessW takes: NAME=value strings, each ended by a NUL, and
// a NUL after the last.
std::wstring EnvironmentBlock(const std::vector<std::string>& assignments) {
    std::vector<std::wstring> variables;
    if (wchar_t* own = GetEnvironmentStringsW()) {
        for (const wchar_t* entry = own; *entry; entry += wcslen(entry) + 1) variables.emplace_back(entry);
        FreeEnvironmentStringsW(own);
    }
    for (const std::string& assignment : assignments) {
        const std::wstring wide = core::WideText(assignment);
        const std::wstring name = wide.substr(0, wide.find(L'='));
        std::erase_if(variables, [&](const std::wstring& v) { return SameName(v, name); });
        variables.push_back(wide);
    }
    std::wstring block;
    for (const std::wstring& variable : variables) block += variable + L'\0';
    return block + L'\0';
}

// A handle the child inherits, opened for writing.
HANDLE InheritedForWriting(const std::wstring& path, DWORD disposition) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string SystemMessage(DWORD code) {
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = text ? core::Utf8Text(text) : "error " + std::to_string(code);
    if (text) LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    return message;
}

}  // namespace

int RunChild(const ChildRun& child, std::string& error) {
    std::vector<std::string> words = {child.program};
    words.insert(words.end(), child.arguments.begin(), child.arguments.end());
    std::wstring commandLine;
    for (const std::string& word : words) commandLine += (commandLine.empty() ? L"" : L" ") + core::WideText(core::WindowsCommandQuoted(word));
    std::wstring environment = EnvironmentBlock(child.environment);

    const HANDLE output = InheritedForWriting(L"NUL", OPEN_EXISTING);
    const HANDLE errors = InheritedForWriting(core::WideText(child.errorPath), CREATE_ALWAYS);
    if (output == INVALID_HANDLE_VALUE || errors == INVALID_HANDLE_VALUE) {
        error = SystemMessage(GetLastError());
        if (output != INVALID_HANDLE_VALUE) CloseHandle(output);
        if (errors != INVALID_HANDLE_VALUE) CloseHandle(errors);
        return -1;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output;
    startup.hStdError = errors;
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(core::WideText(child.program).c_str(), commandLine.data(), nullptr, nullptr,
                                        TRUE, CREATE_UNICODE_ENVIRONMENT, environment.data(), nullptr, &startup,
                                        &process);
    const DWORD startError = GetLastError();
    CloseHandle(output);
    CloseHandle(errors);
    if (!started) {
        error = SystemMessage(startError);
        return -1;
    }
    // Ctrl-C reaches every process of the console: the parent lets the
    // child answer it (set once the child has its own, which it inherits).
    SetConsoleCtrlHandler(nullptr, TRUE);
    WaitForSingleObject(process.hProcess, INFINITE);
    SetConsoleCtrlHandler(nullptr, FALSE);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}

}  // namespace platform
