// Halvory on Linux: the window on Qt Widgets, the file search on the POSIX file system with
// the one drive C: at "/".
#include <QApplication>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

#include "platform/posix/native_path.h"
#include "platform/posix/posix_file_search.h"
#include "platform/qt/qt_toolkit.h"
#include "window/form1.h"

namespace {

// Qt, GLib and D-Bus open descriptors of their own as the program goes (a wakeup pipe for each
// thread, the bus, the X connection), and GLib ends the program where one cannot be had; the
// walk keeps what is left free for them. Below this many a run cannot be made safe.
constexpr rlim_t kLeastDescriptors = 16;

// Raises a soft limit below the least toward the hard one; false where even that is too low.
bool EnoughDescriptors(rlim_t* limit) {
    rlimit current{};
    if (getrlimit(RLIMIT_NOFILE, &current) != 0) return true;
    if (current.rlim_cur >= kLeastDescriptors) return true;
    const rlim_t raised = current.rlim_max == RLIM_INFINITY
                              ? kLeastDescriptors
                              : std::min(current.rlim_max, kLeastDescriptors);
    rlimit wanted{raised, current.rlim_max};
    if (raised > current.rlim_cur && setrlimit(RLIMIT_NOFILE, &wanted) == 0) {
        current.rlim_cur = raised;
    }
    *limit = current.rlim_cur;
    return current.rlim_cur >= kLeastDescriptors;
}

}  // namespace

int main(int argc, char** argv) {
    rlim_t limit = 0;
    if (!EnoughDescriptors(&limit)) {
        // Before the toolkit, which could not show a box with so few.
        std::fprintf(stderr,
                     "halvory: %llu files may be open at once (ulimit -n); Halvory needs at "
                     "least %llu\n",
                     static_cast<unsigned long long>(limit),
                     static_cast<unsigned long long>(kLeastDescriptors));
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("Halvory");
    QGuiApplication::setDesktopFileName("halvory");

    const halvory::posix::DriveTable drives = halvory::posix::DriveTable::Default();
    halvory::posix::PosixFileSearch files(drives);
    halvory::qt::QtToolkit toolkit;
    // The list's commands reach a result's file through the same drives as the search.
    toolkit.SetNativePaths([drives](std::string_view line) {
        return halvory::posix::NativePath(drives, line);
    });
    halvory::Form1 form(files, toolkit);
    return toolkit.Run(form);
}
