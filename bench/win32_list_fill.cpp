// The cost of the Windows result list itself, in the real window: rows added with repainting
// off and then shown (the list's own work), and rows added as a Find Files run adds them (a
// folder's matches with repainting off, the list scrolled to its end and repainted, the
// window's messages handled before each row); then the list emptied as the next run empties
// it. Rows are of two shapes: short ones that fit the list, and deep ones far wider than it.
// Prints the median of the rounds, in milliseconds.
// Usage: win32-list-fill [ROWS [RUN_ROWS [ROUNDS]]] (100000, 10000, 3); under Wine on a display.
// Our headers come before windows.h, whose macros would otherwise rewrite the names they declare.
#include "platform/win32/win32_toolkit.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration elapsed) {
    return std::chrono::duration<double, std::milli>(elapsed).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

constexpr int kRowsAFolder = 10;

class FillForm final : public halvory::FormEvents {
public:
    FillForm(halvory::win32::Win32Toolkit& toolkit, int rows, int runRows, int rounds)
        : toolkit_(toolkit), rows_(rows), runRows_(runRows), rounds_(rounds) {}

    void Form_Load() override {
        // The rounds run as a menu command does, once the window is up and its loop runs.
        PostMessageA(GetParent(reinterpret_cast<HWND>(toolkit_.ListWindow())), WM_COMMAND, 1,
                     0);
    }
    void Form_Resize() override {
        const int height = toolkit_.ClientHeight() - toolkit_.StripPixelHeight();
        toolkit_.MoveWindow(toolkit_.ListWindow(), 0, 0, toolkit_.ClientWidth(), height, 1);
    }
    void Form_KeyDown(int, int) override {}
    void Form_Unload(int&) override { toolkit_.EndProgram(); }
    void mnuFolderInfo_Click() override {}
    void Form_HandlerFailed(std::string_view reason) override {
        std::fprintf(stderr, "failed: %.*s\n", static_cast<int>(reason.size()), reason.data());
        toolkit_.EndProgram();
    }

    void mnuFindFiles_Click() override {
        for (const bool asARun : {false, true}) {
            const int rows = asARun ? runRows_ : rows_;
            for (const bool deep : {false, true}) {
                std::vector<double> adds, clears;
                for (int round = 0; round < rounds_; ++round) {
                    adds.push_back(Add(rows, deep, asARun));
                    clears.push_back(Clear());
                }
                std::printf("%s, %s rows: %d added in %.0f ms, cleared in %.0f ms (median of %d)\n",
                            asARun ? "as a run" : "bare", deep ? "deep" : "short", rows,
                            Median(adds), Median(clears), rounds_);
            }
        }
        std::fflush(stdout);
        toolkit_.EndProgram();
    }

private:
    static std::string Folder(int folder, bool deep) {
        std::string path = "C:\\Users\\someone\\Documents\\";
        if (deep) {
            for (int level = 0; level < 8; ++level) path += "a rather long folder name\\";
        }
        return path + "folder " + std::to_string(folder) + "\\";
    }

    double Add(int rows, bool deep, bool asARun) {
        const auto list = toolkit_.ListWindow();
        const Clock::time_point start = Clock::now();
        std::string line;
        if (!asARun) toolkit_.SendMessageA(list, WM_SETREDRAW, 0, 0);
        for (int row = 0; row < rows;) {
            const std::string folder = Folder(row / kRowsAFolder, deep);
            if (asARun) toolkit_.SendMessageA(list, WM_SETREDRAW, 0, 0);
            for (int i = 0; i < kRowsAFolder && row < rows; ++i, ++row) {
                if (asARun) toolkit_.DoEvents();
                line = folder + "file " + std::to_string(row) + ".txt";
                toolkit_.SendMessageA(list, LB_ADDSTRING, 0,
                                      reinterpret_cast<LPARAM>(line.c_str()));
            }
            if (asARun) {
                toolkit_.SendMessageA(list, WM_VSCROLL, SB_BOTTOM, 0);
                toolkit_.SendMessageA(list, WM_SETREDRAW, 1, 0);
            }
        }
        if (!asARun) {
            toolkit_.SendMessageA(list, WM_VSCROLL, SB_BOTTOM, 0);
            toolkit_.SendMessageA(list, WM_SETREDRAW, 1, 0);
        }
        toolkit_.DoEvents();
        UpdateWindow(reinterpret_cast<HWND>(list));
        return Milliseconds(Clock::now() - start);
    }

    double Clear() {
        const Clock::time_point start = Clock::now();
        toolkit_.ListClear();
        toolkit_.DoEvents();
        return Milliseconds(Clock::now() - start);
    }

    halvory::win32::Win32Toolkit& toolkit_;
    int rows_, runRows_, rounds_;
};

}  // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int runRows = argc > 2 ? std::atoi(argv[2]) : 10000;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
    if (rows <= 0 || runRows <= 0 || rounds <= 0) {
        std::fprintf(stderr, "usage: win32-list-fill [ROWS [RUN_ROWS [ROUNDS]]]\n");
        return 2;
    }
    halvory::win32::Win32Toolkit toolkit;
    FillForm form(toolkit, rows, runRows, rounds);
    return toolkit.Run(form);
}
