// The image's load configuration, which Windows 10 (1607) and later read before the program's
// imports are loaded: DependentLoadFlags makes the libraries that those imports bring in come
// from the system folder only, never from the program's. ld.lld writes the data directory for
// the record named _load_config_used; MSVC's runtime has a record of its own, and there the
// linker's /DEPENDENTLOADFLAG sets the flag (see CMakeLists.txt).
#if defined(__MINGW32__) && !defined(_WIN64)

#include <windows.h>

#include <cstddef>

namespace {

// The first 64 bytes of IMAGE_LOAD_CONFIG_DIRECTORY32, through the security cookie: the size a
// 32-bit image has always been allowed (Windows XP takes no other), without the safe exception
// handler table or the control flow guard fields, which this image does not use. mingw-w64's
// header still calls DependentLoadFlags Reserved1, hence a record of the program's own.
struct LoadConfig32 {
    DWORD size;
    DWORD timeDateStamp;
    WORD majorVersion;
    WORD minorVersion;
    DWORD globalFlagsClear;
    DWORD globalFlagsSet;
    DWORD criticalSectionDefaultTimeout;
    DWORD deCommitFreeBlockThreshold;
    DWORD deCommitTotalFreeThreshold;
    DWORD lockPrefixTable;
    DWORD maximumAllocationSize;
    DWORD virtualMemoryThreshold;
    DWORD processHeapFlags;
    DWORD processAffinityMask;
    WORD csdVersion;
    WORD dependentLoadFlags;
    DWORD editList;
    DWORD securityCookie;
};

}  // namespace

static_assert(sizeof(LoadConfig32) == 64, "the size Windows reads for a 32-bit image");
static_assert(offsetof(LoadConfig32, dependentLoadFlags) == 54, "where Windows reads DependentLoadFlags");
static_assert(offsetof(LoadConfig32, processHeapFlags) == offsetof(IMAGE_LOAD_CONFIG_DIRECTORY32, ProcessHeapFlags) &&
                  offsetof(LoadConfig32, csdVersion) == offsetof(IMAGE_LOAD_CONFIG_DIRECTORY32, CSDVersion) &&
                  offsetof(LoadConfig32, dependentLoadFlags) == offsetof(IMAGE_LOAD_CONFIG_DIRECTORY32, Reserved1) &&
                  offsetof(LoadConfig32, securityCookie) == offsetof(IMAGE_LOAD_CONFIG_DIRECTORY32, SecurityCookie) &&
                  sizeof(LoadConfig32) == offsetof(IMAGE_LOAD_CONFIG_DIRECTORY32, SEHandlerTable),
              "the layout of IMAGE_LOAD_CONFIG_DIRECTORY32");

// The name the linker looks for (as C, with the i386 underscore in front); constant, so it is in
// the file as the loader reads it, before any of the program's code runs. The linker takes the
// data directory's size from the record's own size.
extern "C" const LoadConfig32 _load_config_used = {
    sizeof(LoadConfig32), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, LOAD_LIBRARY_SEARCH_SYSTEM32, 0, 0};

#endif
