// Halvory on Linux: the window on Qt Widgets, the file search on the POSIX file system with
// the one drive C: at "/".
#include <QApplication>

#include "platform/posix/posix_file_search.h"
#include "platform/qt/qt_toolkit.h"
#include "window/form1.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Halvory");
    QGuiApplication::setDesktopFileName("halvory");

    halvory::posix::PosixFileSearch files;
    halvory::qt::QtToolkit toolkit;
    halvory::Form1 form(files, toolkit);
    return toolkit.Run(form);
}
