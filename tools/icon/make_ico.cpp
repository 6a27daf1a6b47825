// make_ico PICTURE.txt OUTPUT.ico: turns the icon's text picture into a Windows .ico file.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/icon/ico_image.h"

// Reads the whole picture, parses it and builds the icon before opening the output, so a faulty
// picture leaves an existing icon untouched. Binary mode keeps the bytes unchanged. The output is
// closed before its state is tested, so a failed last flush is reported too. Wrong usage returns
// 2, other failures 1.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_ico PICTURE.txt OUTPUT.ico\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "make_ico: cannot read %s\n", argv[1]);
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();

    std::vector<IconPicture> pictures;
    std::string error;
    if (!ParseIconText(text.str(), pictures, error)) {
        std::fprintf(stderr, "make_ico: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const std::vector<std::uint8_t> ico = BuildIcoFile(pictures);

    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(ico.data()), static_cast<std::streamsize>(ico.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "make_ico: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
