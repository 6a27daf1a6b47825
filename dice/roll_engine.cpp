#include "dice/roll_engine.h"

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#include <ctime>
#else
#include <chrono>
#endif

#include "dice/face_kernels.h"
#include "dice/generator.h"

namespace {

#if !defined(_WIN32)
const std::chrono::steady_clock::time_point processStart = std::chrono::steady_clock::now();
#endif

std::int64_t FloorAtOne(std::int64_t value) { return value < 1 ? 1 : value; }

// The values of `count` dice of `sides` faces, drawn from the process-wide stream. A die without
// faces counts 0 and draws nothing.
std::int64_t SumOfDice(std::int32_t count, std::int32_t sides) {
    if (count <= 0 || sides == 0) return 0;
    std::uint32_t state = GeneratorState();
    const std::uint64_t faces = SumFaces(state, static_cast<std::uint32_t>(count), MakeFaceDivisor(sides));
    SetGeneratorState(state);
    return static_cast<std::int64_t>(faces) + count;  // each value is its face plus 1
}

// Writes the decimal text of `value` into `out` without a NUL; returns its length (at most 20).
std::size_t DecimalText(std::int64_t value, char (&out)[20]) {
    char reversed[20];
    std::size_t length = 0;
    const bool negative = value < 0;
    // Work on the magnitude as unsigned, which also holds that of the lowest 64-bit value.
    std::uint64_t magnitude = negative ? 0u - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    do {
        reversed[length++] = static_cast<char>('0' + magnitude % 10u);
        magnitude /= 10u;
    } while (magnitude != 0);
    std::size_t at = 0;
    if (negative) out[at++] = '-';
    while (length != 0) out[at++] = reversed[--length];
    return at;
}

void WriteTotal(std::int64_t total, char* text, std::size_t size) {
    char digits[20];
    std::size_t length = DecimalText(total, digits);
    if (length > size - 1) length = size - 1;
    for (std::size_t i = 0; i < length; ++i) text[i] = digits[i];
    text[length] = '\0';
}

// A comma-separated list that only ever takes whole values.
struct ValueList {
    char* text;
    std::size_t size;  // of text, NUL included
    std::size_t length;
};

// Appends ",value" (or "value" first); false, and nothing appended, when it does not fit.
bool AppendValue(ValueList& list, std::int64_t value) {
    char digits[20];
    const std::size_t digitCount = DecimalText(value, digits);
    const std::size_t needed = digitCount + (list.length != 0 ? 1 : 0);
    if (list.length + needed > list.size - 1) return false;
    if (list.length != 0) list.text[list.length++] = ',';
    for (std::size_t i = 0; i < digitCount; ++i) list.text[list.length++] = digits[i];
    list.text[list.length] = '\0';
    return true;
}

void WriteDiceList(const RowSetting& row, char* text, std::size_t size) {
    ValueList list{text, size, 0};
    text[0] = '\0';
    if (row.count <= 0) return;
    if (row.sides == 0) {  // every die shows the modifier alone
        const std::int64_t value = FloorAtOne(row.modifier);
        for (std::int32_t i = 0; i < row.count && i < kMaxShownValues; ++i) {
            if (!AppendValue(list, value)) break;
        }
        return;
    }
    // Only the highest faces can be shown, and a die's value rises with its face, so the list is
    // the highest faces, highest first, each plus 1 and the modifier, floored at 1.
    TopFaces top = EmptyTopFaces();
    std::uint32_t state = GeneratorState();
    CollectTopFaces(state, static_cast<std::uint32_t>(row.count), MakeFaceDivisor(row.sides), top);
    SetGeneratorState(state);
    std::uint16_t faces[kMaxShownValues];
    const int listed = ListTopFaces(top, faces);
    for (int i = 0; i < listed; ++i) {
        if (!AppendValue(list, FloorAtOne(std::int64_t{faces[i]} + 1 + row.modifier))) break;
    }
}

}  // namespace

std::int64_t RollDice(std::int32_t count, std::int32_t sides, std::int32_t modifier) {
    return FloorAtOne(SumOfDice(count, sides) + modifier);
}

int CompareDescending(const void* a, const void* b) {
    const std::int64_t left = *static_cast<const std::int64_t*>(a);
    const std::int64_t right = *static_cast<const std::int64_t*>(b);
    if (left < right) return 1;
    if (left > right) return -1;
    return 0;
}

std::uint32_t MillisecondsSinceStart() {
#if defined(_WIN32)
    // The C runtime counts clock() from the start of the process.
    const std::clock_t ticks = std::clock();
    if (ticks == static_cast<std::clock_t>(-1)) return 0;
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ticks) * 1000u / CLOCKS_PER_SEC);
#else
    const auto elapsed = std::chrono::steady_clock::now() - processStart;
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
#endif
}

void RollAllRowsWithSeed(std::uint32_t seed, const RowSetting (&rows)[kRowCount], ResultsTexts& results) {
    SeedGenerator(seed);
    for (int r = 0; r < kRowCount; ++r) {
        const RowSetting& row = rows[r];
        if (row.rollEnabled == 0) continue;
        if (row.addTogether != 0) {
            WriteTotal(RollDice(row.count, row.sides, row.modifier), results[r], sizeof results[r]);
        } else {
            WriteDiceList(row, results[r], sizeof results[r]);
        }
    }
}

void RollAllRows(const RowSetting (&rows)[kRowCount], ResultsTexts& results) {
    RollAllRowsWithSeed(MillisecondsSinceStart(), rows, results);
}
