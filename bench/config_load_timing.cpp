// The phases of loading a configuration file into the sorted "Configuration:" list box, timed in
// this program with the functions vornak.exe runs: read (the whole file in one read), decode
// (the codec), sort (the list box's order by sort keys, names it compares equal placed as its
// own insertion places them), fill (appending the items) and select; then RefillConfigCombo
// whole, the same refill in the program's own main window (made by the program's own window
// procedure, so with every control named and subclassed as vornak.exe has them), and for
// comparison the list box placing each item itself, which is what the fill falls back to. Once with names as players give them, many of which compare equal, and once with
// names that are all distinct. Each figure is the best of a few rounds, in milliseconds.
// Ends with 1 when the main window's refill takes more than twice the bare list box's: whatever
// the window adds to each message the list box gets shows there, on a busy machine too.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/live_window.h"
#include "config/config_codec.h"
#include "config/config_combo_fill.h"
#include "config/config_window.h"
#include "text/text_field.h"
#include "res/resource.h"
#include "ui/main_window_state.h"
#include "ui/platform.h"

namespace {

// Five: on a machine busy with other work, three rounds left the best live refill 1.5 times the bare
// one, where a quiet machine gives 1.0.
constexpr int kRounds = 5;
constexpr std::int32_t kCheckedRecords = 100000;
constexpr double kLiveRefillLimit = 2.0;  // times the bare list box's refill

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Names as players give them, in no order: words in either case, some with accents, numbers,
// and names that differ only in case or accents. With `distinct`, each name ends in its own
// number, so no two compare equal.
std::vector<ConfigRecord> MakeRecords(std::int32_t count, bool distinct) {
    static const char* const words[] = {"Goblin", "orc", "Dragon", "\xE9lan", "\xC9lan", "Zombie", "\xF1" "and\xFA",
                                        "hero",   "Lich", "troll",  "Wyvern", "co-op",  "O'Brien", "stra\xDF" "e",
                                        "Kobold", "imp",  "GIANT",  "Ogre",   "wight",  "Banshee"};
    constexpr unsigned kWords = sizeof words / sizeof words[0];
    std::vector<ConfigRecord> records(static_cast<std::size_t>(count));
    std::uint32_t state = 20261223u;
    for (std::int32_t i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        ConfigRecord& record = records[static_cast<std::size_t>(i)];
        std::memset(&record, 0, sizeof record);
        if (distinct) {
            std::snprintf(record.name, sizeof record.name, "%s %s %ld", words[(state >> 8) % kWords],
                          words[(state >> 16) % kWords], static_cast<long>(i));
        } else {
            std::snprintf(record.name, sizeof record.name, "%s %s %u", words[(state >> 8) % kWords],
                          words[(state >> 16) % kWords], (state >> 4) % 5000u);
        }
        for (int r = 0; r < kRowCount; ++r) {
            record.rows[r].count = 1 + r;
            record.rows[r].sides = 6;
            record.rows[r].modifier = i;
        }
    }
    return records;
}

bool WriteFileImage(const char* path, const std::vector<ConfigRecord>& records) {
    const auto count = static_cast<std::int32_t>(records.size());
    std::vector<unsigned char> image(static_cast<std::size_t>(ConfigFileSize(count)));
    if (!EncodeConfigFile(records.data(), count, image.data(), image.size())) return false;
    const int fd = _open(path, _O_WRONLY | _O_BINARY | _O_CREAT | _O_TRUNC, _S_IREAD | _S_IWRITE);
    if (fd < 0) return false;
    const bool written = _write(fd, image.data(), static_cast<unsigned>(image.size())) == static_cast<int>(image.size());
    return _close(fd) == 0 && written;
}

// The whole file in one read, as the loader reads it.
std::vector<unsigned char> ReadWholeFile(const char* path) {
    std::vector<unsigned char> bytes;
    const int fd = _open(path, _O_RDONLY | _O_BINARY);
    if (fd < 0) return bytes;
    const long long size = _filelengthi64(fd);
    if (size > 0) {
        bytes.resize(static_cast<std::size_t>(size));
        if (_read(fd, bytes.data(), static_cast<unsigned>(size)) != static_cast<int>(size)) bytes.clear();
    }
    _close(fd);
    return bytes;
}

struct Figures {
    double read = 1e30, decode = 1e30, sort = 1e30, fill = 1e30, select = 1e30, refill = 1e30, liveRefill = 1e30, oneByOne = 1e30;
    std::int32_t equalNeighbours = 0;  // places whose name the list box compares equal to the one before
};

// Counts the neighbours in the list box's order whose names it compares equal.
std::int32_t EqualNeighbours(HWND combo, const ConfigRecord* records, const std::int32_t* order, std::int32_t count) {
    const auto locale = static_cast<LCID>(SendMessageA(combo, CB_GETLOCALE, 0, 0));
    std::int32_t equal = 0;
    for (std::int32_t p = 1; p < count; ++p) {
        WCHAR a[kNameFieldSize + 1];
        WCHAR b[kNameFieldSize + 1];
        MultiByteToWideChar(CP_ACP, 0, ReadTextField(records[order[p - 1]].name).text, -1, a, kNameFieldSize + 1);
        MultiByteToWideChar(CP_ACP, 0, ReadTextField(records[order[p]].name).text, -1, b, kNameFieldSize + 1);
        if (CompareStringW(locale, NORM_IGNORECASE, a, -1, b, -1) == CSTR_EQUAL) ++equal;
    }
    return equal;
}

void KeepBest(double& best, double seconds) { best = seconds < best ? seconds : best; }

// A load of the file into an empty list, phase by phase; false when a step failed.
bool TimeRound(const char* path, HWND window, HWND combo, HWND mainWindow, Figures& figures) {
    double start = Now();
    const std::vector<unsigned char> bytes = ReadWholeFile(path);
    KeepBest(figures.read, Now() - start);

    MainWindowState state{};
    start = Now();
    if (DecodeConfigFile(bytes.data(), bytes.size(), &state.configs, &state.configCount) != ConfigFileStatus::Ok) return false;
    KeepBest(figures.decode, Now() - start);

    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    SendMessageA(combo, WM_SETREDRAW, FALSE, 0);
    std::vector<std::int32_t> order(static_cast<std::size_t>(state.configCount));
    start = Now();
    const bool sorted = OrderConfigItems(combo, state.configs, state.configCount, order.data());
    KeepBest(figures.sort, Now() - start);
    if (!sorted) {
        std::free(state.configs);
        return false;
    }
    figures.equalNeighbours = EqualNeighbours(combo, state.configs, order.data(), state.configCount);
    start = Now();
    const std::int32_t first = AppendConfigItems(combo, state.configs, order.data(), state.configCount, 0);
    KeepBest(figures.fill, Now() - start);
    start = Now();
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(first), 0);
    SendMessageA(combo, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(combo, nullptr, FALSE);
    KeepBest(figures.select, Now() - start);

    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    start = Now();
    RefillConfigCombo(window, &state, ReadTextField(state.configs[0].name).text);
    KeepBest(figures.refill, Now() - start);
    bool firstSelected = SendMessageA(combo, CB_GETCURSEL, 0, 0) == first;

    // The main window's list, over the same records for the time of the refill.
    MainWindowState* live = GetMainWindowState(mainWindow);
    HWND liveCombo = GetDlgItem(mainWindow, IDC_CONFIG_COMBO);
    live->configs = state.configs;
    live->configCount = state.configCount;
    SendMessageA(liveCombo, CB_RESETCONTENT, 0, 0);
    start = Now();
    RefillConfigCombo(mainWindow, live, ReadTextField(state.configs[0].name).text);
    KeepBest(figures.liveRefill, Now() - start);
    firstSelected = firstSelected && SendMessageA(liveCombo, CB_GETCURSEL, 0, 0) == first;
    SendMessageA(liveCombo, CB_RESETCONTENT, 0, 0);
    live->configs = nullptr;
    live->configCount = 0;

    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    SendMessageA(combo, WM_SETREDRAW, FALSE, 0);
    start = Now();
    AddConfigItemsOneByOne(combo, state.configs, state.configCount, 0);
    KeepBest(figures.oneByOne, Now() - start);
    SendMessageA(combo, WM_SETREDRAW, TRUE, 0);

    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    std::free(state.configs);
    return firstSelected;
}

}  // namespace

int main() {
    HWND mainWindow = MakeLiveMainWindow();
    if (!mainWindow) {
        std::fprintf(stderr, "could not make the main window\n");
        return 1;
    }
    // A hidden dialog holding the main window's list box as its template makes it.
    HWND window = CreateWindowExA(0, "#32770", "load timing", WS_POPUP, 0, 0, 400, 200, nullptr, nullptr, nullptr, nullptr);
    HWND combo = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT,
                                 10, 10, 200, 130, window, reinterpret_cast<HMENU>(IDC_CONFIG_COMBO), nullptr, nullptr);
    if (!window || !combo) {
        std::fprintf(stderr, "could not create the list box\n");
        return 1;
    }
    char folder[MAX_PATH];
    char path[MAX_PATH];
    if (!GetTempPathA(sizeof folder, folder) || !GetTempFileNameA(folder, "vlt", 0, path)) {
        std::fprintf(stderr, "no temporary file\n");
        return 1;
    }
    std::printf("ANSI code page %u, list box locale %04lx; best of %d rounds, ms\n", GetACP(),
                static_cast<unsigned long>(SendMessageA(combo, CB_GETLOCALE, 0, 0)), kRounds);
    int failures = 0;
    for (bool distinct : {false, true}) {
        std::printf("%s\n", distinct ? "names all distinct" : "names as players give them");
        std::printf("%8s %8s %8s %8s %8s %8s %8s %8s %10s %12s %12s\n", "records", "equal", "read", "decode", "sort",
                    "fill", "select", "sum", "refill", "main window", "one-by-one");
        for (std::int32_t count : {1, 10000, 100000}) {
            if (!WriteFileImage(path, MakeRecords(count, distinct))) {
                std::fprintf(stderr, "could not write %s\n", path);
                ++failures;
                continue;
            }
            Figures figures;
            bool ok = true;
            for (int round = 0; round < kRounds && ok; ++round) ok = TimeRound(path, window, combo, mainWindow, figures);
            if (!ok) {
                std::fprintf(stderr, "%ld records: a phase failed or the first record was not selected\n",
                             static_cast<long>(count));
                ++failures;
                continue;
            }
            const double sum = figures.read + figures.decode + figures.sort + figures.fill + figures.select;
            std::printf("%8ld %8ld %8.1f %8.1f %8.1f %8.1f %8.1f %8.1f %10.1f %12.1f %12.1f\n", static_cast<long>(count),
                        static_cast<long>(figures.equalNeighbours), figures.read * 1e3, figures.decode * 1e3,
                        figures.sort * 1e3, figures.fill * 1e3, figures.select * 1e3, sum * 1e3, figures.refill * 1e3,
                        figures.liveRefill * 1e3, figures.oneByOne * 1e3);
            if (count == kCheckedRecords) {
                const double ratio = figures.liveRefill / figures.refill;
                std::printf("load timing: refill of %ld records (%s) in the main window %.1f ms, bare list box %.1f ms: "
                            "%.2f x (at most %.1f x)\n",
                            static_cast<long>(count), distinct ? "names all distinct" : "names as players give them",
                            figures.liveRefill * 1e3, figures.refill * 1e3, ratio, kLiveRefillLimit);
                if (ratio > kLiveRefillLimit) {
                    std::fprintf(stderr, "the main window's refill takes more than %.1f times the bare list box's\n",
                                 kLiveRefillLimit);
                    ++failures;
                }
            }
        }
    }
    DeleteFileA(path);
    DestroyWindow(window);
    EndLiveMainWindow(mainWindow);
    return failures == 0 ? 0 : 1;
}
