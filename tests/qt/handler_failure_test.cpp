// The failure policy on the Qt toolkit, the same cases as on the fake and the Win32 toolkit:
// a failing handler ends the active run as a stop would and says so in a message box, and the
// program goes on; a failed load says so and ends the program with exit code 1.
#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "platform/posix/posix_file_search.h"
#include "platform/qt/input_prompt.h"
#include "platform/qt/qt_toolkit.h"
#include "platform/qt/result_list_widget.h"
#include "platform/qt/status_strip.h"
#include "tests/qt/when.h"
#include "tests/support/faulty_file_search.h"
#include "tests/support/handler_failures.h"
#include "tests/support/temp_tree.h"
#include "window/form_design.h"

namespace halvory::testing {

namespace {

// Answers the next prompt with the text.
void Answer(const QString& text) {
    // The text is captured by value because the callback runs after this function has returned,
    // once the prompt is open.
    WhenModal<qt::InputPrompt>([text](qt::InputPrompt& prompt) {
        prompt.AnswerField()->setText(text);
        QTest::keyClick(prompt.AnswerField(), Qt::Key_Return);
    });
}

// Keeps the text of the next message box, and closes it.
void CloseNextBox(QString& text) {
    // Captured by reference, so the caller's string must still exist when the box opens.
    WhenModal<QMessageBox>([&text](QMessageBox& box) {
        text = box.text();
        box.accept();
    });
}

struct Program {
    explicit Program(FailurePlace place)
        : drives(Drives()), real(drives), files(real), form(files, toolkit), failing(form, place) {}
    // Runs from the initializer list while tree is the only member built, so it must not touch any
    // other member.
    posix::DriveTable Drives() {
        for (const std::string& file : kFailureTreeFiles) tree.Files({file.c_str()});
        posix::DriveTable table;
        table.Assign('C', tree.Root().string());
        return table;
    }
    QAction* Command(const char* name) {
        return toolkit.MainWindow()->findChild<QAction*>(name);
    }
    std::vector<std::string> Lines() {
        auto* list = toolkit.MainWindow()->findChild<qt::ResultListWidget*>("List1");
        std::vector<std::string> lines;
        // The count comes from the toolkit, not from the widget's own RowCount(), which can lag
        // behind it until the list has caught up.
        for (std::int64_t row = 0; row < toolkit.ListCount(); ++row) {
            lines.emplace_back(list->LineBytes(row));
        }
        return lines;
    }
    std::vector<std::string> Strip() {
        return toolkit.MainWindow()->findChild<qt::StatusStrip*>("Picture1")->Lines();
    }

    // The declaration order is the construction order: the drive table points into the tree, the
    // searches build on the table, and the form needs both the search and the toolkit. Moving a
    // member up would hand an unbuilt object to a constructor.
    TempTree tree;
    posix::DriveTable drives;
    posix::PosixFileSearch real;
    FaultyFileSearch files;
    qt::QtToolkit toolkit;
    Form1 form;
    FailingForm failing;
};

}  // namespace

class HandlerFailureTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this after each row, also when a failed check has returned early. A wait left
    // over from that row would hold references to locals that no longer exist.
    void cleanup() { CancelWhens(); }

    void failureEndsTheRunAsAStop_data() {
        QTest::addColumn<int>("index");
        // A row carries only the index of its case, so the case type need not be known to Qt's
        // meta-type system.
        for (std::size_t i = 0; i < std::size(kHandlerFailureCases); ++i) {
            QTest::newRow(kHandlerFailureCases[i].name) << static_cast<int>(i);
        }
    }
    void failureEndsTheRunAsAStop() {
        QFETCH(int, index);
        const HandlerFailureCase& c = kHandlerFailureCases[index];
        Program p(c.place);
        QString message;
        CloseNextBox(message);
        if (c.place == FailurePlace::Load) {
            QCOMPARE(p.toolkit.Run(p.failing), 1);
            QCOMPARE(message, QString(c.message));
            QVERIFY(p.toolkit.Ended());
            return;
        }
        // Show() returns to the test, unlike Run() above, so the test itself can trigger commands
        // and look at the state between them.
        p.toolkit.Show(p.failing);
        QVERIFY(!p.toolkit.Ended());
        if (c.place == FailurePlace::WalkOfTheRun) p.files.FailOnAdvance(kFailingFolder, kWalkFailure);
        if (c.place == FailurePlace::HandlerInTheRun) {
            // The key arrives while the run is opening this folder, so the form's key handler is
            // entered from inside the run.
            p.files.OnOpen(kFailingFolder, [&p] {
                QTest::keyClick(p.toolkit.MainWindow()->windowHandle(), Qt::Key_A);
            });
        }
        if (c.place == FailurePlace::CommandWhileIdle) {
            p.Command("mnuFolderInfo")->trigger();
        } else {
            Answer(kFailurePattern);
            p.Command("mnuFindFiles")->trigger();
        }
        QCOMPARE(message, QString(c.message));
        QVERIFY(!p.toolkit.Ended());
        QVERIFY(!p.form.State().Running);
        QVERIFY(p.Command("mnuFindFiles")->isEnabled());
        QVERIFY(p.Command("mnuFolderInfo")->isEnabled());
        QVERIFY(p.toolkit.MainWindow()->cursor().shape() != Qt::WaitCursor);
        // The caption and the partial list are checked only for the cases that had a run to end.
        if (c.runEnded) {
            QCOMPARE(p.Command("mnuFindFiles")->text(), QString(kFindFilesCaption));
            QCOMPARE(p.Lines(), kLinesBeforeTheFailure);
        }
        const std::vector<std::string> strip = p.Strip();
        // rfind with position 0 tests for a prefix: "Searching C:\" gives false. The empty check
        // comes first, so strip[0] is not read from an empty strip.
        QCOMPARE(!strip.empty() && strip[0].rfind("Find File(s): ", 0) == 0, c.summaryWritten);

        // The program goes on: the next run works whole.
        p.files.FailOnAdvance(kFailingFolder, "");
        // Replaces the key-pressing hook, which would otherwise fire again in the second run.
        p.files.OnOpen(kFailingFolder, [] {});
        Answer(kFailurePattern);
        p.Command("mnuFindFiles")->trigger();
        // Exactly three also shows that the list was cleared first, since lines kept from the
        // failed run would add to the count.
        QCOMPARE(p.Lines().size(), std::size_t{3});
    }
};

}  // namespace halvory::testing

// The .moc file is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(halvory::testing::HandlerFailureTest)
#include "handler_failure_test.moc"
