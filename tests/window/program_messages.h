// The texts of the program's message boxes, as the tests expect to read them.
#pragma once

#include <string>

constexpr char kSavedText[] = "Configuration saved.";
constexpr char kEmptyListText[] = "You cannot save an empty configuration list.";
constexpr char kCannotWriteText[] = "Could not open file for writing";
constexpr char kWriteFailedText[] = "Could not write the file. The configuration list was not saved.";
constexpr char kInUseText[] = "Another program is using the file. The configuration list was not saved.";
constexpr char kNotConfigText[] = "File is not a Vornak configuration file.";
constexpr char kDamagedText[] = "The file is damaged: it holds fewer records than its header says.";
constexpr char kNameTakenText[] = "That name already exists.";
constexpr char kDeleteQuestion[] = "Are you sure you want to delete this configuration?";

// Load's notice for a file it cannot open: the path as the program shows it, and the runtime's
// text for the error ("No such file or directory").
inline std::string CannotOpenText(const std::string& path, const char* reason) {
    return "Could not open file '" + path + "' for reading (" + reason + ")";
}
