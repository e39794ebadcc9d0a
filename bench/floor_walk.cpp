// The floor the search is measured against: a bare single-threaded walk of a folder tree that
// does per folder only what no search can do without (one open relative to the parent, one
// getdents64 loop into one 128 KiB buffer, one close) and skips what Halvory skips (folders
// whose name begins with a full stop, with all below them; links are never entered). It counts
// as Folder Info does and, given a suffix, counts the entries whose names end in it (ASCII
// case ignored; "." and ".." never), as Find Files lists `*SUFFIX`.
//
//   floor-walk [--suffix .txt] ROOT
//
// prints "folders=N files=N [matches=N] wall_ms=T", T being the walk's own time.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

long long folders = 0;
long long files = 0;
long long matches = 0;
std::string_view suffix;
alignas(dirent64) char buffer[128 * 1024];

bool IsFolder(int dir, const dirent64& entry) {
    if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_DIR;
    struct stat info {};
    return fstatat(dir, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
}

bool Matches(const char* name) {
    const size_t length = std::strlen(name);
    if (length < suffix.size() || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
        return false;
    }
    const char* tail = name + length - suffix.size();
    for (size_t i = 0; i < suffix.size(); ++i) {
        char c = tail[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
        if (c != suffix[i]) return false;
    }
    return true;
}

// Reads the open folder to its end, then walks its subfolders with it as their parent.
void Walk(int dir) {
    std::string names;  // the subfolders' names, each ended by a NUL
    for (;;) {
        const ssize_t bytes = getdents64(dir, buffer, sizeof buffer);
        if (bytes <= 0) break;
        for (ssize_t offset = 0; offset < bytes;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + offset);
            offset += entry->d_reclen;
            if (!suffix.empty() && Matches(entry->d_name)) ++matches;
            if (!IsFolder(dir, *entry)) {
                ++files;
            } else if (entry->d_name[0] != '.') {
                ++folders;
                names.append(entry->d_name).push_back('\0');
            }
        }
    }
    for (size_t at = 0; at < names.size(); at += std::strlen(names.c_str() + at) + 1) {
        const int child =
            openat(dir, names.c_str() + at, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0) continue;
        Walk(child);
        close(child);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--suffix") == 0) {
        suffix = argv[2];
        argv += 2;
        argc -= 2;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: floor-walk [--suffix .txt] ROOT\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const int root = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) {
        std::perror(argv[1]);
        return 1;
    }
    Walk(root);
    close(root);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    std::printf("folders=%lld files=%lld", folders, files);
    if (!suffix.empty()) std::printf(" matches=%lld", matches);
    std::printf(" wall_ms=%.3f\n", took.count());
    return 0;
}
