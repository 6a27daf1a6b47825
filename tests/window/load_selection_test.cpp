// What a load selects when the file's first record has a name that fills its whole field, with no
// NUL after it: the item of that name, and its rows, as for any other first record.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/config_record.h"
#include "tests/support/config_records.h"
#include "tests/window/dcf_image.h"
#include "tests/window/harness.h"
#include "tests/window/list_fixture.h"
#include "tests/window/window_view.h"

namespace {

class LoadSelectionTest : public VornakListTest {};

TEST_F(LoadSelectionTest, FirstNameThatFillsItsFieldIsSelectedAndItsRowsShown) {
    const std::string fullName = "Middle name that fills all 36 bytes!";
    ASSERT_EQ(fullName.size(), static_cast<std::size_t>(kNameFieldSize));
    // Row 1's label follows the name with no NUL between them, so a read of the name that does
    // not stop at the field's end runs on into "cfg 4 row 1".
    ConfigRecord first = MakeRecord("", 4);
    std::memcpy(first.name, fullName.data(), sizeof first.name);
    // The name without its last character stands before it in the list and begins it, so a name
    // cut short by a byte would select this item instead.
    const std::vector<ConfigRecord> records = {first, MakeRecord(fullName.substr(0, kNameFieldSize - 1), 5),
                                               MakeRecord("alpha", 6)};
    const std::string folder = MakeTempFolder("load-selection-full-name");
    ASSERT_TRUE(WriteFileBytes(folder + "full.dcf", FileImage(records)));

    ShowRows(Main(), WithResults(RowsOf(MakeRecord("before", 8)), "stale"));
    ASSERT_TRUE(LoadListFrom(process_, folder + "full.dcf", 3));
    // The file's first record is selected, its rows are shown.
    ASSERT_NO_FATAL_FAILURE(ExpectLoaded(records, Names{"alpha", fullName.substr(0, kNameFieldSize - 1), fullName}));
}

}  // namespace
