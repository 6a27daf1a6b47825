// libFuzzer target for loading a ".dcf" file: whatever the bytes, decoding stays inside the
// input and the new array, refuses or accepts consistently, and what it accepts encodes back
// to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "config/config_codec.h"
#include "config/config_list.h"
#include "dice/text_field.h"

namespace {

void* NoMemory(std::size_t) { return nullptr; }

void Require(bool condition) {
    if (!condition) std::abort();
}

// The text as the window would show it: the field up to its first NUL, never past its end.
template <std::size_t N>
void CheckTextField(const char (&field)[N]) {
    const FieldText<N> text = ReadTextField(field);
    const std::size_t length = std::strlen(text.text);
    Require(length <= N);
    Require(std::memcmp(text.text, field, length) == 0);
    Require(length == N || field[length] == '\0');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ConfigRecord* records = nullptr;
    std::int32_t count = -1;
    const ConfigFileStatus status = DecodeConfigFile(data, size, &records, &count);
    if (status != ConfigFileStatus::Ok) {
        Require(status == ConfigFileStatus::NotConfigFile || status == ConfigFileStatus::Damaged);
        Require(records == nullptr && count == -1);
        return 0;
    }
    Require(count >= 0 && ConfigFileSize(count) <= size);
    Require((count == 0) == (records == nullptr));

    std::vector<unsigned char> again(static_cast<std::size_t>(ConfigFileSize(count)));
    Require(EncodeConfigFile(records, count, again.data(), again.size()));
    Require(std::memcmp(again.data(), data, again.size()) == 0);
    for (std::int32_t i = 0; i < count; ++i) {
        CheckTextField(records[i].name);
        for (const RowSetting& row : records[i].rows) CheckTextField(row.label);
    }
    ClearConfigRecords(records, count);

    // Without memory the same file is refused as such, and nothing is handed out.
    ConfigRecord* none = nullptr;
    std::int32_t noCount = -1;
    const ConfigFileStatus starved = DecodeConfigFile(data, size, &none, &noCount, NoMemory);
    Require(again.size() == kConfigHeaderSize ? starved == ConfigFileStatus::Ok
                                              : starved == ConfigFileStatus::OutOfMemory && none == nullptr && noCount == -1);
    return 0;
}
