// ShellWord against the shells it is written for: each input's bytes (up to a NUL, which no
// path holds) are quoted, and the word is given to a bash and an interactive zsh that live for
// the whole run, as an argument and as the value of an assignment ("X=word"). Both positions
// must give back the bytes exactly, with history expansion on (as where a user pastes) and a
// glob that matches nothing an error, so that every expansion a word lets through shows.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "results/shell_quote.h"

extern char** environ;

namespace {

class Shell {
public:
    Shell(std::vector<std::string> argv, const std::string& setup) : name_(argv[0]) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) std::abort();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        std::vector<char*> args;
        for (std::string& arg : argv) args.push_back(arg.data());
        args.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
            std::fprintf(stderr, "cannot start %s\n", name_.c_str());
            std::abort();
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        to_ = in[1];
        from_ = out[0];
        Send(setup);
    }

    // What `printf 'A%s\0' word` and `X=word; printf 'V%s\0' "$X"` write, as two records.
    std::vector<std::string> Expand(const std::string& word) {
        Send("printf 'A%s\\0' " + word + "\nX=" + word + "\nprintf 'V%s\\0' \"$X\"\nprintf 'E\\0'\n");
        std::vector<std::string> records;
        for (;;) {
            const std::string record = Record();
            if (record == "E") return records;
            records.push_back(record);
        }
    }

    const std::string& Name() const { return name_; }

private:
    void Send(const std::string& text) {
        for (std::size_t sent = 0; sent < text.size();) {
            const ssize_t n = ::write(to_, text.data() + sent, text.size() - sent);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) Fail("the shell ended");
            sent += static_cast<std::size_t>(n);
        }
    }

    // One NUL-terminated record; a shell that waits for more (an unclosed quote) fails.
    std::string Record() {
        for (;;) {
            const std::size_t nul = pending_.find('\0');
            if (nul != std::string::npos) {
                std::string record = pending_.substr(0, nul);
                pending_.erase(0, nul + 1);
                return record;
            }
            // libFuzzer's timer interrupts a wait (EINTR) every second or so: waited out again.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            int ready = -1;
            while (ready < 0 || (ready == 0 && std::chrono::steady_clock::now() < deadline)) {
                pollfd readable{from_, POLLIN, 0};
                ready = ::poll(&readable, 1, 1000);
                if (ready < 0 && errno != EINTR) Fail("the shell's output cannot be read");
            }
            if (ready == 0) Fail("the shell did not answer");
            char buffer[65536];
            ssize_t n;
            do {
                n = ::read(from_, buffer, sizeof buffer);
            } while (n < 0 && errno == EINTR);
            if (n <= 0) Fail("the shell ended");
            pending_.append(buffer, static_cast<std::size_t>(n));
        }
    }

    [[noreturn]] void Fail(const char* what) {
        std::fprintf(stderr, "%s: %s\n", name_.c_str(), what);
        std::abort();
    }

    std::string name_;
    int to_ = -1;
    int from_ = -1;
    std::string pending_;
};

std::string EmptyFolder() {
    char folder[] = "/tmp/shell-word-fuzz-XXXXXX";
    if (!::mkdtemp(folder)) std::abort();
    return folder;
}

void Print(const char* label, std::string_view bytes) {
    std::fprintf(stderr, "%s:", label);
    for (unsigned char c : bytes) std::fprintf(stderr, " %02X", c);
    std::fprintf(stderr, "\n");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Globs that slip through meet a folder with nothing in it, where they fail.
    static const std::string folder = EmptyFolder();
    static Shell bash({"bash", "--norc", "--noprofile", "-s"},
                      "cd " + folder + " || exit\nHISTFILE=/dev/null\nset -o history -H\n"
                      "shopt -s failglob\n");
    // Interactive, as a terminal's zsh: only then does it expand history.
    static Shell zsh({"zsh", "-f", "-i", "-s"}, "cd " + folder + " || exit\n");

    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    bytes = bytes.substr(0, bytes.find('\0'));
    const std::string word = halvory::results::ShellWord(bytes);
    if (word.find('\n') != std::string::npos) {
        Print("a word holds a newline for", bytes);
        std::abort();
    }
    const std::vector<std::string> wanted = {"A" + std::string(bytes), "V" + std::string(bytes)};
    for (Shell* shell : {&bash, &zsh}) {
        const std::vector<std::string> got = shell->Expand(word);
        if (got != wanted) {
            std::fprintf(stderr, "%s reads the word %s otherwise\n", shell->Name().c_str(),
                         word.c_str());
            Print("bytes", bytes);
            for (const std::string& record : got) Print("got", record);
            std::abort();
        }
    }
    return 0;
}
