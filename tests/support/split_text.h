// Splitting a text at a separator, for the tests of every layer. Window-free.
#pragma once

#include <string>
#include <vector>

// The pieces of `text` between the separators, empty pieces included; none for an empty text.
inline std::vector<std::string> SplitText(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    if (text.empty()) return pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        pieces.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return pieces;
        start = at + 1;
    }
}
