// The real shell's open of a result, through a file type whose application records the path
// it was given: a name that reads like an environment variable, or holds a character cmd
// would take as its own, is opened as itself; and the command line made for such a name.
// Our headers come before windows.h, whose macros would otherwise rewrite the names they declare.
#include "platform/win32/open_command.h"
#include "platform/win32/shell_actions.h"
#include "platform/win32/shell_path.h"
#include "tests/support/temp_tree.h"
#include "tests/win32/wide_files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

namespace halvory::testing {
namespace {

constexpr wchar_t kType[] = L".halvoryrecord";
constexpr wchar_t kProgId[] = L"Halvory.OpenRecord";

std::wstring Folder(const std::wstring& path) { return path.substr(0, path.rfind(L'\\')); }

void SetDefault(const std::wstring& key, const std::wstring& value) {
    HKEY opened = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                              nullptr, &opened, nullptr),
              ERROR_SUCCESS)
        << "HKCR\\" << std::string(key.begin(), key.end());
    RegSetValueExW(opened, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(opened);
}

// The file type kType opens with open_recorder, which writes to the record file. A single test
// registers it: CTest runs a program's tests side by side, and a second one's removal of the
// type would pull it from under the first.
class OpenByItem : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        const std::wstring recorder = Folder(self) + L"\\halvory_open_recorder.exe";
        record_ = tree_.Root().wstring() + L"\\record.bin";
        SetDefault(kType, kProgId);
        SetDefault(std::wstring(kProgId) + L"\\shell\\open\\command",
                   L"\"" + recorder + L"\" \"" + record_ + L"\" \"%1\"");
    }
    void TearDown() override {
        RegDeleteTreeW(HKEY_CLASSES_ROOT, kType);
        RegDeleteTreeW(HKEY_CLASSES_ROOT, kProgId);
    }

    // The path the application was started with, once it has written it.
    std::wstring Recorded() {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < limit) {
            std::ifstream in(std::filesystem::path(record_), std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(in), {}};
            if (!bytes.empty()) {
                in.close();
                DeleteFileW(record_.c_str());
                return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()),
                                    bytes.size() / sizeof(wchar_t));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return L"(nothing recorded)";
    }

    // The shell's open of the path. Wine, on a loaded machine, now and then fails to start a
    // process it starts at once when asked again; what is tested is the path the application
    // gets, so a failed start is asked for once more and its error shown.
    std::intptr_t OpenStartingOnce(const std::wstring& path) {
        const std::intptr_t reply = shell_.OpenItem(0, path);
        if (reply > 32) return reply;
        const DWORD error = GetLastError();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const std::intptr_t again = shell_.OpenItem(0, path);
        if (again <= 32) {
            ADD_FAILURE() << "the open answered " << reply << " (error " << error
                          << "), and again " << again << " (error " << GetLastError() << ")";
        } else {
            std::printf("the first open answered %d (error %lu); the second started it\n",
                        static_cast<int>(reply), static_cast<unsigned long>(error));
        }
        return again;
    }

    TempTree tree_;
    std::wstring record_;
    win32::WindowsShell shell_;
};

// Whether the two paths, at any length, name the same entry.
bool SameEntry(const std::wstring& a, const std::wstring& b) {
    const auto identity = [](const std::wstring& path) {
        const HANDLE entry = CreateFileW(win32::ExtendedPath(path).c_str(), 0,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                         nullptr);
        BY_HANDLE_FILE_INFORMATION info{};
        if (entry == INVALID_HANDLE_VALUE) return std::wstring(L"(none)");
        GetFileInformationByHandle(entry, &info);
        CloseHandle(entry);
        return std::to_wstring(info.dwVolumeSerialNumber) + L":" +
               std::to_wstring(info.nFileIndexHigh) + L":" + std::to_wstring(info.nFileIndexLow);
    };
    const std::wstring first = identity(a);
    return first != L"(none)" && first == identity(b);
}

// A file whose path is exactly length units long, deep in folders of up to 200 units.
std::wstring LongPathFile(const std::wstring& root, size_t length, const wchar_t* extension) {
    std::wstring path = root;
    const size_t name = wcslen(extension) + 1;  // at least one unit before it
    wchar_t letter = L'a';
    while (length - path.size() > 200 + 1 + name) {
        path += L"\\" + std::wstring(std::min<size_t>(200, length - path.size() - 2 - name - 1),
                                     letter++);
        if (!MakeWideFolder(win32::ExtendedPath(path))) return {};
    }
    path += L"\\" + std::wstring(length - path.size() - 1 - wcslen(extension), L'f') + extension;
    return MakeWideFile(win32::ExtendedPath(path)) ? path : std::wstring();
}

// Given as a string, the shell would expand %USERNAME% and %OS%, fill in %1, and cmd would
// take & and ^: the application would get another path, or none. And a path past MAX_PATH.
TEST_F(OpenByItem, TheApplicationGetsTheListedFileWhateverItsNameOrLength) {
    for (const std::string name : {"%USERNAME%", "a%OS%b", "x&y", "a^b", "%1", "100%"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path file = tree_.File(name + ".halvoryrecord");
        const std::wstring path = std::filesystem::absolute(file).make_preferred().wstring();
        EXPECT_GT(OpenStartingOnce(path), 32);
        EXPECT_EQ(Recorded(), path);
    }

    // Rows past MAX_PATH: Open starts the type's application on the very file, and the path
    // Open Containing Folder gives Explorer names that file too, in fewer than MAX_PATH units.
    // (In this test, as a single test registers the type.)
    const std::wstring root = tree_.Root().wstring();
    for (const size_t length : {300u, 600u, 4000u}) {
        SCOPED_TRACE(length);
        const std::wstring folder = root + L"\\" + std::to_wstring(length);
        ASSERT_TRUE(MakeWideFolder(folder));
        const std::wstring path = LongPathFile(folder, length, kType);
        ASSERT_EQ(path.size(), length);
        EXPECT_GT(OpenStartingOnce(path), 32);
        EXPECT_TRUE(SameEntry(Recorded(), path));

        // What Explorer is given to show it selected in its folder.
        const std::wstring named = win32::ShellPath(path);
        ASSERT_FALSE(named.empty()) << "no short form";
        EXPECT_LT(named.size(), size_t{MAX_PATH});
        EXPECT_TRUE(SameEntry(named, path));
    }
}

TEST(ShellPath, KeepsAShortPathAndExtendsOnlyALongOne) {
    const std::wstring shortPath = L"C:\\a\\b.txt";
    EXPECT_EQ(win32::ShellPath(shortPath), shortPath);
    EXPECT_EQ(win32::ExtendedPath(shortPath), shortPath);
    const std::wstring longPath = L"C:\\" + std::wstring(300, L'n');
    EXPECT_EQ(win32::ExtendedPath(longPath), L"\\\\?\\" + longPath);
    EXPECT_EQ(win32::ExtendedPath(L"\\\\?\\" + longPath), L"\\\\?\\" + longPath);
    const std::wstring share = L"\\\\server\\share\\" + std::wstring(300, L'n');
    EXPECT_EQ(win32::ExtendedPath(share), L"\\\\?\\UNC\\server\\share\\" + std::wstring(300, L'n'));
    EXPECT_EQ(win32::ShellPath(L"C:\\no such folder\\" + std::wstring(300, L'n')), L"");
}

// Through the type's command line the shell's own answer for a type with no application
// still holds, rather than the open of whatever the expanded path names.
TEST(OpenByType, ANameLikeAVariableOfATypeWithNoApplicationSaysSo) {
    TempTree tree;
    const std::filesystem::path file = tree.File("%OS%.halvorynotype");
    tree.File("Windows_NT.halvorynotype");
    win32::WindowsShell shell;
    EXPECT_EQ(shell.OpenItem(0, std::filesystem::absolute(file).make_preferred().wstring()),
              SE_ERR_NOASSOC);
}

TEST(OpenCommandLine, FillsInThePathAsItIs) {
    const std::wstring path = L"C:\\a b\\%1%*%OS%.txt";
    struct Case {
        const wchar_t* command;
        std::optional<std::wstring> line;
    };
    const Case cases[] = {
        {L"\"app.exe\" \"%1\"", L"\"app.exe\" \"" + path + L"\""},
        {L"app.exe %1", L"app.exe \"" + path + L"\""},  // bare, and it holds a space
        {L"app.exe /open %L %*", L"app.exe /open \"" + path + L"\" "},
        {L"app.exe \"%V\" %2 %9", L"app.exe \"" + path + L"\"  "},
        {L"app.exe 100%% \"%1\"", L"app.exe 100% \"" + path + L"\""},
        {L"app.exe /idlist,%I,%L", std::nullopt},  // an item id only the shell can give
        {L"app.exe %", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(win32::OpenCommandLine(c.command, path), c.line)
            << std::string(c.command, c.command + wcslen(c.command));
    }
    EXPECT_EQ(win32::OpenCommandLine(L"app.exe %1", L"C:\\plain.txt"), L"app.exe C:\\plain.txt");
}

}  // namespace
}  // namespace halvory::testing
