// Lists of configurations that several window test files load, save and compare.
#pragma once

#include <vector>

#include "config/config_record.h"
#include "tests/support/config_records.h"
#include "tests/window/window_view.h"

// Records whose file order differs from the list box's: the first record is not the first name.
inline std::vector<ConfigRecord> PartyRecords() {
    return {MakeRecord("Zeta", 1), MakeRecord("alpha", 2), MakeRecord("Mid", 3)};
}
// PartyRecords' names as the sorted list shows them.
inline Names PartyNames() { return {"alpha", "Mid", "Zeta"}; }
// A second list with no name of the first, to load over it.
inline std::vector<ConfigRecord> OtherRecords() { return {MakeRecord("Other one", 7), MakeRecord("Other two", 8)}; }
