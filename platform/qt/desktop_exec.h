// Whether a desktop entry's Exec line hands a file to its program as the desktop entry rules
// allow: each field code that stands for files (%f, %F, %u, %U) outside quotes, in an argument
// with no character the rules reserve left unquoted, %F and %U as arguments on their own, and
// never inside the command text of a shell's -c. GIO puts a name in by quoting it for its own
// splitting of the line; in any other place than the rules allow, that quoting meets the
// line's own, and the program gets the name with quotes around it, or a shell runs what the
// name holds.
//
// Plain C++ over the line as the desktop entry gives it (its string escapes undone).
#pragma once

#include <string>
#include <string_view>

namespace halvory::qt::desktop {

// Empty where the line may be launched with a file; otherwise why not, as the end of a
// sentence that begins "its desktop entry ...".
std::string ExecLineFault(std::string_view exec);

}  // namespace halvory::qt::desktop
