// Every drop is finished: the block the system allocated for it in the program's process is
// freed, so thousands of drops leave the program's memory where it was.
#include <windows.h>

#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/config_records.h"
#include "tests/window/harness.h"
#include "tests/window/system_drop.h"
#include "tests/window/wide_text.h"
#include "tests/window/window_view.h"

namespace {

constexpr int kWarmUpBatches = 8;
constexpr int kMeasuredBatches = 80;  // 2,000 drops
constexpr SIZE_T kBlockBytes = 64 * 1024;  // a drop of many names

class DropMemoryTest : public VornakTest {
protected:
    // Each batch is handled before the next is made, so that few blocks wait in the queue at once.
    void DropMany(const SystemDropMaker& maker, int batches) const {
        for (int i = 1; i <= batches; ++i) {
            ASSERT_TRUE(PostSystemDrops(process_, maker)) << "batch " << i;
            ASSERT_TRUE(WaitForPostedWork(Main())) << "after batch " << i;
        }
    }
};

TEST_F(DropMemoryTest, ThousandsOfDropsTheSystemMadeLeaveTheMemoryFlat) {
    const std::string path = MakeTempFolder("drop-memory") + "dropped.dcf";
    const std::vector<ConfigRecord> records = {MakeRecord("Dropped", 6)};
    ASSERT_TRUE(WriteFileBytes(path, FileImage(records)));
    SystemDropMaker maker;
    ASSERT_TRUE(PrepareSystemDrops(process_, {Widen(path)}, kBlockBytes, &maker));

    ASSERT_NO_FATAL_FAILURE(DropMany(maker, kWarmUpBatches));
    ASSERT_TRUE(WaitForConfigCount(Main(), 1)) << "the drops did not load the file";
    EXPECT_TRUE(OnlyMainWindowLeft(Pid(), Main()));
    const SIZE_T before = PrivateBytes(process_.info.hProcess);
    ASSERT_NE(before, 0u) << "the program's memory cannot be read";
    ASSERT_NO_FATAL_FAILURE(DropMany(maker, kMeasuredBatches));
    const SIZE_T after = PrivateBytes(process_.info.hProcess);
    ReleaseSystemDrops(&maker);
    EXPECT_TRUE(OnlyMainWindowLeft(Pid(), Main()));
    EXPECT_EQ(ConfigNames(Main()), Names{"Dropped"});

    // Unfinished drops would hold every measured block: about 130 MB.
    constexpr int kMeasuredDrops = kMeasuredBatches * kSystemDropsPerBatch;
    const double grownBytes = static_cast<double>(after) - static_cast<double>(before);
    const double leakBytes = static_cast<double>(kMeasuredDrops) * kBlockBytes;
    std::cout << "memory over " << kMeasuredDrops << " drops of " << kBlockBytes / 1024 << " KiB: "
              << before / 1024 << " KiB -> " << after / 1024 << " KiB (" << grownBytes / 1024 << " KiB; unfinished"
              << " drops would hold " << leakBytes / 1024 << " KiB)\n";
    EXPECT_LT(grownBytes, leakBytes / 20) << "the drops' blocks are not freed";
}

}  // namespace
