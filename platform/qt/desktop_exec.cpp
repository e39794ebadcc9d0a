#include "platform/qt/desktop_exec.h"

#include <vector>

namespace halvory::qt::desktop {

namespace {

struct Argument {
    std::string text;             // with quotes and escapes undone, field codes as written
    bool fileCode = false;        // holds %f, %F, %u or %U
    bool fileCodeQuoted = false;  // one of them inside double quotes
    bool listCode = false;        // holds %F or %U
    bool codeOnly = false;        // is nothing but one field code
    bool reservedUnquoted = false;
};

// Characters the rules allow in an argument only inside double quotes.
bool Reserved(char c) {
    switch (c) {
    case '\'': case '\\': case '>': case '<': case '~': case '|': case '&': case ';': case '$':
    case '*': case '?': case '#': case '(': case ')': case '`':
        return true;
    default: return false;
    }
}

std::vector<Argument> Split(std::string_view exec) {
    std::vector<Argument> arguments;
    Argument current;
    bool open = false;  // an argument has begun
    bool quoted = false;
    // The rules know no single quotes, but GIO splits the line as a shell would: a field code
    // between them is quoted there too.
    bool singleQuoted = false;
    std::size_t codes = 0;
    const auto finish = [&] {
        if (!open) return;
        current.codeOnly = codes == 1 && current.text.size() == 2 && current.text[0] == '%';
        arguments.push_back(std::move(current));
        current = Argument{};
        open = false;
        codes = 0;
    };
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (!quoted && !singleQuoted && (c == ' ' || c == '\t' || c == '\n')) {
            finish();
            continue;
        }
        open = true;
        if (c == '\'' && !quoted) {
            singleQuoted = !singleQuoted;
            current.reservedUnquoted = true;
            continue;
        }
        if (c == '"' && !singleQuoted) {
            quoted = !quoted;
            continue;
        }
        if (quoted && c == '\\' && i + 1 < exec.size()) {
            const char next = exec[i + 1];
            if (next == '"' || next == '`' || next == '$' || next == '\\') {
                current.text += next;
                ++i;
                continue;
            }
        }
        if (c == '%' && i + 1 < exec.size()) {
            const char code = exec[i + 1];
            current.text += c;
            current.text += code;
            ++i;
            if (code == '%') continue;
            ++codes;
            if (code == 'f' || code == 'F' || code == 'u' || code == 'U') {
                current.fileCode = true;
                current.fileCodeQuoted = current.fileCodeQuoted || quoted || singleQuoted;
                current.listCode = current.listCode || code == 'F' || code == 'U';
            }
            continue;
        }
        if (!quoted && !singleQuoted && Reserved(c)) current.reservedUnquoted = true;
        current.text += c;
    }
    finish();
    return arguments;
}

std::string_view BaseName(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool IsShell(std::string_view program) {
    for (std::string_view shell : {"sh", "bash", "dash", "ash", "zsh", "ksh", "mksh", "pdksh",
                                   "yash", "fish", "csh", "tcsh", "busybox"}) {
        if (BaseName(program) == shell) return true;
    }
    return false;
}

// The index of the program the line runs: past `env`, its options and its assignments.
std::size_t ProgramIndex(const std::vector<Argument>& arguments) {
    std::size_t at = 0;
    if (at < arguments.size() && BaseName(arguments[at].text) == "env") {
        ++at;
        while (at < arguments.size() && (arguments[at].text.starts_with('-') ||
                                         arguments[at].text.find('=') != std::string::npos)) {
            const bool takesValue = arguments[at].text == "-u" || arguments[at].text == "-C";
            at += takesValue ? 2 : 1;
        }
    }
    return at;
}

// Whether the shell at `program` is given a command text (-c) that holds a file's field code.
bool ShellRunsFileCode(const std::vector<Argument>& arguments, std::size_t program) {
    if (program >= arguments.size() || !IsShell(arguments[program].text)) return false;
    std::size_t at = program + 1;
    if (BaseName(arguments[program].text) == "busybox") ++at;  // the applet's name
    bool command = false;
    for (; at < arguments.size(); ++at) {
        const std::string& text = arguments[at].text;
        if (text == "--") {
            ++at;
            break;
        }
        if (text.size() < 2 || (text[0] != '-' && text[0] != '+')) break;
        if (text.starts_with("--")) continue;
        if (text.find('c') != std::string::npos) command = true;
        if (text == "-o" || text == "+o") ++at;  // an option's name follows
    }
    return command && at < arguments.size() && arguments[at].fileCode;
}

}  // namespace

std::string ExecLineFault(std::string_view exec) {
    const std::vector<Argument> arguments = Split(exec);
    for (const Argument& argument : arguments) {
        if (argument.fileCodeQuoted) {
            return "puts the file's name inside quotes, which desktop entries may not do";
        }
        if (argument.fileCode && argument.reservedUnquoted) {
            return "puts the file's name beside characters that desktop entries must quote";
        }
        if (argument.listCode && !argument.codeOnly) {
            return "puts a list of files inside another argument, which desktop entries may "
                   "not do";
        }
    }
    if (ShellRunsFileCode(arguments, ProgramIndex(arguments))) {
        return "hands the file's name to a shell as a command";
    }
    return {};
}

}  // namespace halvory::qt::desktop
