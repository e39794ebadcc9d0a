// The two commands through the Qt toolkit's real menu, prompts and message boxes, over a real
// file search of a temporary tree: what a run lists and reports, a cancelled prompt, an answer
// holding a NUL, and stopping, resizing and closing during a run.
#include <fcntl.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/input_prompt.h"
#include "platform/qt/message_box.h"
#include "platform/qt/qt_toolkit.h"
#include "platform/qt/result_list_widget.h"
#include "platform/qt/status_strip.h"
#include "tests/qt/qt_input.h"
#include "tests/qt/qt_program.h"
#include "tests/qt/when.h"
#include "tests/support/form_driver.h"
#include "tests/support/search_results.h"
#include "tests/support/temp_tree.h"
#include "window/form1.h"

namespace halvory::testing {
namespace {

using qt::InputPrompt;
using Program = QtProgram;

// Where the last word of each of the label's lines begins, in pixels: the first ink after the
// last gap of at least a space's width.
std::vector<int> LastColumnStarts(QLabel& label, int lines) {
    const QImage image = label.grab().toImage();
    // The label's top left pixel stands for the background, which holds as long as no ink reaches
    // that corner. A pixel of any other colour counts as ink, including the soft edges of letters.
    const QColor background = image.pixelColor(0, 0);
    const int gap = std::max(2, QFontMetrics(label.font()).horizontalAdvance(' ') - 1);
    std::vector<int> starts;
    for (int line = 0; line < lines; ++line) {
        // The image is cut into equal bands, one for each line: a height of 31 with 2 lines gives
        // rows 0 to 14 and 15 to 30. Multiplying before dividing keeps the bands adjoining, with
        // no row lost between them.
        const int top = image.height() * line / lines, bottom = image.height() * (line + 1) / lines;
        int start = -1, blank = 0;
        for (int x = 0; x < image.width(); ++x) {
            bool ink = false;
            for (int y = top; y < bottom && !ink; ++y) ink = image.pixelColor(x, y) != background;
            if (ink) {
                // A new word begins at the first ink, or at ink after a gap wide enough. With a
                // gap of 3, ink up to x = 40, blanks from 41 to 48 and ink at 49 move the start to
                // 49, while the one or two blank columns between letters leave it alone. The last
                // such move is the last word.
                if (start < 0 || blank >= gap) start = x;
                blank = 0;
            } else {
                ++blank;
            }
        }
        // The grabbed image is in device pixels and the label's width is not, so the start is
        // scaled back: in an image 400 wide of a label 200 wide, 120 becomes 60.
        starts.push_back(start * label.width() / image.width());
    }
    return starts;
}

// Records key presses that reach a widget.
class KeyRecorder final : public QObject {
public:
    std::vector<int> keys;

protected:
    // Returning false lets the event go on to the widget, so recording a key does not change what
    // the key does.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) keys.push_back(static_cast<QKeyEvent*>(event)->key());
        return false;
    }
};

}  // namespace

// Each test gets a fresh tree and program from init(). Choosing a command runs its prompt, its
// search and its message box before trigger() returns, so a test first registers what is to happen
// in them with WhenModal, When or AnswerPrompt, then triggers the command, and checks afterwards
// what those handlers stored in its locals.
class QtCommandsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row, so no test sees the files or
    // results of another.
    void init() {
        tree_ = std::make_unique<TempTree>();
        // A search for *.txt lists five of these files, counting g.txt made below: B.TXT matches
        // in spite of its case, and .hidden/f.txt is not listed.
        tree_->Files({"a.txt", "B.TXT", "notes.doc", "sub/c.txt", "sub/e.md", "sub/deeper/d.txt",
                      ".hidden/f.txt"});
        // A folder whose name is not valid UTF-8.
        QVERIFY(mkdir((tree_->Root() / "bad\xff").c_str(), 0755) == 0);
        const int fd = open((tree_->Root() / "bad\xff" / "g.txt").c_str(), O_CREAT | O_WRONLY, 0644);
        QVERIFY(fd >= 0);
        close(fd);
        program_ = std::make_unique<Program>(*tree_);
    }
    // Qt Test runs this after a failed test too. Waiting handlers go first, because they hold
    // references to locals of a test that has returned; then the program, which was built on the
    // tree; and the tree last.
    void cleanup() {
        CancelWhens();
        program_.reset();
        tree_.reset();
    }

    void findFilesListsMatchesAndReports() {
        Program& p = *program_;
        QString title, prompt, answerShown, selected;
        WhenModal<InputPrompt>([&](InputPrompt& box) {
            title = box.windowTitle();
            prompt = box.Prompt()->text();
            answerShown = box.AnswerField()->text();
            selected = box.AnswerField()->selectedText();
            // The default answer is selected when the prompt opens, so typing replaces it. Without
            // that selection the keys would be added to *.exe.
            QTest::keyClicks(box.AnswerField(), "*.txt");
            QTest::keyClick(box.AnswerField(), Qt::Key_Return);
        });
        // This starts false and is set only from within the run, so the check below also fails if
        // the handler never gets its turn.
        bool busyDuringRun = false;
        When([&] { return p.Running(); }, [&] {
            busyDuringRun = p.Command("mnuFindFiles")->text() == "&Stop!" &&
                            !p.Command("mnuFolderInfo")->isEnabled() &&
                            p.Window()->cursor().shape() == Qt::WaitCursor;
        });
        // Taken before the run, as the picture that the painted strip must differ from later.
        const QImage blankStrip = p.Strip()->grab().toImage();

        p.Command("mnuFindFiles")->trigger();

        QCOMPARE(title, QString("Find File(s)"));
        QCOMPARE(prompt, QString(kFindFilesPrompt).replace("\r\n", "\n"));
        QCOMPARE(answerShown, QString("*.exe"));
        QCOMPARE(selected, QString("*.exe"));
        QVERIFY(busyDuringRun);

        const std::vector<std::string> expected = {
            "C:\\a.txt", "C:\\B.TXT", "C:\\sub\\c.txt", "C:\\sub\\deeper\\d.txt",
            "C:\\bad\xff\\g.txt"};
        QCOMPARE(p.toolkit.ListCount(), std::int64_t(expected.size()));
        // The toolkit's count is right as soon as the run ends, but the widget may take up its
        // rows later, so this check retries while the one above does not.
        QTRY_COMPARE(p.List()->RowCount(), std::int64_t(expected.size()));
        // Both sides are sorted, since the order in which the walk meets the folders is not part
        // of what is tested.
        QCOMPARE(Sorted(p.ShownLines()), Sorted(expected));
        QCOMPARE(p.Strip()->Lines(), std::vector<std::string>{FindSummary(5, "*.txt")});
        // The strip paints its line (on its timer).
        QTRY_VERIFY(p.Strip()->grab().toImage() != blankStrip);

        QCOMPARE(p.Command("mnuFindFiles")->text(), QString("&Find File(s)..."));
        QVERIFY(p.Command("mnuFolderInfo")->isEnabled());
        QCOMPARE(p.Window()->cursor().shape(), Qt::ArrowCursor);
    }

    void cancelledPromptChangesNothing() {
        Program& p = *program_;
        // A first run leaves one result, notes.doc, and its summary, so that there is something
        // for the cancelled prompt to disturb.
        AnswerPrompt("*.doc");
        p.Command("mnuFindFiles")->trigger();
        QTRY_COMPARE(p.List()->RowCount(), std::int64_t(1));
        const std::vector<std::string> strip = p.Strip()->Lines();

        WhenModal<InputPrompt>([](InputPrompt& box) {
            // Text is typed before Cancel, so an answer taken by mistake would show up as a search
            // for *.txt.
            QTest::keyClicks(box.AnswerField(), "*.txt");
            box.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
        });
        p.Command("mnuFindFiles")->trigger();

        // The cancelled prompt does leave a trace in the state: FileSpec is empty, no longer the
        // *.doc of the first run. The list, the strip and the menu stay as they were.
        QCOMPARE(p.form.State().FileSpec, std::string());
        QCOMPARE(p.ShownLines(), std::vector<std::string>{"C:\\notes.doc"});
        QCOMPARE(p.toolkit.ListCount(), std::int64_t(1));
        QCOMPARE(p.Strip()->Lines(), strip);
        QCOMPARE(p.Command("mnuFindFiles")->text(), QString("&Find File(s)..."));
        QVERIFY(p.Command("mnuFolderInfo")->isEnabled());
    }

    // A pasted answer may hold a NUL: the program gets the text before it, for either command.
    void answerIsCutAtANul() {
        Program& p = *program_;
        const auto answerWithNul = [](const QString& before, const QString& after) {
            // The handler copies both strings, because it runs after this lambda has returned and
            // its reference parameters may be gone.
            WhenModal<InputPrompt>([=](InputPrompt& box) {
                box.AnswerField()->selectAll();
                box.AnswerField()->insert(before + QChar(u'\0') + after);
                QTest::keyClick(box.AnswerField(), Qt::Key_Return);
            });
        };
        answerWithNul("*.doc", "*.txt");
        p.Command("mnuFindFiles")->trigger();
        QCOMPARE(QString::fromStdString(p.form.State().FileSpec), QString("*.doc"));
        QTRY_COMPARE(p.ShownLines(), std::vector<std::string>{"C:\\notes.doc"});

        QString title;
        // Registered before the prompt is answered, since both boxes come up within the one
        // trigger() below. Each handler waits for its own type of box, so the order of registering
        // them does not matter.
        WhenModal<QMessageBox>([&](QMessageBox& box) {
            title = box.windowTitle();
            box.accept();
        });
        answerWithNul("C:\\sub", "x");
        p.Command("mnuFolderInfo")->trigger();
        // The x after the NUL is gone, and the title shows the folder with a closing backslash
        // that the answer did not have.
        QCOMPARE(title, QString("Folder Info for: C:\\sub\\"));
    }

    // An answer far past the edit field's usual limit of 32,767 characters is taken whole: a cut
    // one would search for another pattern (here every entry instead of the .txt files).
    void aLongPastedAnswerIsTakenWhole() {
        Program& p = *program_;
        // This makes 3 + 40000 + 4 = 40007 characters. The .txt stands at the very end, so any cut
        // loses it first, and a run of asterisks matches the same names as a single one, so the
        // whole answer finds the usual five files.
        const QString answer = "C:\\" + QString(40000, '*') + ".txt";
        QString taken;
        WhenModal<InputPrompt>([&](InputPrompt& box) {
            QGuiApplication::clipboard()->setText(answer);
            // Pasting with Ctrl+V takes the path a user's text takes through the field, where a
            // length limit would apply; it replaces the selected default.
            PressKey(&box, Qt::Key_V, Qt::ControlModifier);
            taken = box.AnswerField()->text();
            QTest::keyClick(box.AnswerField(), Qt::Key_Return);
        });
        p.Command("mnuFindFiles")->trigger();

        QCOMPARE(taken.size(), answer.size());
        QCOMPARE(p.form.State().FileSpec.size(), std::size_t(answer.size()));
        const std::vector<std::string> expected = {
            "C:\\a.txt", "C:\\B.TXT", "C:\\sub\\c.txt", "C:\\sub\\deeper\\d.txt",
            "C:\\bad\xff\\g.txt"};
        QTRY_COMPARE(p.List()->RowCount(), std::int64_t(expected.size()));
        QCOMPARE(Sorted(p.ShownLines()), Sorted(expected));
    }

    void escapeStopsRunAndStillReachesTheFocusedControl() {
        Program& p = *program_;
        KeyRecorder focused;
        // The filter is put on the list, so the test means something only if the list has the
        // focus when Escape is pressed.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(p.List()));
        p.List()->installEventFilter(&focused);
        AnswerPrompt("*.txt");
        When([&] { return p.Running(); }, [&] { PressKey(p.Window(), Qt::Key_Escape); });

        p.Command("mnuFindFiles")->trigger();

        // Stopped at the first folder, before any match; the summary is still written.
        QCOMPARE(p.toolkit.ListCount(), std::int64_t(0));
        QCOMPARE(p.Strip()->Lines(), std::vector<std::string>{FindSummary(0, "*.txt")});
        QCOMPARE(p.Command("mnuFindFiles")->text(), QString("&Find File(s)..."));
        // Exactly one Escape: the key that stopped the run was neither swallowed on its way to the
        // list nor delivered to it twice.
        QCOMPARE(focused.keys, std::vector<int>{Qt::Key_Escape});
    }

    void resizeDuringRunLaysOutTheListAtOnce() {
        Program& p = *program_;
        // These folders make the run longer, so that there is still some of it left after the
        // resize for the second handler to look at.
        for (int i = 0; i < 30; ++i) tree_->File("many/folder" + std::to_string(i) + "/x.txt");
        AnswerPrompt("*.txt");
        const QSize larger(640, 400);
        When([&] { return p.Running(); }, [&] { p.Window()->resize(larger); });
        bool runningWhenSeen = false;
        QRect list, strip;
        QSize client;
        // The first handler resizes; this one waits until the client area has left its size of 450
        // by 238 with the run still going. The geometry is stored here because a check after the
        // run could not tell a layout made at once from one made at the end.
        When([&] { return p.Running() && p.Client()->size() != QSize(450, 238); }, [&] {
            runningWhenSeen = p.Running();
            list = p.List()->geometry();
            strip = p.Strip()->geometry();
            client = p.Client()->size();
        });

        p.Command("mnuFindFiles")->trigger();

        QVERIFY(runningWhenSeen);
        QCOMPARE(client.width(), larger.width());
        QCOMPARE(list.topLeft(), QPoint(0, 0));
        QCOMPARE(list.width(), client.width());
        // Together with the next line this shows that the list and the strip fill the height with
        // no gap or overlap: the list ends where the strip begins, and the strip ends at the
        // client's bottom edge.
        QCOMPARE(list.y() + list.height(), strip.y());
        QCOMPARE(strip.y() + strip.height(), client.height());
        QCOMPARE(strip.width(), client.width());
        // The run went on to its end.
        QCOMPARE(p.toolkit.ListCount(), std::int64_t(35));
    }

    void closeDuringRunEndsTheProgram() {
        Program& p = *program_;
        AnswerPrompt("*.txt");
        When([&] { return p.Running(); }, [&] { p.Window()->close(); });

        p.Command("mnuFindFiles")->trigger();

        QVERIFY(p.toolkit.Ended());
        QVERIFY(!p.Window()->isVisible());
        // No further visit, no summary, no restored caption.
        QCOMPARE(p.Strip()->Lines(), std::vector<std::string>{"Searching C:\\"});
        QCOMPARE(p.Command("mnuFindFiles")->text(), QString("&Stop!"));
        QCOMPARE(p.form.State().FolderCount, std::int64_t(0));

        // No handler runs afterwards: a command chosen now shows no prompt.
        bool prompted = false;
        // Rejecting an unexpected prompt lets the test fail at its check instead of hanging in a
        // box that nobody answers.
        WhenModal<InputPrompt>([&](InputPrompt& box) {
            prompted = true;
            box.reject();
        });
        // The run disabled this command and its end never came to enable it again. A disabled
        // action ignores trigger(), so without this line the test would pass without proving
        // anything.
        p.Command("mnuFolderInfo")->setEnabled(true);
        p.Command("mnuFolderInfo")->trigger();
        QTest::qWait(20);
        QVERIFY(!prompted);
        QCOMPARE(p.toolkit.ListCount(), std::int64_t(0));
    }

    void folderInfoReports_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("icon");
        // C:\sub holds c.txt, e.md and the folder deeper with d.txt, which makes 1 folder and 3
        // files: the named folder itself is not counted, and the files below its subfolders are.
        QTest::newRow("folder counted") << "C:\\sub" << "Folder Info for: C:\\sub\\"
                                        << "Total folders: \t1\nTotal files: \t3"
                                        << int(QMessageBox::NoIcon);
        QTest::newRow("missing folder") << "C:\\NoSuchFolder" << "Path is invalid"
                                        << "C:\\NoSuchFolder\\" << int(QMessageBox::Information);
    }
    void folderInfoReports() {
        QFETCH(QString, answer);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(int, icon);
        Program& p = *program_;
        // One earlier result, which a counting run clears.
        AnswerPrompt("*.doc");
        p.Command("mnuFindFiles")->trigger();
        QCOMPARE(p.toolkit.ListCount(), std::int64_t(1));

        QString promptTitle, promptDefault, shownTitle, shownText, copied;
        int shownIcon = -1;
        bool promptIcon = false, boxIcon = false;
        WhenModal<InputPrompt>([&](InputPrompt& box) {
            promptIcon = box.windowIcon().availableSizes().contains(QSize(16, 16));
            promptTitle = box.windowTitle();
            promptDefault = box.AnswerField()->text();
            QTest::keyClicks(box.AnswerField(), answer);
            QTest::keyClick(box.AnswerField(), Qt::Key_Return);
        });
        int boxWidth = 0, titleWidth = 0;
        std::vector<int> columnStarts;
        WhenModal<QMessageBox>([&](QMessageBox& box) {
            shownTitle = box.windowTitle();
            shownText = box.text();
            shownIcon = box.icon();
            // The cast holds only because the toolkit shows its own subclass of QMessageBox; with
            // a plain one it would be undefined behaviour.
            auto& ours = static_cast<qt::MessageBox&>(box);
            boxIcon = box.windowIcon().availableSizes().contains(QSize(16, 16));
            boxWidth = box.width();
            titleWidth = ours.TitleWidth();
            // A text without columns is shown by Qt's own label, which is found by its object
            // name. Its starts are measured as well but are not checked.
            QLabel* shownText = ours.ColumnText() ? ours.ColumnText()
                                                  : box.findChild<QLabel*>("qt_msgbox_label");
            columnStarts = LastColumnStarts(*shownText, 2);
            // Cleared first, so that what is read back can only have come from the Ctrl+C below.
            QGuiApplication::clipboard()->clear();
            PressKey(&box, Qt::Key_C, Qt::ControlModifier);
            copied = QGuiApplication::clipboard()->text();
            PressKey(&box, Qt::Key_Return);
        });
        // The command's mnemonic, Alt+I, chooses it from the keyboard.
        p.Window()->activateWindow();
        // Menu mnemonics work only in the active window, so the key must wait until the window is
        // active.
        QVERIFY(QTest::qWaitForWindowActive(p.Window()));
        PressKey(p.Window(), Qt::Key_I, Qt::AltModifier);
        // Only the message box's handler sets this title, so waiting for it makes sure that both
        // the prompt and the box have been through their handlers.
        QTRY_VERIFY(!shownTitle.isEmpty());

        QVERIFY(promptIcon);
        QVERIFY(boxIcon);
        QCOMPARE(promptTitle, QString("Folder Info"));
        QCOMPARE(promptDefault, QString("C:\\"));
        QCOMPARE(shownTitle, title);
        QCOMPARE(shownText, text);
        QCOMPARE(shownIcon, icon);
        // Wide enough for the title in a window manager's title bar.
        QVERIFY2(boxWidth >= titleWidth, qPrintable(QString("%1 < %2").arg(boxWidth).arg(titleWidth)));
        QVERIFY(titleWidth > QFontMetrics(QApplication::font()).horizontalAdvance(title));
        if (text.contains('\t')) {
            // The two totals start in one column.
            QCOMPARE(columnStarts.size(), std::size_t(2));
            // Two pixels are allowed because digits of different shape, such as 1 and 3, do not
            // put their first ink at the same distance from where the character begins.
            QVERIFY2(std::abs(columnStarts[0] - columnStarts[1]) <= 2,
                     qPrintable(QString("%1 and %2").arg(columnStarts[0]).arg(columnStarts[1])));
        }
        // Ctrl+C copies the title and the text, as Windows' own message box does.
        const QString rule = "---------------------------\n";
        QCOMPARE(copied, rule + title + "\n" + rule + text + "\n" + rule + "OK   \n" + rule);
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
        const bool counted = icon == QMessageBox::NoIcon;
        // A counting run clears the earlier result, but an invalid path leaves the one row where
        // it was.
        QCOMPARE(p.toolkit.ListCount(), std::int64_t(counted ? 0 : 1));
        QCOMPARE(p.Command("mnuFolderInfo")->text(), QString("Folder &Info..."));
    }

    // A path of 5,000 characters in the Folder Info box: wrapped at any character (not after
    // "C:" at its first backslash), in a box no larger than the screen, scrolling beyond it.
    void aLongPathIsShownWhole() {
        Program& p = *program_;
        // Each round adds 99 equal letters and a backslash, with the letter changing from a to z
        // and round again, until 3 + 50 * 100 = 5003 characters are reached. No such folder
        // exists, so the box shows the path itself, and as it already ends in a backslash it must
        // come back unchanged.
        QString path = "C:\\";
        while (path.size() < 5000) path += QString(99, QChar(char16_t(u'a' + path.size() / 100 % 26))) + "\\";
        AnswerPrompt(path);
        QString shown;
        bool fits = false, wrapped = false, reachable = false;
        WhenModal<QMessageBox>([&](QMessageBox& box) {
            auto& ours = static_cast<qt::MessageBox&>(box);
            // Gives the box time to be laid out before its size, lines and scroll bars are read.
            QTest::qWait(50);
            const QRect screen = box.screen()->availableGeometry();
            fits = screen.contains(box.geometry()) && box.width() <= ours.WidthLimit();
            if (QTextEdit* text = ours.LongText()) {
                shown = text->toPlainText();
                const QTextLayout* first = text->document()->firstBlock().layout();
                // A break after "C:\" would leave about 3 characters in the first line, so more
                // than 10 rules that out. A horizontal maximum of 0 means that nothing sticks out
                // sideways.
                wrapped = first->lineCount() > 1 && first->lineAt(0).textLength() > 10 &&
                          text->horizontalScrollBar()->maximum() == 0;
                // Either there is something to scroll down to, or the whole text already fits in
                // the view.
                reachable = text->verticalScrollBar()->maximum() > 0 ||
                            text->document()->size().height() <= text->viewport()->height();
            }
            box.accept();
        });
        p.Command("mnuFolderInfo")->trigger();
        QTRY_VERIFY(!shown.isEmpty());
        QCOMPARE(shown, path);
        QVERIFY(fits);
        QVERIFY(wrapped);
        QVERIFY(reachable);
    }

    // A title wider than the screen (the report of a long path) is shown whole in the box,
    // above its totals, in a box no wider than the screen.
    void aLongTitleIsShownWholeInTheBox() {
        const QString title = "Folder Info for: C:\\" + QString(3000, 'x') + "\\";
        const QString text = "Total folders: \t1\nTotal files: \t2";
        // The box is built directly and opened with show(), which returns at once, so the test can
        // look at it without a handler.
        qt::MessageBox box(program_->Window(), text, title, QMessageBox::NoIcon);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // A failed QVERIFY returns from the test, so the calls through this pointer below are
        // reached only when it is not null.
        QVERIFY(box.LongTitle());
        QCOMPARE(box.LongTitle()->toPlainText(), title);
        QVERIFY(box.ColumnText() && box.ColumnText()->isVisible());
        QVERIFY(box.width() <= box.WidthLimit());
        QVERIFY(box.screen()->availableGeometry().contains(box.geometry()));
        QCOMPARE(box.CopyText(), "---------------------------\n" + title +
                                     "\n---------------------------\n" + text +
                                     "\n---------------------------\nOK   \n"
                                     "---------------------------\n");
    }

private:
    // The order matters: members are destroyed in reverse, so the program goes before the tree it
    // was built on even when cleanup() has not reset them.
    std::unique_ptr<TempTree> tree_;
    std::unique_ptr<Program> program_;
};

}  // namespace halvory::testing

// Supplies a main() that creates the QApplication and runs the test slots. The .moc include after
// it is needed because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(halvory::testing::QtCommandsTest)
#include "qt_commands_test.moc"
