#include "tests/window/system_drop.h"

#include <tlhelp32.h>

#include <cstdint>
#include <cstring>
#include <cwchar>

#include "tests/window/drop_files.h"
#include "tests/window/wait.h"
#include "tests/window/watchdog.h"

namespace {

// Where `function`, of a module loaded here, lies in the other process: the same module at its
// base there, the same offset. Null when that process has no such module.
std::uint32_t AddressThere(DWORD processId, const void* function) {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(function), &module)) {
        return 0;
    }
    WCHAR path[MAX_PATH] = {};
    GetModuleFileNameW(module, path, MAX_PATH);
    const WCHAR* name = std::wcsrchr(path, L'\\') ? std::wcsrchr(path, L'\\') + 1 : path;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, processId);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    std::uint32_t address = 0;
    MODULEENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Module32FirstW(snapshot, &entry); more; more = Module32NextW(snapshot, &entry)) {
        if (_wcsicmp(entry.szModule, name) == 0) {
            const auto offset = reinterpret_cast<std::uintptr_t>(function) - reinterpret_cast<std::uintptr_t>(module);
            address = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(entry.modBaseAddr) + offset);
            break;
        }
    }
    CloseHandle(snapshot);
    return address;
}

void Put(std::string& code, std::uint8_t byte) { code.push_back(static_cast<char>(byte)); }
void Put32(std::string& code, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) Put(code, static_cast<std::uint8_t>(value >> (8 * i)));
}

// The thread's code, for i686 (stdcall): `count` times, h = GlobalAlloc(GMEM_MOVEABLE, bytes),
// `source` copied into GlobalLock(h), GlobalUnlock(h), h stored at `handles`, one after another.
// It ends with the number it could not make.
std::string ThreadCode(std::uint32_t globalAlloc, std::uint32_t globalLock, std::uint32_t globalUnlock,
                       std::uint32_t source, std::uint32_t bytes, std::uint32_t handles, std::uint32_t count) {
    std::string code;
    for (std::uint8_t push : {0x53, 0x56, 0x57, 0x55}) Put(code, push);  // push ebx, esi, edi, ebp
    Put(code, 0xBB), Put32(code, count);                                  // mov ebx, count
    Put(code, 0xBD), Put32(code, handles);                                // mov ebp, handles
    const std::size_t loop = code.size();
    Put(code, 0x68), Put32(code, bytes);                                  // push bytes
    Put(code, 0x6A), Put(code, GMEM_MOVEABLE);                            // push GMEM_MOVEABLE
    Put(code, 0xB8), Put32(code, globalAlloc);                            // mov eax, GlobalAlloc
    Put(code, 0xFF), Put(code, 0xD0);                                     // call eax
    Put(code, 0x85), Put(code, 0xC0);                                     // test eax, eax
    Put(code, 0x74);                                                      // jz done
    const std::size_t toDone = code.size();
    Put(code, 0);
    Put(code, 0x89), Put(code, 0x45), Put(code, 0x00);                    // mov [ebp], eax
    Put(code, 0x50);                                                      // push eax
    Put(code, 0xB8), Put32(code, globalLock);                             // mov eax, GlobalLock
    Put(code, 0xFF), Put(code, 0xD0);                                     // call eax
    Put(code, 0x89), Put(code, 0xC7);                                     // mov edi, eax
    Put(code, 0xBE), Put32(code, source);                                 // mov esi, source
    Put(code, 0xB9), Put32(code, bytes);                                  // mov ecx, bytes
    Put(code, 0xFC);                                                      // cld
    Put(code, 0xF3), Put(code, 0xA4);                                     // rep movsb
    Put(code, 0xFF), Put(code, 0x75), Put(code, 0x00);                    // push dword [ebp]
    Put(code, 0xB8), Put32(code, globalUnlock);                           // mov eax, GlobalUnlock
    Put(code, 0xFF), Put(code, 0xD0);                                     // call eax
    Put(code, 0x83), Put(code, 0xC5), Put(code, 0x04);                    // add ebp, 4
    Put(code, 0x4B);                                                      // dec ebx
    Put(code, 0x75);                                                      // jnz loop
    Put(code, static_cast<std::uint8_t>(loop - (code.size() + 1)));
    code[toDone] = static_cast<char>(code.size() - toDone - 1);           // done:
    Put(code, 0x89), Put(code, 0xD8);                                     // mov eax, ebx
    for (std::uint8_t pop : {0x5D, 0x5F, 0x5E, 0x5B}) Put(code, pop);    // pop ebp, edi, esi, ebx
    Put(code, 0xC2), Put(code, 4), Put(code, 0);                          // ret 4
    return code;
}

constexpr SIZE_T kCodeRoom = 256;
constexpr SIZE_T kHandlesRoom = 4 * kSystemDropsPerBatch;

}  // namespace

::testing::AssertionResult PrepareSystemDrops(const VornakProcess& vornak, const std::vector<std::wstring>& paths,
                                              SIZE_T blockBytes, SystemDropMaker* maker) {
    static_assert(sizeof(void*) == 4, "the thread's code is i686 code, for the 32-bit program");
    const std::string block = DropFilesBlock(paths, blockBytes);
    if (block.size() != blockBytes) {
        return ::testing::AssertionFailure() << "a block of " << blockBytes << " bytes is too small";
    }

    // Under Wine a call on another process's memory or threads waits, without a bound, for that
    // process to run it.
    const WatchedStep step("writing the drops' allocating code into vornak.exe", kDefaultWaitMs);
    const DWORD pid = vornak.info.dwProcessId;
    HMODULE kernel32 = GetModuleHandleA("kernel32.dll");
    const std::uint32_t alloc = AddressThere(pid, reinterpret_cast<void*>(GetProcAddress(kernel32, "GlobalAlloc")));
    const std::uint32_t lock = AddressThere(pid, reinterpret_cast<void*>(GetProcAddress(kernel32, "GlobalLock")));
    const std::uint32_t unlock = AddressThere(pid, reinterpret_cast<void*>(GetProcAddress(kernel32, "GlobalUnlock")));
    if (!alloc || !lock || !unlock) {
        return ::testing::AssertionFailure() << "the GlobalAlloc functions could not be found in vornak.exe's modules";
    }
    void* remote = VirtualAllocEx(vornak.info.hProcess, nullptr, kCodeRoom + kHandlesRoom + blockBytes, MEM_COMMIT | MEM_RESERVE,
                                  PAGE_EXECUTE_READWRITE);
    if (!remote) return ::testing::AssertionFailure() << "VirtualAllocEx failed with error " << GetLastError();
    const auto base = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(remote));
    std::string image = ThreadCode(alloc, lock, unlock, base + kCodeRoom + kHandlesRoom,
                                   static_cast<std::uint32_t>(blockBytes), base + kCodeRoom, kSystemDropsPerBatch);
    image.resize(kCodeRoom + kHandlesRoom, '\xCC');
    image += block;
    SIZE_T written = 0;
    if (!WriteProcessMemory(vornak.info.hProcess, remote, image.data(), image.size(), &written) ||
        written != image.size()) {
        VirtualFreeEx(vornak.info.hProcess, remote, 0, MEM_RELEASE);
        return ::testing::AssertionFailure() << "WriteProcessMemory failed with error " << GetLastError();
    }
    FlushInstructionCache(vornak.info.hProcess, remote, kCodeRoom);
    maker->process = vornak.info.hProcess;
    maker->code = remote;
    maker->blockBytes = blockBytes;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult PostSystemDrops(const VornakProcess& vornak, const SystemDropMaker& maker) {
    // Under Wine a call on another process's memory or threads waits, without a bound, for that
    // process to run it.
    const WatchedStep step("starting and waiting for the thread that allocates the drops in vornak.exe",
                           2 * kDefaultWaitMs);
    HANDLE thread = CreateRemoteThread(maker.process, nullptr, 0, reinterpret_cast<LPTHREAD_START_ROUTINE>(maker.code),
                                       nullptr, 0, nullptr);
    if (!thread) return ::testing::AssertionFailure() << "CreateRemoteThread failed with error " << GetLastError();
    const DWORD waited = WaitForSingleObject(thread, kDefaultWaitMs);
    DWORD unmade = 0;
    const bool ended = waited == WAIT_OBJECT_0 && GetExitCodeThread(thread, &unmade);
    CloseHandle(thread);
    if (!ended) return ::testing::AssertionFailure() << "the thread that allocates the drops did not end";
    if (unmade != 0) return ::testing::AssertionFailure() << "GlobalAlloc in vornak.exe gave no block for " << unmade << " drops";
    std::uint32_t drops[kSystemDropsPerBatch] = {};
    SIZE_T read = 0;
    if (!ReadProcessMemory(maker.process, static_cast<char*>(maker.code) + kCodeRoom, drops, sizeof drops, &read) ||
        read != sizeof drops) {
        return ::testing::AssertionFailure() << "ReadProcessMemory failed with error " << GetLastError();
    }
    for (const std::uint32_t drop : drops) {
        if (!PostMessageW(vornak.mainWindow, WM_DROPFILES, static_cast<WPARAM>(drop), 0)) {
            return ::testing::AssertionFailure() << "posting WM_DROPFILES failed with error " << GetLastError();
        }
    }
    return ::testing::AssertionSuccess();
}

void ReleaseSystemDrops(SystemDropMaker* maker) {
    const WatchedStep step("freeing the drops' code in vornak.exe", kDefaultWaitMs);
    if (maker->code) VirtualFreeEx(maker->process, maker->code, 0, MEM_RELEASE);
    *maker = SystemDropMaker{};
}
