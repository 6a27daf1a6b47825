/*
 * Reads a 32-bit PE image out of one in-memory copy of its file, going from the DOS header to the
 * NT headers, then through the section table to the import and load configuration directories. The
 * bounded reads share one failure flag, so several fields can be read before it is tested. The
 * checksum comes from the same bytes, while the manifest is fetched by mapping the file through
 * Windows. A failure can leave the result partly filled.
 */
#include "tests/planting/pe_image.h"

#include <imagehlp.h>

#include <cstring>

#include "tests/window/file_bytes.h"

namespace {

// Bounded reads of the file's bytes: any field past the end makes the image unreadable.
struct Bytes {
    const std::string& file;
    // Once false it stays false, so one test covers every read made before it.
    bool ok = true;

    template <typename T>
    T At(size_t offset) {
        T value{};
        // The offset is compared first so that the subtraction cannot wrap. In a 100-byte file a
        // DWORD at 96 fits, but at 98 only 2 bytes remain and the read fails.
        if (offset > file.size() || file.size() - offset < sizeof(T)) {
            ok = false;
            return value;
        }
        // Copied, not cast, because an offset taken from the file need not be aligned for T.
        std::memcpy(&value, file.data() + offset, sizeof(T));
        return value;
    }
    std::string TextAt(size_t offset) {
        std::string text;
        while (offset < file.size() && file[offset] != '\0') text += file[offset++];
        if (offset >= file.size()) ok = false;
        return text;
    }
};

}  // namespace

::testing::AssertionResult ReadPeImage(const std::string& path, PeImage* image) {
    bool exists = false;
    const std::string file = ReadFileBytes(path, &exists);
    if (!exists) return ::testing::AssertionFailure() << "no file " << path;
    Bytes bytes{file};
    *image = PeImage{};
    const auto pe = bytes.At<LONG>(offsetof(IMAGE_DOS_HEADER, e_lfanew));
    const auto headers = bytes.At<IMAGE_NT_HEADERS32>(static_cast<size_t>(pe));
    if (!bytes.ok || pe < 0 || headers.Signature != IMAGE_NT_SIGNATURE ||
        headers.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
        return ::testing::AssertionFailure() << path << " is no 32-bit PE image";
    }
    const IMAGE_OPTIONAL_HEADER32& optional = headers.OptionalHeader;
    image->dllCharacteristics = optional.DllCharacteristics;
    // The optional header's length is taken from the file, not from the struct. With pe 128 and a
    // size of 224, the table starts at 128 + 24 + 224 = 376.
    const size_t sectionTable = static_cast<size_t>(pe) + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) +
                                headers.FileHeader.SizeOfOptionalHeader;
    // A relative virtual address as an offset in the file; 0 when no section holds it.
    auto fileOffset = [&](DWORD rva) -> size_t {
        for (WORD i = 0; i < headers.FileHeader.NumberOfSections; ++i) {
            const auto section = bytes.At<IMAGE_SECTION_HEADER>(sectionTable + i * sizeof(IMAGE_SECTION_HEADER));
            // The raw size bounds the match, since only those bytes exist in the file. For a
            // section at 0x1000 with raw size 0x200 stored at 0x400, 0x1010 gives 0x410 and 0x1200
            // gives 0.
            const DWORD size = section.SizeOfRawData;
            if (rva >= section.VirtualAddress && rva - section.VirtualAddress < size) {
                return section.PointerToRawData + (rva - section.VirtualAddress);
            }
        }
        return 0;
    };
    auto directory = [&](int index) {
        return index < static_cast<int>(optional.NumberOfRvaAndSizes) ? optional.DataDirectory[index]
                                                                        : IMAGE_DATA_DIRECTORY{0, 0};
    };

    const IMAGE_DATA_DIRECTORY relocations = directory(IMAGE_DIRECTORY_ENTRY_BASERELOC);
    image->hasRelocations = relocations.VirtualAddress != 0 && relocations.Size != 0 &&
                            !(headers.FileHeader.Characteristics & IMAGE_FILE_RELOCS_STRIPPED);

    const IMAGE_DATA_DIRECTORY imports = directory(IMAGE_DIRECTORY_ENTRY_IMPORT);
    if (imports.VirtualAddress) {
        size_t at = fileOffset(imports.VirtualAddress);
        if (!at) return ::testing::AssertionFailure() << path << ": the import directory lies in no section";
        for (;; at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
            const auto descriptor = bytes.At<IMAGE_IMPORT_DESCRIPTOR>(at);
            // Tested before the name: a failed read returns zeros, which would otherwise pass for
            // the closing descriptor. It also catches a name that ran off the file on the previous
            // turn.
            if (!bytes.ok) return ::testing::AssertionFailure() << path << ": the import directory runs off the file";
            if (descriptor.Name == 0) break;
            std::string name = bytes.TextAt(fileOffset(descriptor.Name));
            CharLowerBuffA(&name[0], static_cast<DWORD>(name.size()));
            image->imports.insert(name);
        }
    }

    const IMAGE_DATA_DIRECTORY loadConfig = directory(IMAGE_DIRECTORY_ENTRY_LOAD_CONFIG);
    if (loadConfig.VirtualAddress) {
        const size_t at = fileOffset(loadConfig.VirtualAddress);
        if (!at) return ::testing::AssertionFailure() << path << ": the load configuration lies in no section";
        PeLoadConfig& config = image->loadConfig;
        config.present = true;
        config.directorySize = loadConfig.Size;
        config.recordSize = bytes.At<DWORD>(at);
        // Fields past the record's Size are not read by the loader.
        if (config.recordSize >= 56) config.dependentLoadFlags = bytes.At<WORD>(at + 54);
        // Each limit is the field's end, here 60 + 4. A record of 60 bytes yields the flags but
        // leaves the cookie 0.
        if (config.recordSize >= 64) config.securityCookie = bytes.At<DWORD>(at + 60);
        if (!bytes.ok) return ::testing::AssertionFailure() << path << ": the load configuration runs off the file";
    }

    DWORD stored = 0;
    DWORD computed = 0;
    if (!CheckSumMappedFile(const_cast<char*>(file.data()), static_cast<DWORD>(file.size()), &stored, &computed)) {
        return ::testing::AssertionFailure() << path << ": no checksum could be computed";
    }
    image->checksumValid = stored == 0 || stored == computed;

    // Mapped as data, so none of the image's code runs. If this fails, the manifest stays empty
    // and the read still succeeds.
    if (HMODULE resources = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {
        if (HRSRC found = FindResourceA(resources, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24))) {
            if (HGLOBAL loaded = LoadResource(resources, found)) {
                // Copied by size before FreeLibrary ends the mapping, as a resource carries no
                // terminator.
                image->manifest.assign(static_cast<const char*>(LockResource(loaded)), SizeofResource(resources, found));
            }
        }
        FreeLibrary(resources);
    }
    return ::testing::AssertionSuccess();
}
