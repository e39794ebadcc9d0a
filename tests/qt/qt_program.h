// The Linux program as main() builds it, with drive C: on a temporary tree, for the QtTest suites
// that drive the real toolkit and form.
#pragma once

#include <QAction>
#include <QMainWindow>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/native_path.h"
#include "platform/posix/posix_file_search.h"
#include "platform/qt/qt_toolkit.h"
#include "platform/qt/result_list_widget.h"
#include "platform/qt/status_strip.h"
#include "tests/support/temp_tree.h"
#include "window/form1.h"

namespace halvory::testing {

struct QtProgram {
    explicit QtProgram(const TempTree& tree)
        : drives(Drives(tree)), files(drives), form(files, toolkit) {
        // By value, as main() does: the clipboard's data may outlive the program.
        toolkit.SetNativePaths(
            [table = drives](std::string_view line) { return posix::NativePath(table, line); });
        toolkit.Show(form);
    }
    static posix::DriveTable Drives(const TempTree& tree) {
        posix::DriveTable table;
        table.Assign('C', tree.Root().string());
        return table;
    }

    QMainWindow* Window() { return toolkit.MainWindow(); }
    qt::ResultListWidget* List() { return Window()->findChild<qt::ResultListWidget*>("List1"); }
    qt::StatusStrip* Strip() { return Window()->findChild<qt::StatusStrip*>("Picture1"); }
    QWidget* Client() { return Window()->centralWidget(); }
    QAction* Command(const char* name) { return Window()->findChild<QAction*>(name); }
    bool Running() { return form.State().Running; }

    // The lines the list shows, as stored.
    std::vector<std::string> ShownLines() {
        std::vector<std::string> lines;
        for (std::int64_t row = 0; row < List()->RowCount(); ++row) {
            lines.emplace_back(List()->LineBytes(row));
        }
        return lines;
    }
    void AddLine(const std::string& line) {
        toolkit.SendMessageA(toolkit.ListWindow(), LB_ADDSTRING, 0,
                             reinterpret_cast<LPARAM>(line.c_str()));
    }

    posix::DriveTable drives;
    posix::PosixFileSearch files;
    qt::QtToolkit toolkit;
    Form1 form;
};

}  // namespace halvory::testing
