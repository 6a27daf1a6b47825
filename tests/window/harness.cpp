#include "tests/window/harness.h"

void VornakTest::SetUp() {
    ASSERT_TRUE(StartVornak(process_));
}

void VornakTest::TearDown() {
    StopVornak(process_);
    // Nothing the test started may outlive it.
    EXPECT_TRUE(NoStartedProcessLeft());
}
