// Halvory on Linux: the window on Qt Widgets, the file search on the POSIX file system with
// the one drive C: at "/".
#include <QApplication>

#include "platform/posix/native_path.h"
#include "platform/posix/posix_file_search.h"
#include "platform/qt/qt_toolkit.h"
#include "window/form1.h"

int main(int argc, char** argv) {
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
