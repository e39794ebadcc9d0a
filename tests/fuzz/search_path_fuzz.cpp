// The resolver's cached resolution of search strings against the full resolution of each, over
// one drive table. An input is a script of lines that drive a walk as the program makes one:
//   >NAME     into the subfolder NAME of the folder being walked, read with "*.*"
//   #N C      into a subfolder whose name is N times the character C (long paths cheaply)
//   <         back up to the parent folder
//   =PATTERN  a pattern search of the folder being walked
//   @PATH     a new walk from a typed path (a backslash is added), read with "*.*"
//   !TEXT     a search string of any kind
// Every string is resolved both ways, by one resolver, and the two must agree.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/drive_table.h"
#include "platform/posix/search_path_resolver.h"

namespace {

using halvory::DWORD;
using namespace halvory::posix;

const DriveTable& Drives() {
    static const DriveTable drives = [] {
        DriveTable table;
        table.Assign('C', "/");
        table.Assign('D', "/srv/data/");
        table.Assign('z', "/mnt/a\\b");
        return table;
    }();
    return drives;
}

void Check(SearchPathResolver& resolver, const std::string& fileName) {
    DWORD cachedError = 0;
    const ResolvedSearch* cached = resolver.Resolve(Drives(), fileName, cachedError);
    const ResolveResult full = ResolveSearchPath(Drives(), fileName);
    const bool agree =
        cached ? full.search && cached->folder == full.search->folder &&
                     cached->pattern == full.search->pattern &&
                     cached->atDriveRoot == full.search->atDriveRoot
               : !full.search && cachedError == full.error;
    if (!agree) {
        std::fprintf(stderr, "\"%s\": cached %s, full %s\n", fileName.c_str(),
                     cached ? cached->folder.c_str() : "fails",
                     full.search ? full.search->folder.c_str() : "fails");
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view script(reinterpret_cast<const char*>(data), size);
    SearchPathResolver resolver;
    // The folders of the walk, each a drive path ending in a backslash.
    std::vector<std::string> walk{"C:\\"};
    for (size_t start = 0; start < script.size();) {
        size_t end = script.find('\n', start);
        if (end == std::string_view::npos) end = script.size();
        const std::string_view line = script.substr(start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        const std::string rest(line.substr(1));
        switch (line[0]) {
            case '>':
                walk.push_back(walk.back() + rest + "\\");
                Check(resolver, walk.back() + "*.*");
                break;
            case '#': {
                const size_t count = std::strtoul(rest.c_str(), nullptr, 10) % 4096;
                const char c = rest.size() > 1 ? rest.back() : 'a';
                walk.push_back(walk.back() + std::string(count, c) + "\\");
                Check(resolver, walk.back() + "*.*");
                break;
            }
            case '<':
                if (walk.size() > 1) walk.pop_back();
                break;
            case '=':
                Check(resolver, walk.back() + rest);
                break;
            case '@':
                walk.assign(1, rest + "\\");
                Check(resolver, walk.back() + "*.*");
                break;
            default:
                Check(resolver, rest);
                break;
        }
    }
    return 0;
}
