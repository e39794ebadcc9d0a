#include "results/shell_quote.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifndef _WIN32
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/temp_tree.h"

extern char** environ;
#endif

namespace halvory::results {
namespace {

TEST(ShellWord, PlainWhereEveryShellTakesThePathAsItIs) {
    const struct {
        std::string bytes;
        std::string word;
    } cases[] = {
        {"/etc/ssh/sshd_config", "/etc/ssh/sshd_config"},
        {"/a/b-c_d.e+f,g:h@i%j", "/a/b-c_d.e+f,g:h@i%j"},
        {"/x/%20", "/x/%20"},
        {"/a=b/~c", "/a=b/~c"},
        {"/a/b:c=d", "/a/b:c=d"},
        // zsh expands a word that begins with "=" or "~".
        {"=ls", "'=ls'"},
        {"~root", "'~root'"},
        // After ":" in an assignment's value both shells expand "~", zsh "=cmd" too; bash
        // expands "~" after "=" in an argument that looks like an assignment.
        {"/tmp/a:~root", "'/tmp/a:~root'"},
        {"/tmp/a:~", "'/tmp/a:~'"},
        {"/tmp/a:=ls", "'/tmp/a:=ls'"},
        {"/a=~root", "'/a=~root'"},
        {"a=~root", "'a=~root'"},
        {"", "''"},
        {"/a b", "'/a b'"},
        {"/a\\b", "'/a\\b'"},
        {"/it's", "'/it'\\''s'"},
        {"/\"q\"", "'/\"q\"'"},
        {"/$(touch x)", "'/$(touch x)'"},
        {"/`id`", "'/`id`'"},
        {"/a;b", "'/a;b'"},
        {"/#", "'/#'"},
        {"/?", "'/?'"},
        {"/*", "'/*'"},
        {"/a!b", "'/a!b'"},
        {"/a^b", "'/a^b'"},
        {"/-rf", "/-rf"},
        {"/\\c", "'/\\c'"},
        // UTF-8 that is no control character goes in single quotes as it is.
        {"/\xC3\x84rger", "'/\xC3\x84rger'"},
        {"/\xF0\x9F\x98\x80", "'/\xF0\x9F\x98\x80'"},
        // Controls and bytes that are no UTF-8 are written as escapes, the rest as it is.
        {"/a\nb", "$'/a\\x0Ab'"},
        {"/a\tb", "$'/a\\x09b'"},
        {"/a\rb", "$'/a\\x0Db'"},
        {"/\x7F", "$'/\\x7F'"},
        {"/\xC2\x85", "$'/\\xC2\\x85'"},  // NEL, a C1 control
        {"/bad\xFF\xFE", "$'/bad\\xFF\\xFE'"},
        {"/\xFF" "a", "$'/\\xFFa'"},  // at most two hex digits are read
        {"/\xC0\xAF", "$'/\\xC0\\xAF'"},  // an overlong "/"
        {"/\xED\xA0\x80", "$'/\\xED\\xA0\\x80'"},  // a surrogate
        {"/\xE2\x82", "$'/\\xE2\\x82'"},  // cut short
        {"/it's\n\\", "$'/it\\'s\\x0A\\\\'"},
        {"/\xC3\x84\n", "$'/\xC3\x84\\x0A'"},
    };
    for (const auto& c : cases) EXPECT_EQ(ShellWord(c.bytes), c.word) << c.bytes;
}

#ifndef _WIN32

struct ShellRun {
    int status = -1;
    std::string out;
};

// Runs `shell -c script` and reads what it writes.
ShellRun RunShell(const std::string& shell, const std::string& script) {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    std::string program = shell, noRc = shell == "zsh" ? "-f" : "--norc", dashC = "-c",
                text = script;
    char* argv[] = {program.data(), noRc.data(), dashC.data(), text.data(), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_ends[1]);
    ShellRun run;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) run.out.append(buffer, n);
    ::close(pipe_ends[0]);
    int status = 0;
    if (spawned == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        run.status = WEXITSTATUS(status);
    }
    return run;
}

bool Installed(const std::string& shell) {
    return RunShell(shell, "exit 0").status == 0;
}

// Each name made in a folder, its quoted path handed to bash and zsh as an argument and as an
// assignment's value: each shell reaches that file, reads the path back byte for byte, and runs
// nothing the name holds.
TEST(ShellWord, BashAndZshReachEveryHostileNameAsItIs) {
    const std::vector<std::string> names = {
        "%", "%20", "#", "?", "new\nline", "tab\there", "-leading", "$(touch x)", "`touch x`",
        "it's", "\"quoted\"", "a;b", "echo \\c cut", "bad\xFF\xFE", "back\\slash", "x.desktop",
        std::string(255, 'n'), "*", "~", "sp ace", "\xC3\x84rger", "a:~root", "a:~", "a:=ls",
        "a:~+", "b=~root", "c:=",
    };
    testing::TempTree tree;
    const std::string root = tree.Root().string();
    for (const std::string shell : {"bash", "zsh"}) {
        if (!Installed(shell)) {
            ADD_FAILURE() << shell << " is not installed (tools/install-deps)";
            continue;
        }
        for (const std::string& name : names) {
            const std::string path = root + "/" + name;
            std::ofstream(path).put('x');
            ASSERT_TRUE(std::filesystem::exists(path)) << name;
            const std::string word = ShellWord(path);
            EXPECT_EQ(word.find('\n'), std::string::npos) << word;
            const ShellRun run = RunShell(
                shell, "cd " + ShellWord(root) + " || exit 3\ntest -e " + word + " || exit 1\n" +
                           "X=" + word + "\ntest -e \"$X\" || exit 4\n" + "printf %s " + word +
                           "\nprintf '\\n%s' \"$X\"\ntest -e x && exit 2\nexit 0");
            EXPECT_EQ(run.status, 0) << shell << ": " << word;
            EXPECT_EQ(run.out, path + "\n" + path) << shell << ": " << word;
        }
    }
}

#endif

}  // namespace
}  // namespace halvory::results
