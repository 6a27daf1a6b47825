#include "tests/window/process_footprint.h"

#include <psapi.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <algorithm>
#include <cwchar>
#include <map>

namespace {

constexpr ULONG kSystemExtendedHandleInformation = 64;
constexpr ULONG kObjectNameInformation = 1;
constexpr ULONG kObjectTypeInformation = 2;
// The cast makes the value negative, so it also counts as a failure in the status < 0 test.
constexpr NTSTATUS kStatusInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004L);

// The system fills this layout in, so the order and width of the fields must stay as they are,
// including those no code here reads.
struct HandleEntry {
    PVOID object;
    ULONG_PTR processId;
    ULONG_PTR handleValue;
    ULONG grantedAccess;
    USHORT creatorBackTraceIndex;
    USHORT objectTypeIndex;
    ULONG handleAttributes;
    ULONG reserved;
};
struct HandleList {
    ULONG_PTR count;
    ULONG_PTR reserved;
    // Stands for count entries lying one after another, not for one.
    HandleEntry handles[1];
};

using QuerySystemFn = NTSTATUS(NTAPI*)(ULONG infoClass, PVOID buffer, ULONG length, PULONG returned);
using QueryObjectFn = NTSTATUS(NTAPI*)(HANDLE handle, ULONG infoClass, PVOID buffer, ULONG length, PULONG returned);

// Looked up at run time: ntdll has no import library in every toolchain.
template <typename Fn>
Fn NtdllFunction(const char* name) {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(ntdll, name))) : nullptr;
}

// An object's type or name as ntdll gives it ("Key", "\REGISTRY\USER\...").
std::wstring ObjectText(HANDLE handle, ULONG infoClass) {
    static const QueryObjectFn queryObject = NtdllFunction<QueryObjectFn>("NtQueryObject");
    if (!queryObject) return {};
    alignas(8) unsigned char buffer[2048];  // a UNICODE_STRING with its text behind it
    ULONG returned = 0;
    if (queryObject(handle, infoClass, buffer, sizeof buffer - sizeof(wchar_t), &returned) < 0) return {};
    const auto* text = reinterpret_cast<const UNICODE_STRING*>(buffer);
    if (!text->Buffer) return {};
    // Length is in bytes: "Key" has Length 6 and gives 3 characters. The text lies in the local
    // buffer, so it has to be copied out before returning.
    return std::wstring(text->Buffer, text->Length / sizeof(wchar_t));
}

std::string AsciiOf(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

bool EndsWithNoCase(const std::wstring& text, const wchar_t* tail) {
    // The size test comes first because the subtraction would wrap for a text shorter than the
    // tail.
    const std::size_t length = std::wcslen(tail);
    return text.size() >= length && _wcsicmp(text.c_str() + (text.size() - length), tail) == 0;
}

}  // namespace

HandleCensus CountHandles(HANDLE process, DWORD processId) {
    HandleCensus census;
    static const QuerySystemFn querySystem = NtdllFunction<QuerySystemFn>("NtQuerySystemInformation");
    if (!querySystem) return census;
    std::vector<unsigned char> buffer(1 << 16);
    NTSTATUS status = kStatusInfoLengthMismatch;
    for (int attempt = 0; attempt < 8 && status == kStatusInfoLengthMismatch; ++attempt) {
        ULONG needed = 0;
        status = querySystem(kSystemExtendedHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
        // The system's list can grow between two calls, hence the spare 4096 bytes. Doubling makes
        // progress even when needed comes back small: from 64 KiB, the eighth attempt has at least
        // 8 MiB.
        if (status == kStatusInfoLengthMismatch) buffer.resize(std::max<std::size_t>(needed + 4096, buffer.size() * 2));
    }
    if (status < 0) return census;
    const auto* list = reinterpret_cast<const HandleList*>(buffer.data());
    for (ULONG_PTR i = 0; i < list->count; ++i) {
        const HandleEntry& entry = list->handles[i];
        if (entry.processId != processId) continue;
        HANDLE copy = nullptr;
        std::wstring type, name;
        // A handle value means something only inside its own process, so it is duplicated before
        // it is queried. When that fails, for instance because the handle has closed since the
        // snapshot, type stays empty and the entry is still counted, as "?".
        if (DuplicateHandle(process, reinterpret_cast<HANDLE>(entry.handleValue), GetCurrentProcess(), &copy, 0, FALSE,
                            DUPLICATE_SAME_ACCESS)) {
            type = ObjectText(copy, kObjectTypeInformation);
            // Only keys' and files' names are asked for: a name query on a pipe can block.
            if (type == L"Key" || type == L"File") name = ObjectText(copy, kObjectNameInformation);
            CloseHandle(copy);
        }
        if (type == L"Key" && EndsWithNoCase(name, L"\\ComDlg32\\LastVisitedMRU")) {
            ++census.mruKeys;
        } else {
            ++census.handles;
            census.kinds.push_back(AsciiOf(type.empty() ? L"?" : type) + (name.empty() ? "" : " " + AsciiOf(name)));
        }
    }
    census.read = true;
    return census;
}

SIZE_T PrivateBytes(HANDLE process) {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(process, &counters, sizeof counters)) return 0;
    return counters.PagefileUsage;
}

int CountThreads(DWORD processId) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    int threads = 0;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == processId) ++threads;
    }
    CloseHandle(snapshot);
    return threads;
}

ProcessThreads::~ProcessThreads() {
    for (HANDLE handle : handles) CloseHandle(handle);
}

bool ListThreads(HANDLE process, ProcessThreads* threads) {
    using GetNextThread = LONG(NTAPI*)(HANDLE, HANDLE, ACCESS_MASK, ULONG, ULONG, PHANDLE);
    static const auto next = reinterpret_cast<GetNextThread>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtGetNextThread")));
    if (!next) return false;
    // Each handle found is the start of the next step, and is kept.
    HANDLE thread = nullptr;
    while (next(process, thread, SYNCHRONIZE | THREAD_QUERY_LIMITED_INFORMATION, 0, 0, &thread) == 0) {
        threads->handles.push_back(thread);
        threads->ids.push_back(GetThreadId(thread));
    }
    return !threads->handles.empty();
}

void WaitForNewThreadsToEnd(const ProcessThreads& before, const ProcessThreads& now, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (std::size_t t = 0; t < now.ids.size(); ++t) {
        if (std::find(before.ids.begin(), before.ids.end(), now.ids[t]) != before.ids.end()) continue;
        const DWORD elapsed = GetTickCount() - start;
        WaitForSingleObject(now.handles[t], elapsed < timeoutMs ? timeoutMs - elapsed : 0);
    }
}

// Compares the two lists as multisets, so order does not matter: before {A, C} and after {A, A, B}
// leave A at 1, B at 1 and C at -1, and only A and B are reported.
std::string NewHandleKinds(const std::vector<std::string>& before, const std::vector<std::string>& after) {
    std::map<std::string, int> surplus;
    for (const std::string& kind : after) ++surplus[kind];
    for (const std::string& kind : before) --surplus[kind];
    std::string out;
    for (const auto& [kind, more] : surplus) {
        if (more > 0) out += "\n  " + std::to_string(more) + " x " + kind;
    }
    return out.empty() ? "\n  (none of a new kind: some closed and others opened)" : out;
}

std::string KiB(SIZE_T bytes) { return std::to_string((bytes + 512) / 1024) + " KiB"; }

std::string SignedKiB(SIZE_T before, SIZE_T after) {
    return after >= before ? "+" + KiB(after - before) : "-" + KiB(before - after);
}
