// A Linux path as a word for bash or zsh: pasted into either, it names exactly that file. A
// path of characters every shell takes as they are stays plain; any other is single-quoted, or
// written as $'...' with \xHH escapes where it holds control characters or bytes that are not
// UTF-8, which no single-quoted word can carry through a terminal and a paste.
#pragma once

#include <string>
#include <string_view>

namespace halvory::results {

std::string ShellWord(std::string_view bytes);

}  // namespace halvory::results
