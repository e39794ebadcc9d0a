// The dialog is built in memory rather than taken from a resource, so that the toolkit works
// in any program that links it. Its text is set after creation with the narrow functions, so
// the prompt, the title and the answer are UTF-8 like every other name in the program.
#include "platform/win32/input_dialog.h"

#include <windows.h>

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

namespace halvory::win32 {
namespace {

constexpr WORD kPromptId = 100;
constexpr WORD kAnswerId = 101;
constexpr WORD kButtonClass = 0x0080, kEditClass = 0x0081, kStaticClass = 0x0082;

// A DLGTEMPLATE and its items, laid out word by word as DialogBoxIndirectParam reads them.
class DialogTemplate {
public:
    DialogTemplate(DWORD style, short cx, short cy, int items, WORD pointSize,
                   const wchar_t* face) {
        Long(style);
        Long(0);  // extended style
        words_.push_back(static_cast<WORD>(items));
        Rect(0, 0, cx, cy);
        words_.push_back(0);  // no menu
        words_.push_back(0);  // the standard dialog class
        Text(L"");            // the title is set after creation
        words_.push_back(pointSize);  // DS_SETFONT: point size, then the face
        Text(face);
    }

    void Item(WORD atom, WORD id, DWORD style, short x, short y, short cx, short cy,
              const wchar_t* text) {
        while (words_.size() % 2 != 0) words_.push_back(0);  // items start on a DWORD
        Long(style | WS_CHILD | WS_VISIBLE);
        Long(0);
        Rect(x, y, cx, cy);
        words_.push_back(id);
        words_.push_back(0xFFFF);
        words_.push_back(atom);
        Text(text);
        words_.push_back(0);  // no creation data
    }

    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

private:
    void Long(DWORD value) {
        words_.push_back(LOWORD(value));
        words_.push_back(HIWORD(value));
    }
    void Rect(short x, short y, short cx, short cy) {
        for (short value : {x, y, cx, cy}) words_.push_back(static_cast<WORD>(value));
    }
    void Text(const wchar_t* text) {
        do words_.push_back(static_cast<WORD>(*text)); while (*text++);
    }

    std::vector<WORD> words_;  // WORD-aligned, as the template must be at its start
};

struct Exchange {
    std::string_view prompt, title, defaultAnswer;
    std::string answer;
    // What the dialog procedure could not do; raised again once the dialog has closed, as no
    // exception may cross user32's frames around the procedure.
    std::exception_ptr failure;
};

// The texts as the narrow functions take them, ended by a NUL.
std::string NulEnded(std::string_view text) { return std::string(text); }

INT_PTR HandleDialogMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            auto* exchange = reinterpret_cast<Exchange*>(lParam);
            SetWindowLongPtrA(dialog, DWLP_USER, lParam);
            SetWindowTextA(dialog, NulEnded(exchange->title).c_str());
            SetDlgItemTextA(dialog, kPromptId, NulEnded(exchange->prompt).c_str());
            SetDlgItemTextA(dialog, kAnswerId, NulEnded(exchange->defaultAnswer).c_str());
            const HWND answer = GetDlgItem(dialog, kAnswerId);
            // No limit short of what a path can be: the edit field's own (32,767 units)
            // would cut a longer answer pasted into it, and the run would search for the cut
            // one. At 0 the limit is the most a single line holds.
            SendMessageA(answer, EM_SETLIMITTEXT, 0, 0);
            SendMessageA(answer, EM_SETSEL, 0, -1);
            SetFocus(answer);
            return FALSE;  // the focus is set
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                auto* exchange = reinterpret_cast<Exchange*>(GetWindowLongPtrA(dialog, DWLP_USER));
                const HWND answer = GetDlgItem(dialog, kAnswerId);
                std::string text(static_cast<size_t>(GetWindowTextLengthA(answer)) + 1, '\0');
                text.resize(static_cast<size_t>(
                    GetWindowTextA(answer, text.data(), static_cast<int>(text.size()))));
                exchange->answer = std::move(text);  // Form1 reads it up to a NUL
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

INT_PTR CALLBACK InputDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        return HandleDialogMessage(dialog, message, wParam, lParam);
    } catch (...) {
        auto* exchange = reinterpret_cast<Exchange*>(
            message == WM_INITDIALOG ? lParam : GetWindowLongPtrA(dialog, DWLP_USER));
        if (exchange != nullptr) exchange->failure = std::current_exception();
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
}

}  // namespace

std::string RunInputDialog(std::intptr_t owner, std::string_view prompt, std::string_view title,
                           std::string_view defaultAnswer) {
    // In dialog units, which follow the dialog's font: in the message font, as the rest of
    // the window, the whole prompt grows with it. The prompt on the left with the buttons
    // beside it, the answer below.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    WORD pointSize = 8;
    std::wstring face = L"MS Shell Dlg";
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0) &&
        metrics.lfMessageFont.lfFaceName[0] != L'\0') {
        const HDC screen = GetDC(nullptr);
        const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
        const LONG height = metrics.lfMessageFont.lfHeight;
        // A height below zero is the characters' own, in pixels; the point size is of those.
        if (height != 0) {
            pointSize = static_cast<WORD>(std::max(1, MulDiv(height < 0 ? -height : height, 72, dpi)));
        }
        face = metrics.lfMessageFont.lfFaceName;
    }
    DialogTemplate dialog(DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION |
                              WS_SYSMENU,
                          266, 104, 4, pointSize, face.c_str());
    dialog.Item(kStaticClass, kPromptId, SS_LEFT | SS_NOPREFIX, 7, 7, 194, 70, L"");
    dialog.Item(kEditClass, kAnswerId, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 83, 252, 13,
                L"");
    dialog.Item(kButtonClass, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 209, 7, 50, 14, L"OK");
    dialog.Item(kButtonClass, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 209, 25, 50, 14, L"Cancel");

    Exchange exchange{prompt, title, defaultAnswer, {}, {}};
    const INT_PTR result =
        DialogBoxIndirectParamA(GetModuleHandleA(nullptr), dialog.Get(),
                                reinterpret_cast<HWND>(owner), InputDialogProc,
                                reinterpret_cast<LPARAM>(&exchange));
    if (exchange.failure) std::rethrow_exception(exchange.failure);
    return result == IDOK ? exchange.answer : std::string();
}

}  // namespace halvory::win32
