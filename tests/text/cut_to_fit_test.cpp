#include "text/cut_to_fit.h"

#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr std::size_t kCapacity = 1024;  // as the shell's paths
constexpr char16_t kGuard = 0xBEEF;

struct Cut {
    bool whole;
    std::u16string kept;
    bool guardsIntact;
};

// Copies `length` units into a buffer of kCapacity units followed by guard units, which show a
// write past its end in any build.
Cut CutInto(std::size_t length) {
    const std::u16string text(length, u'p');
    std::vector<char16_t> buffer(kCapacity + 4, kGuard);
    Cut cut;
    cut.whole = CopyCutToFit(text.data(), text.size(), buffer.data(), kCapacity);
    cut.kept.assign(buffer.data());
    cut.guardsIntact = true;
    for (std::size_t i = kCapacity; i < buffer.size(); ++i) cut.guardsIntact = cut.guardsIntact && buffer[i] == kGuard;
    return cut;
}

TEST(CutToFitTest, TextFitsWholeUpToOneUnitBelowTheCapacityAndIsCutBeyond) {
    struct Case {
        std::size_t length;
        bool whole;
        std::size_t kept;
    };
    const Case cases[] = {
        {0, true, 0},
        {kCapacity - 2, true, kCapacity - 2},
        {kCapacity - 1, true, kCapacity - 1},
        {kCapacity, false, kCapacity - 1},
        {kCapacity + 1, false, kCapacity - 1},
        {3 * kCapacity, false, kCapacity - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " units");
        const Cut cut = CutInto(c.length);
        EXPECT_EQ(cut.whole, c.whole);
        EXPECT_EQ(cut.kept.size(), c.kept) << "the NUL is not where the kept text ends";
        EXPECT_TRUE(cut.guardsIntact) << "a unit past the buffer was written";
    }
}

// An exact-size block: under AddressSanitizer a write one unit past it stops the test.
TEST(CutToFitTest, CutTextStaysInsideABlockOfExactlyTheCapacity) {
    const std::u16string text(kCapacity, u'q');
    auto* block = new char16_t[kCapacity];
    EXPECT_FALSE(CopyCutToFit(text.data(), text.size(), block, kCapacity));
    EXPECT_EQ(block[kCapacity - 1], u'\0');
    EXPECT_EQ(block[kCapacity - 2], u'q');
    delete[] block;
}

}  // namespace
