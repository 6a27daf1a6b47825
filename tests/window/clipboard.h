// The clipboard as another CF_TEXT program sees it. The clipboard is shared with vornak.exe, so
// opening it waits (at most 2 s) while the program holds it; a clipboard that stays busy fails
// the test.
#pragma once

#include <string>

// The text on the clipboard; *present is false when there is no text.
std::string ReadClipboardText(bool* present = nullptr);
void SetClipboardText(const std::string& text);
