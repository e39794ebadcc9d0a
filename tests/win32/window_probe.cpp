// Reads back, from outside, what halvory.exe's windows show, for the smoke test under Wine:
//   window_probe layout         the form's client size and its list's and strip's rectangles
//                               in its client area: "client W H list L T R B strip L T R B"
//   window_probe icon TITLE     whether the message box of that title shows an icon:
//                               "icon" or "none"
//   window_probe summary S      waits up to S seconds for the strip to show a Find Files
//                               summary: the milliseconds waited and the summary
//                               (bench/win32_program_timings)
// Exits 1 when the window is not there.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

RECT InClient(HWND form, HWND child) {
    RECT rect{};
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

int Layout() {
    const HWND form = FindWindowA("HalvoryForm1", nullptr);
    if (form == nullptr) return 1;
    const HWND list = FindWindowExA(form, nullptr, "ListBox", nullptr);
    const HWND strip = FindWindowExA(form, nullptr, "HalvoryPicture1", nullptr);
    if (list == nullptr || strip == nullptr) return 1;
    RECT client;
    GetClientRect(form, &client);
    const RECT l = InClient(form, list), s = InClient(form, strip);
    std::printf("client %ld %ld list %ld %ld %ld %ld strip %ld %ld %ld %ld\n", client.right,
                client.bottom, l.left, l.top, l.right, l.bottom, s.left, s.top, s.right,
                s.bottom);
    return 0;
}

int Icon(const char* title) {
    const HWND box = FindWindowA("#32770", title);
    if (box == nullptr) return 1;
    bool shown = false;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char name[16];
        GetClassNameA(child, name, sizeof name);
        if (lstrcmpiA(name, "Static") == 0 &&
            (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
            IsWindowVisible(child) && SendMessageA(child, STM_GETICON, 0, 0) != 0) {
            shown = true;
        }
    }
    std::printf("%s\n", shown ? "icon" : "none");
    return 0;
}

int Summary(int seconds) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < static_cast<DWORD>(seconds) * 1000) {
        const HWND form = FindWindowA("HalvoryForm1", nullptr);
        const HWND strip = form ? FindWindowExA(form, nullptr, "HalvoryPicture1", nullptr) : nullptr;
        char text[512] = "";
        if (strip != nullptr) GetWindowTextA(strip, text, sizeof text);
        if (std::strncmp(text, "Find File(s): ", 14) == 0) {
            std::printf("%lu %s\n", static_cast<unsigned long>(GetTickCount() - start), text);
            return 0;
        }
        Sleep(20);
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "layout") == 0) return Layout();
    if (argc == 3 && std::strcmp(argv[1], "icon") == 0) return Icon(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "summary") == 0) return Summary(std::atoi(argv[2]));
    std::fprintf(stderr, "usage: window_probe layout | icon TITLE | summary SECONDS\n");
    return 2;
}
