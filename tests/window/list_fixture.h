// The fixture of the tests that work with the "Configuration:" list: its box, its items and
// selection, adding and picking a configuration, and what a load leaves in the window.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "config/config_record.h"
#include "tests/window/harness.h"
#include "tests/window/window_view.h"

class VornakListTest : public VornakTest {
protected:
    Names Items() const { return ConfigNames(Main()); }
    std::string SelectedName() const { return SelectedConfigName(Main()); }
    WindowView View() const { return ReadWindowView(Main()); }

    void AddConfiguration(const std::string& name) const { ASSERT_TRUE(::AddConfiguration(process_, name)); }
    void Pick(const std::string& name) const { ASSERT_TRUE(PickConfiguration(process_, name)); }

    // What a load of `records` leaves, however it came (File > Load, the command line, a drop):
    // the file's records are the list (`names`, sorted), its first record is selected and
    // shown, every Results empty, and nothing else is open.
    void ExpectLoaded(const std::vector<ConfigRecord>& records, const Names& names) const;
};
