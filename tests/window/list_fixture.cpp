/*
 * Checks the window after a load, waiting for the record count before it reads anything else.
 */
#include "tests/window/list_fixture.h"

#include "text/text_field.h"

void VornakListTest::ExpectLoaded(const std::vector<ConfigRecord>& records, const Names& names) const {
    ASSERT_TRUE(WaitForConfigCount(Main(), static_cast<int>(records.size())));
    EXPECT_TRUE(OnlyMainWindowLeft(Pid(), Main()));
    EXPECT_EQ(Items(), names);
    // First in file order, not in the sorted list; `records` must not be empty.
    EXPECT_EQ(SelectedName(), std::string(ReadTextField(records[0].name).text));
    EXPECT_EQ(DescribeRows(ReadRowsView(Main())), DescribeRows(RowsOf(records[0])))
        << "the first record of the file is shown, every Results empty";
}
