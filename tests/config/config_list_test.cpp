/*
 * Checks a heap array of ConfigRecord that callers hold as a bare pointer and count: growing,
 * shrinking and clearing it, and finding records by address, content or name. The list functions
 * take both by reference and replace them on success, so a pointer saved before a call may be
 * stale after it. Allocation and freeing can be passed in as functions; the counting and failing
 * versions write to the global allocationLog, so a test resets that before the calls it measures.
 * Blocks pass between the default heap functions and the counting ones, so both must use the same
 * heap.
 */
#include "config/config_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "config_test_support.h"
#include "text/text_field.h"

namespace {

// Reads through ReadTextField so that filler after the NUL does not take part in the comparison.
// With a count of 0 the pointer is not touched, so a null list gives an empty vector.
std::vector<std::string> Names(const ConfigRecord* records, std::int32_t count) {
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < count; ++i) names.emplace_back(ReadTextField(records[i].name).text);
    return names;
}

// A list of the given names, built through the code under test with the ordinary heap.
struct TestList {
    // Null with a count of 0 is the empty list, and the first append starts from it.
    ConfigRecord* records = nullptr;
    std::int32_t count = 0;
    explicit TestList(const std::vector<std::string>& names) {
        int seed = 0;
        for (const std::string& name : names) {
            // EXPECT rather than ASSERT, because the fatal macros return from the function and
            // cannot be used in a constructor. The rising seed makes records differ in their
            // filler even when their names are equal.
            EXPECT_TRUE(AppendConfigRecord(records, count, MakeFilledRecord(name, seed++)));
        }
    }
    // Frees whichever array the list ended up with, so tests may append, remove or clear freely;
    // clearing an already empty list does nothing.
    ~TestList() { ClearConfigRecords(records, count); }
};

TEST(ConfigList, AppendKeepsOrderAndStoresWholeCopies) {
    allocationLog = {};
    ConfigRecord* records = nullptr;
    std::int32_t count = 0;
    ConfigRecord source = MakeFilledRecord("first", 1);
    ASSERT_TRUE(AppendConfigRecord(records, count, source, CountingAllocate, CountingFree));
    ConfigRecord* firstArray = records;
    EXPECT_EQ(allocationLog.frees, 0);  // nothing to free yet

    source = MakeFilledRecord("second", 2);
    ASSERT_TRUE(AppendConfigRecord(records, count, source, CountingAllocate, CountingFree));
    // The addresses are sure to differ only if the new block is obtained while the old one is
    // still held; freeing first could hand the same address back.
    EXPECT_NE(records, firstArray);  // a new array every time, the old one freed
    EXPECT_EQ(allocationLog.lastFreed, firstArray);
    // The request is for exactly two records, with no spare capacity.
    EXPECT_EQ(allocationLog.lastBytes, 2 * sizeof(ConfigRecord));

    source = MakeFilledRecord("third", 3);
    ASSERT_TRUE(AppendConfigRecord(records, count, source, CountingAllocate, CountingFree));
    std::memset(&source, 0, sizeof source);  // the list holds its own copy

    ASSERT_EQ(count, 3);
    EXPECT_EQ(Names(records, count), (std::vector<std::string>{"first", "second", "third"}));
    for (int i = 0; i < 3; ++i) {
        // Seeds 1, 2 and 3 repeat those used for the appends, so the rebuilt record matches byte
        // for byte, filler included.
        const ConfigRecord expected = MakeFilledRecord(i == 0 ? "first" : i == 1 ? "second" : "third", i + 1);
        EXPECT_EQ(std::memcmp(&records[i], &expected, sizeof expected), 0) << "record " << i;
    }
    // Three appends request three blocks, but the first had no old array to release, so two frees
    // have happened and the clear below brings the balance to three each.
    EXPECT_EQ(allocationLog.allocations, 3);
    EXPECT_EQ(allocationLog.frees, 2);
    ClearConfigRecords(records, count, CountingFree);
    EXPECT_EQ(allocationLog.frees, 3);
}

// The source lies inside the array being replaced, so it must be copied before that array is
// freed.
TEST(ConfigList, AppendOfARecordFromTheListItself) {
    TestList list({"a", "b"});
    ASSERT_TRUE(AppendConfigRecord(list.records, list.count, list.records[0]));
    EXPECT_EQ(Names(list.records, list.count), (std::vector<std::string>{"a", "b", "a"}));
    EXPECT_EQ(std::memcmp(&list.records[0], &list.records[2], sizeof(ConfigRecord)), 0);
}

struct RemoveCase {
    std::vector<std::string> before;
    std::int32_t index;
    std::vector<std::string> after;
};

TEST(ConfigList, RemoveKeepsTheOthersInOrder) {
    const RemoveCase cases[] = {
        {{"a", "b", "c", "d"}, 0, {"b", "c", "d"}},
        {{"a", "b", "c", "d"}, 2, {"a", "b", "d"}},
        {{"a", "b", "c", "d"}, 3, {"a", "b", "c"}},
        {{"a", "b"}, 1, {"a"}},
        {{"only"}, 0, {}},
    };
    for (const RemoveCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before.size() << " records, index " << c.index);
        TestList list(c.before);
        // Copied now because the removal frees the array it lives in. Removing index 2 of a, b, c,
        // d must leave this copy of d at index 2; when the last record itself is removed, there is
        // nothing to compare it with.
        const ConfigRecord expectedLast = list.records[list.count - 1];
        ConfigRecord* old = list.records;
        // Reset after the list is built, so the counts below cover the removal alone.
        allocationLog = {};
        ASSERT_TRUE(RemoveConfigRecord(list.records, list.count, c.index, CountingAllocate, CountingFree));
        EXPECT_EQ(Names(list.records, list.count), c.after);
        EXPECT_EQ(allocationLog.frees, 1);
        EXPECT_EQ(allocationLog.lastFreed, old);
        // Removing the only record must free the old array and go back to a null pointer without
        // requesting a block of zero bytes.
        if (c.after.empty()) {
            EXPECT_EQ(list.records, nullptr);
            EXPECT_EQ(allocationLog.allocations, 0);
        } else if (c.index != static_cast<std::int32_t>(c.before.size()) - 1) {
            // The records after the removed one moved down whole.
            EXPECT_EQ(std::memcmp(&list.records[list.count - 1], &expectedLast, sizeof expectedLast), 0);
        }
    }
}

TEST(ConfigList, RemoveOutsideTheListChangesNothing) {
    TestList list({"a", "b"});
    ConfigRecord* before = list.records;
    // Index 2 equals the count and is the first one past the end; the extreme values catch range
    // checks that overflow.
    for (std::int32_t index : {-1, 2, INT32_MAX, INT32_MIN}) {
        EXPECT_FALSE(RemoveConfigRecord(list.records, list.count, index)) << index;
        EXPECT_EQ(list.records, before);
        EXPECT_EQ(list.count, 2);
    }
    ConfigRecord* empty = nullptr;
    std::int32_t none = 0;
    EXPECT_FALSE(RemoveConfigRecord(empty, none, 0));
}

TEST(ConfigList, FailedAllocationLeavesTheListAsItWas) {
    TestList list({"a", "b", "c"});
    // A byte snapshot rather than names, so a partial move or a change in the filler would show
    // too.
    std::vector<unsigned char> bytes(reinterpret_cast<unsigned char*>(list.records),
                                     reinterpret_cast<unsigned char*>(list.records + list.count));
    ConfigRecord* const before = list.records;
    allocationLog = {};

    EXPECT_FALSE(AppendConfigRecord(list.records, list.count, MakeFilledRecord("d", 9), FailingAllocate, CountingFree));
    EXPECT_EQ(list.records, before);
    EXPECT_EQ(list.count, 3);
    // Index 2 is the last record. Dropping it could be done by lowering the count, but it too asks
    // for a new array and so fails like the others.
    for (std::int32_t index = 0; index < 3; ++index) {
        EXPECT_FALSE(RemoveConfigRecord(list.records, list.count, index, FailingAllocate, CountingFree));
        EXPECT_EQ(list.records, before);
        EXPECT_EQ(list.count, 3);
    }
    // One append and three removals make four requests, as the failing allocator counts its calls.
    // No free may follow, since the old array is given up only once its replacement exists.
    EXPECT_EQ(allocationLog.allocations, 4);
    EXPECT_EQ(allocationLog.frees, 0);
    EXPECT_EQ(std::memcmp(list.records, bytes.data(), bytes.size()), 0);

    ConfigRecord* empty = nullptr;
    std::int32_t none = 0;
    EXPECT_FALSE(AppendConfigRecord(empty, none, MakeFilledRecord("x", 1), FailingAllocate, CountingFree));
    EXPECT_EQ(empty, nullptr);
    EXPECT_EQ(none, 0);
}

TEST(ConfigList, AppendRefusesACountThatCannotGrow) {
    // The array is never read on these paths, so a one-record array stands in for a huge one.
    ConfigRecord one = MakeFilledRecord("a", 1);
    // This points at a local variable, not a heap block, so neither refusal may free it.
    ConfigRecord* records = &one;
    std::int32_t count = INT32_MAX;
    allocationLog = {};
    // INT32_MAX + 1 does not fit the count, so the refusal has to come before any request for
    // memory.
    EXPECT_FALSE(AppendConfigRecord(records, count, one, FailingAllocate, CountingFree));
    EXPECT_EQ(allocationLog.allocations, 0);
    EXPECT_EQ(count, INT32_MAX);
    EXPECT_EQ(records, &one);

    // The largest count whose next size still fits in 32 bits on a 32-bit program (and a size
    // far beyond the heap natively): the request must be the true size or no request at all.
    const std::uint64_t largest = SIZE_MAX / sizeof(ConfigRecord);
    // The cap keeps start + 1 within the range of a 32-bit count, so this call tests the size
    // calculation and not the count check above.
    count = static_cast<std::int32_t>(largest < INT32_MAX - 1 ? largest : INT32_MAX - 1);
    const std::int32_t start = count;
    EXPECT_FALSE(AppendConfigRecord(records, count, one, FailingAllocate, CountingFree));
    if (allocationLog.allocations > 0) {
        // Widened to 64 bits before adding and multiplying, so the expected size cannot wrap; a
        // request that had wrapped to a small number would differ from it.
        EXPECT_EQ(allocationLog.lastBytes, (static_cast<std::uint64_t>(start) + 1) * sizeof(ConfigRecord));
    }
    EXPECT_EQ(count, start);
    EXPECT_EQ(records, &one);
}

TEST(ConfigList, ClearFreesAndEmpties) {
    TestList list({"a", "b"});
    allocationLog = {};
    ConfigRecord* old = list.records;
    ClearConfigRecords(list.records, list.count, CountingFree);
    EXPECT_EQ(list.records, nullptr);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(allocationLog.lastFreed, old);
    ClearConfigRecords(list.records, list.count, CountingFree);
    EXPECT_EQ(allocationLog.frees, 1);  // an empty list has nothing to free
}

TEST(ConfigList, IndexOfARecordByAddress) {
    TestList list({"a", "b", "c"});
    for (std::int32_t i = 0; i < 3; ++i) EXPECT_EQ(IndexOfConfigRecord(list.records, list.count, &list.records[i]), i);
    // Byte for byte equal to record 1 but at another address, so a search by content would wrongly
    // answer 1.
    const ConfigRecord outside = list.records[1];
    EXPECT_EQ(IndexOfConfigRecord(list.records, list.count, &outside), -1);
    EXPECT_EQ(IndexOfConfigRecord(list.records, list.count, list.records + 3), -1);  // one past the end
    EXPECT_EQ(IndexOfConfigRecord(list.records, list.count, nullptr), -1);
    // An address within record 1 but not at its start. Dividing the byte offset by the record size
    // would round down to 1, so the remainder matters.
    const auto* inside = reinterpret_cast<const ConfigRecord*>(&list.records[1].rows[0]);
    EXPECT_EQ(IndexOfConfigRecord(list.records, list.count, inside), -1);
    EXPECT_EQ(IndexOfConfigRecord(nullptr, 0, &list.records[0]), -1);
}

TEST(ConfigList, SameRecordOnlyWhereItWasAndByteForByte) {
    TestList list({"a", "b", "c"});
    const ConfigRecord b = list.records[1];
    EXPECT_EQ(FindSameConfigRecord(list.records, list.count, 1, b), 1);
    // Record b is still in the list at index 1, but only the given place is checked; there is no
    // search elsewhere.
    EXPECT_EQ(FindSameConfigRecord(list.records, list.count, 2, b), -1) << "another record at the place";
    EXPECT_EQ(FindSameConfigRecord(list.records, list.count, 3, b), -1) << "past the end";
    EXPECT_EQ(FindSameConfigRecord(list.records, list.count, -1, b), -1);
    EXPECT_EQ(FindSameConfigRecord(nullptr, 0, 0, b), -1);
    ConfigRecord changed = b;
    changed.rows[5].modifier ^= 1;  // the last field counts too
    EXPECT_EQ(FindSameConfigRecord(list.records, list.count, 1, changed), -1);
}

// A name field holding `text`, a NUL and then `filler`; no NUL when the text fills the field.
struct NameField {
    char field[kNameFieldSize];
    // The order matters: filler first, then text, then the NUL. Text "a" with filler 'x' gives a,
    // NUL, x, x and so on. Text longer than the field is cut to fit.
    NameField(const std::string& text, char filler = '\0') {
        std::memset(field, filler, sizeof field);
        const std::size_t length = text.size() < sizeof field ? text.size() : sizeof field;
        std::memcpy(field, text.data(), length);
        if (length < sizeof field) field[length] = '\0';
    }
};

TEST(ConfigList, NamesMatchWithOnlyAsciiLettersFolded) {
    const std::string full(kNameFieldSize, 'N');     // fills the field, no NUL
    const std::string fullLower(kNameFieldSize, 'n');
    struct Case {
        NameField a;
        NameField b;
        bool match;
    };
    // The pairs @ and `, [ and {, and 0xC4 and 0xE4 each differ by 0x20, just as A and a do, so
    // folding that ignores the letter range would match them. The full-field rows need the
    // comparison to reach the last byte and stop there without a NUL.
    const Case cases[] = {
        {{"Dragon"}, {"dragon"}, true},
        {{"AZaz09"}, {"azAZ09"}, true},
        {{"Dragon"}, {"Dragons"}, false},  // equal prefix, different length
        {{"Dragons"}, {"Dragon"}, false},
        {{""}, {""}, true},
        {{""}, {"a"}, false},
        {{"\xC4rger"}, {"\xE4rger"}, false},  // Latin-1 capitals are not folded
        {{"\xC4"}, {"\xC4"}, true},
        {{"@["}, {"`{"}, false},  // neighbours of A and Z are not letters
        {{"a", 'x'}, {"A", 'y'}, true},  // bytes after the NUL mean nothing
        {{full}, {fullLower}, true},
        {{full}, {std::string(kNameFieldSize - 1, 'N') + "M"}, false},  // differs in the last byte
        {{full}, {std::string(kNameFieldSize - 1, 'N')}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << ReadTextField(c.a.field).text << "' vs '" << ReadTextField(c.b.field).text << "'");
        EXPECT_EQ(ConfigNamesMatch(c.a.field, c.b.field), c.match);
        // Swapped arguments must give the same answer, which matters most when one name is a
        // prefix of the other.
        EXPECT_EQ(ConfigNamesMatch(c.b.field, c.a.field), c.match);
    }
}

// Bytes 0xA0 to 0xDF are left out: in Shift-JIS they do not begin a pair, and the half-width
// katakana among them stand alone.
bool IsShiftJisLeadByte(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

// In Shift-JIS a trail byte may be an ASCII letter: ア is 83 41 ("\x83" "A"), ヂ is 83 61 ("\x83" "a").
TEST(ConfigList, TrailBytesOfDoubleByteCharactersAreNotFolded) {
    struct Case {
        NameField a;
        NameField b;
        bool match;        // with Shift-JIS lead bytes
        bool singleByte;   // on a single-byte code page, where 0x83 is a character of its own
    };
    // The literals are split after \x83 because a hex escape would otherwise take the following A
    // or a as another digit. A lead byte before the NUL must not pull the NUL in as its trail
    // byte, and one in the field's last byte has no trail byte to read.
    const Case cases[] = {
        {{"\x83" "A"}, {"\x83" "a"}, false, true},
        {{"\x83" "A" "b"}, {"\x83" "A" "B"}, true, true},   // letters after the pair still fold
        {{"\x83" "AZ"}, {"\x83" "Az"}, true, true},
        {{"x\x83" "A"}, {"X\x83" "a"}, false, true},
        {{"\x93\xFA"}, {"\x93\xFA"}, true, true},
        {{"\x93"}, {"\x93"}, true, true},                      // a dangling lead byte
        {{"\x93"}, {"\x93" "a"}, false, false},
        {{std::string(kNameFieldSize - 1, 'n') + "\x83"}, {std::string(kNameFieldSize - 1, 'N') + "\x83"}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << ReadTextField(c.a.field).text << "' vs '" << ReadTextField(c.b.field).text << "'");
        EXPECT_EQ(ConfigNamesMatch(c.a.field, c.b.field, IsShiftJisLeadByte), c.match);
        EXPECT_EQ(ConfigNamesMatch(c.b.field, c.a.field, IsShiftJisLeadByte), c.match);
        EXPECT_EQ(ConfigNamesMatch(c.a.field, c.b.field), c.singleByte);
    }
    // With the lead-byte test, record 0 differs in its trail byte and the search goes on to 1;
    // without it, A and a fold together and record 0 matches first.
    TestList list({"\x83" "A", "\x83" "a"});
    EXPECT_EQ(FindConfigByName(list.records, list.count, NameField("\x83" "a").field, IsShiftJisLeadByte), 1);
    EXPECT_EQ(FindConfigByName(list.records, list.count, NameField("\x83" "a").field), 0);
}

TEST(ConfigList, FindByNameGivesTheFirstMatchInArrayOrder) {
    TestList list({"Alpha", "beta", "BETA", ""});
    EXPECT_EQ(FindConfigByName(list.records, list.count, NameField("ALPHA").field), 0);
    EXPECT_EQ(FindConfigByName(list.records, list.count, NameField("Beta").field), 1);
    // An empty name is looked up like any other and finds the record whose name is empty.
    EXPECT_EQ(FindConfigByName(list.records, list.count, NameField("").field), 3);
    EXPECT_EQ(FindConfigByName(list.records, list.count, NameField("Alph").field), -1);
    EXPECT_EQ(FindConfigByName(nullptr, 0, NameField("Alpha").field), -1);
}

TEST(ConfigList, NeighbourAfterDelete) {
    struct Case {
        // The expected index uses the numbering before the deletion: deleting 0 of 3 gives 1,
        // although that item then moves down to 0.
        std::int32_t selection, itemCount, expected;
    };
    // In the last row, selection + 1 would overflow for INT32_MAX, so a selection outside the list
    // must be turned away before looking for the next item.
    const Case cases[] = {
        {0, 3, 1}, {1, 3, 2}, {2, 3, 1},  // the next item, else the one before
        {0, 2, 1}, {1, 2, 0},
        {0, 1, -1},                       // the only item: nothing left to select
        {-1, 3, -1}, {3, 3, -1}, {0, 0, -1},  // nothing selected: nothing deleted
        {INT32_MAX - 1, INT32_MAX, INT32_MAX - 2}, {INT32_MAX, INT32_MAX, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NeighbourAfterDelete(c.selection, c.itemCount), c.expected)
            << "selection " << c.selection << " of " << c.itemCount;
    }
}

}  // namespace
