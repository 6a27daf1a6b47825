#include "tests/window/harness.h"

void VornakTest::SetUp() {
    ASSERT_TRUE(Start());
}

::testing::AssertionResult VornakTest::Start(const StartOptions& options) {
    return StartVornak(process_, options);
}

void VornakTest::TearDown() {
    StopVornak(process_);
    // Nothing the test started may outlive it.
    EXPECT_TRUE(NoStartedProcessLeft());
}
