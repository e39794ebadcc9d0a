// The Qt toolkit with the real window and a real file search over temporary trees: the window
// as shown, both commands driven through the real menu, prompts and message boxes, stopping,
// resizing and closing during a run, and the result list with many lines.
#include <fcntl.h>
#include <unistd.h>

#include <QAction>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/posix/posix_file_search.h"
#include "platform/qt/input_prompt.h"
#include "platform/qt/qt_toolkit.h"
#include "platform/qt/message_box.h"
#include "results/line_store.h"
#include "platform/qt/list_box.h"
#include "platform/qt/result_list_widget.h"
#include "platform/qt/status_strip.h"
#include "tests/qt/qt_program.h"
#include "tests/qt/when.h"
#include "tests/support/temp_tree.h"
#include "window/form1.h"

namespace halvory::testing {
namespace {

using qt::InputPrompt;
using results::LineStore;
using qt::ResultListWidget;
using qt::StatusStrip;

using Program = QtProgram;

// The strip line expected after a find run. The wording stays plural whatever the count, so
// Summary(0, "*.txt") gives: Find File(s): 0 items found matching "*.txt", with the pattern in
// plain double quotes.
std::string Summary(int count, const std::string& pattern) {
    return "Find File(s): " + std::to_string(count) + " items found matching \"" + pattern + "\"";
}

// Takes its lines by value, so the caller's vector keeps its order. Both sides of a comparison go
// through it, which keeps a test from depending on the order in which a search reads its folders.
std::vector<std::string> Sorted(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Answers the next prompt as a user would: types over the selected default, presses Return.
void AnswerPrompt(const QString& answer) {
    // Must be set up before the command is triggered, because the command does not return while
    // its prompt is open. The answer is captured by value since the callback runs after
    // AnswerPrompt has returned.
    WhenModal<InputPrompt>([answer](InputPrompt& prompt) {
        QTest::keyClicks(prompt.AnswerField(), answer);
        QTest::keyClick(prompt.AnswerField(), Qt::Key_Return);
    });
}

// Presses a key as the window system delivers it: to the window, then to its focused widget.
void PressKey(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Goes through the native window, so the key takes the route of real input, shortcuts and menu
    // keys included; a key sent straight to a widget would not test who has the focus. The window
    // must have been created by then, as windowHandle() is null before that.
    QTest::keyClick(window->windowHandle(), key, modifiers);
}

// Where the last word of each of the label's lines begins, in pixels: the first ink after the
// last gap of at least a space's width.
std::vector<int> LastColumnStarts(QLabel& label, int lines) {
    // Works on the label as painted: the picture is cut into as many equal bands as there are
    // lines, and each band is scanned from left to right. The pixel at the top left corner stands
    // for the background, so no text may touch that corner.
    const QImage image = label.grab().toImage();
    const QColor background = image.pixelColor(0, 0);
    // One pixel less than a space, since the edges of letters can eat into the blank between
    // words, and at least 2, so that a single blank column between two letters does not count as a
    // gap. A space 4 pixels wide gives 3.
    const int gap = std::max(2, QFontMetrics(label.font()).horizontalAdvance(' ') - 1);
    std::vector<int> starts;
    for (int line = 0; line < lines; ++line) {
        // Multiplying before dividing leaves no pixel row out: a height of 35 with two lines gives
        // the bands 0 to 17 and 17 to 35, the end excluded.
        const int top = image.height() * line / lines, bottom = image.height() * (line + 1) / lines;
        int start = -1, blank = 0;
        for (int x = 0; x < image.width(); ++x) {
            bool ink = false;
            // A column counts as ink as soon as one of its pixels differs from the background, so
            // the scan of the column ends there.
            for (int y = top; y < bottom && !ink; ++y) ink = image.pixelColor(x, y) != background;
            if (ink) {
                // Each ink column that follows a wide enough gap moves the start on, so after the
                // last column it marks the last word. The test for a negative start takes the very
                // first ink, which may lie closer to the edge than a gap.
                if (start < 0 || blank >= gap) start = x;
                blank = 0;
            } else {
                ++blank;
            }
        }
        // The grabbed picture has more pixels than the label on a scaled screen, so the position
        // is brought back to the label's own units: 120 in a picture 400 wide, for a label 200
        // wide, becomes 60.
        starts.push_back(start * label.width() / image.width());
    }
    return starts;
}

// Records key presses that reach a widget.
class KeyRecorder final : public QObject {
public:
    // Qt key codes in order of arrival, one for each press.
    std::vector<int> keys;

protected:
    // Returning false lets the event go on to the watched widget, so recording does not change
    // what the widget does. Releases are passed over, so one click of a key adds one entry.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) keys.push_back(static_cast<QKeyEvent*>(event)->key());
        return false;
    }
};

}  // namespace

// A form that records which handlers ran and can be told to throw from its commands.
class RecordingForm final : public FormEvents {
public:
    // Keeps only a reference, so the toolkit must outlive the form. The tests declare the toolkit
    // first, which destroys it last.
    explicit RecordingForm(WindowToolkit& toolkit) : toolkit_(toolkit) {}
    // Handler names in the order they ran. Key presses are left out, so a test can compare the
    // whole vector.
    std::vector<std::string> calls;
    // Read each time a command runs, so a test can set it after the form has loaded.
    bool throwFromCommands = false;

    void Form_Load() override { calls.push_back("load"); }
    void Form_Resize() override { calls.push_back("resize"); }
    void Form_KeyDown(int, int) override {}
    // Ends the program itself and leaves its argument alone. A test can therefore tell from
    // Ended() that closing the window reached this handler.
    void Form_Unload(int&) override {
        calls.push_back("unload");
        toolkit_.EndProgram();
    }
    void mnuFindFiles_Click() override {
        // Recorded before the throw, so the command's entry stands ahead of the failure it causes.
        calls.push_back("find");
        // The test expects this one to reach Form_HandlerFailed as a sentence about memory, while
        // the runtime_error thrown by the other command arrives with its own text.
        if (throwFromCommands) throw std::bad_alloc();
    }
    void mnuFolderInfo_Click() override {
        calls.push_back("info");
        if (throwFromCommands) throw std::runtime_error("not ours to let through");
    }
    void Form_HandlerFailed(std::string_view reason) override {
        calls.push_back("failed: " + std::string(reason));
    }

private:
    WindowToolkit& toolkit_;
};

// Qt Test runs init() before and cleanup() after each test function, and again for each row of a
// _data function. Every test therefore starts with a new tree and a freshly shown program, and
// nothing it adds to either is seen by the next.
class QtToolkitTest : public QObject {
    Q_OBJECT

private slots:
    // The tree comes first because the program is built over it. A check that fails here keeps the
    // test function itself from running.
    void init() {
        tree_ = std::make_unique<TempTree>();
        // Other tests count on these names. Five files match *.txt, the one in the folder made
        // below included and the one in .hidden not; only notes.doc matches *.doc; and sub holds
        // one folder and three files, counting what is in deeper. A change here changes those
        // expected numbers.
        tree_->Files({"a.txt", "B.TXT", "notes.doc", "sub/c.txt", "sub/e.md", "sub/deeper/d.txt",
                      ".hidden/f.txt"});
        // A folder whose name is not valid UTF-8.
        QVERIFY(mkdir((tree_->Root() / "bad\xff").c_str(), 0755) == 0);
        // Opened and closed at once, which leaves an empty file. It is made with plain system
        // calls, so the byte 0xff in the path reaches the file system unchanged.
        const int fd = open((tree_->Root() / "bad\xff" / "g.txt").c_str(), O_CREAT | O_WRONLY, 0644);
        QVERIFY(fd >= 0);
        close(fd);
        program_ = std::make_unique<Program>(*tree_);
    }
    // Runs after a failed test too. Waiting callbacks go first, since they refer to the program
    // and to locals of a test that has ended; then the program goes, before the tree it works on.
    void cleanup() {
        CancelWhens();
        program_.reset();
        tree_.reset();
    }

    void windowAtStart() {
        Program& p = *program_;
        QCOMPARE(p.Window()->windowTitle(), QString("Halvory"));
        // Halvory's drawing, built in at every size a window manager asks for.
        const QIcon icon = p.Window()->windowIcon();
        // The parentheses around the list keep the macro from taking its commas as argument
        // separators.
        QCOMPARE(icon.availableSizes(),
                 (QList<QSize>{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128},
                               {256, 256}}));
        // The ratio of 1.0 asks for 64 real pixels whatever the scale of the screen, so the pixel
        // checked below lies at the same place everywhere.
        const QImage drawn = icon.pixmap(QSize(64, 64), 1.0).toImage();
        QCOMPARE(drawn.size(), QSize(64, 64));
        // The folder's yellow in its tab, not a generic icon's colour.
        QCOMPARE(drawn.pixelColor(16, 14).name(), QColor("#d9a640").name());
        // A null icon has the cache key 0, so this shows that the application has an icon as well
        // as the window.
        QCOMPARE(QApplication::windowIcon().cacheKey() != 0, true);
        QCOMPARE(p.Client()->size(), QSize(450, 238));
        QCOMPARE(p.Strip()->height(), 17);

        // The two commands sit on the menu bar itself, with their start captions.
        const QList<QAction*> items = p.Window()->menuBar()->actions();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0], p.Command("mnuFindFiles"));
        QCOMPARE(items[0]->text(), QString("&Find File(s)..."));
        QCOMPARE(items[1]->text(), QString("Folder &Info..."));
        for (QAction* item : items) {
            // No attached menu means that choosing the item runs the command at once instead of
            // opening a list.
            QVERIFY(item->menu() == nullptr);
            QVERIFY(item->isEnabled());
        }

        // The list fills the client area above the strip, which is docked at the bottom.
        QCOMPARE(p.List()->geometry(), QRect(0, 0, 450, 238 - 17));
        QCOMPARE(p.Strip()->geometry(), QRect(0, 238 - 17, 450, 17));
        // The handle that the form passes around is the widget's own address, which lets the tests
        // send messages to the list by handle.
        QCOMPARE(p.toolkit.ListWindow(), reinterpret_cast<WindowHandle>(p.List()));
        QCOMPARE(p.List()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(p.List()->accessibleName(), QString("Results"));
        QVERIFY(p.List()->focusPolicy() & Qt::TabFocus);
        QVERIFY(p.List()->focusPolicy() & Qt::ClickFocus);

        // Centred on the screen by its outer frame.
        const QRect screen = p.Window()->screen()->geometry();
        const QRect frame = p.Window()->frameGeometry();
        // A difference of one pixel is allowed because an odd remainder cannot be halved evenly.
        QVERIFY(std::abs(frame.center().x() - screen.center().x()) <= 1);
        QVERIFY(std::abs(frame.center().y() - screen.center().y()) <= 1);
        QCOMPARE(p.Window()->cursor().shape(), Qt::ArrowCursor);
    }

    // Uses a toolkit and a form of its own, as the program from init() has already loaded. Run()
    // must notice the close made by the hook and return without waiting for events.
    void closeBeforeLoadEndsTheProgram() {
        qt::QtToolkit toolkit;
        RecordingForm form(toolkit);
        // Between the window appearing and the form's load, as a window manager's close can.
        toolkit.SetBeforeLoadHook([&] { toolkit.MainWindow()->close(); });
        // Should the event loop be entered after all, this ends it, with another exit code.
        QTimer stuck;
        // Code 3 differs from the 0 of a proper end, so a loop that was entered by mistake shows
        // up as a wrong exit code and not as a test that hangs.
        QObject::connect(&stuck, &QTimer::timeout, qApp, [] { QCoreApplication::exit(3); });
        // The timer can fire only inside an event loop. Its 500 ms lie below the limit of 1000 ms
        // checked afterwards, so either check can tell what happened.
        stuck.start(500);
        QElapsedTimer elapsed;
        elapsed.start();

        const int exitCode = toolkit.Run(form);

        QCOMPARE(exitCode, 0);
        QVERIFY2(elapsed.elapsed() < 1000, qPrintable(QString::number(elapsed.elapsed())));
        QVERIFY(toolkit.Ended());
        QVERIFY(!toolkit.MainWindow()->isVisible());
        // No handler runs, the load included.
        QCOMPARE(form.calls, std::vector<std::string>{});
    }

    // Uses Show() and not Run(), so the test itself triggers the commands one by one. An exception
    // that got past the toolkit would come out of trigger() and end the test here.
    void exceptionsFromHandlersStayInside() {
        qt::QtToolkit toolkit;
        RecordingForm form(toolkit);
        toolkit.Show(form);
        // Set only now, when load and resize have already run, so these two are the first entries
        // in the list.
        form.throwFromCommands = true;
        QAction* find = toolkit.MainWindow()->findChild<QAction*>("mnuFindFiles");
        QAction* info = toolkit.MainWindow()->findChild<QAction*>("mnuFolderInfo");
        find->trigger();
        info->trigger();
        // A second failure of the same command shows that the first one left it usable.
        find->trigger();
        // Each failure was given to the form; the window goes on and ends when closed.
        QCOMPARE(form.calls, (std::vector<std::string>{
                                 "load", "resize", "find", "failed: there is not enough memory.",
                                 "info", "failed: not ours to let through", "find",
                                 "failed: there is not enough memory."}));
        QVERIFY(!toolkit.Ended());
        // Closing runs Form_Unload, which calls EndProgram(). That is why Ended() changes between
        // the check before this line and the one after it.
        toolkit.MainWindow()->close();
        QVERIFY(toolkit.Ended());
        QCOMPARE(form.calls.back(), std::string("unload"));
    }

    // The first row has a line lower than the 17 pixel minimum, so the minimum decides; in the
    // other two the font decides.
    void stripIsNeverLowerThanALineOfItsFont_data() {
        QTest::addColumn<int>("pointSize");
        QTest::newRow("small font: 17 pixels") << 6;
        QTest::newRow("13 pt") << 13;
        QTest::newRow("26 pt") << 26;
    }
    void stripIsNeverLowerThanALineOfItsFont() {
        QFETCH(int, pointSize);
        // The larger font is in force only while the second program is built. It is put back
        // before the first check, because a failing check returns from the function and would
        // leave the font to the tests that follow.
        const QFont original = QApplication::font();
        QFont font = original;
        font.setPointSize(pointSize);
        QApplication::setFont(font);
        std::unique_ptr<Program> q = std::make_unique<Program>(*tree_);
        QApplication::setFont(original);
        Program& p = *q;

        const int line = QFontMetrics(p.Strip()->font()).height();
        // For example, a line of 15 pixels gives a strip of 17 and a line of 21 gives a strip of
        // 21.
        QCOMPARE(p.Strip()->height(), std::max(17, line));
        // Shows that the larger fonts really pass the minimum; otherwise the comparison above
        // would hold without testing the font.
        if (pointSize >= 13) QVERIFY(p.Strip()->height() > 17);
        // The form took the strip's true height, and the list ends where the strip begins.
        QCOMPARE(p.form.State().StripHeight, p.Strip()->height());
        // The window grew with its font, as a form laid out in font units does.
        const QSize client = p.Client()->size();
        // The 6 point row keeps the start size exactly. The rows of 13 and 26 points must grow in
        // both directions, by an amount that depends on the font and is not fixed here.
        if (pointSize <= 9) QCOMPARE(client, QSize(450, 238));
        if (pointSize >= 13) QVERIFY(client.width() > 450 && client.height() > 238);
        const int width = client.width(), height = client.height();
        QCOMPARE(p.List()->geometry(), QRect(0, 0, width, height - p.Strip()->height()));
        QCOMPARE(p.Strip()->geometry(),
                 QRect(0, height - p.Strip()->height(), width, p.Strip()->height()));

        // A run's summary fits whole, its count and its pattern.
        const std::string summary = "Find File(s): 6 items found matching \"*.uxdoc\"";
        // ShownLine gives the text as it is drawn, shortened if need be, so equality with the full
        // summary means that nothing was cut.
        p.toolkit.StripPrint(summary);
        QCOMPARE(p.Strip()->ShownLine(0), QString::fromStdString(summary));
        p.toolkit.StripClear();

        // A line wider than the strip loses its middle, and keeps its start and its end.
        std::string path = "Searching C:\\";
        // Forty folder names, from folder0 to folder39, make a line wider than the strip at each
        // of the three font sizes.
        for (int i = 0; i < 40; ++i) path += "folder" + std::to_string(i) + "\\";
        p.toolkit.StripPrint(path);
        const QString shown = p.Strip()->ShownLine(0);
        QVERIFY(shown.startsWith("Searching C:\\"));
        QVERIFY(shown.endsWith("\\folder39\\"));
        // U+2026 is the ellipsis, the one character that stands for the part left out.
        QVERIFY(shown.contains(QChar(0x2026)));
        QVERIFY(QFontMetrics(p.Strip()->font()).horizontalAdvance(shown) <= p.Strip()->width());
    }

    void menuBarInKeyboardUseHighlightsItsCommand_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Alt") << int(Qt::Key_Alt);
        QTest::newRow("F10") << int(Qt::Key_F10);
    }
    // Checks both what the menu bar says is active and what it paints, since an active command
    // that is not drawn as such would leave a keyboard user without a sign.
    void menuBarInKeyboardUseHighlightsItsCommand() {
        QFETCH(int, key);
        Program& p = *program_;
        QMenuBar* bar = p.Window()->menuBar();
        p.Window()->activateWindow();
        // The bar takes keyboard use only in an active window, and activation comes from the
        // window system some time after it is asked for.
        QVERIFY(QTest::qWaitForWindowActive(p.Window()));
        const QColor highlight = bar->palette().color(QPalette::Highlight);
        // Counts the pixels of the command's area that have exactly the highlight colour. More
        // than a third is enough, because the caption covers some of them: an area of 90 by 20
        // needs more than 600 of its 1800. The scale turns widget positions into picture positions
        // on a scaled screen.
        const auto highlighted = [&](QAction* command) {
            const QImage image = bar->grab().toImage();
            const QRect item = bar->actionGeometry(command);
            const double scale = double(image.width()) / bar->width();
            int pixels = 0;
            for (int y = item.top(); y <= item.bottom(); ++y) {
                for (int x = item.left(); x <= item.right(); ++x) {
                    pixels += image.pixelColor(int(x * scale), int(y * scale)) == highlight;
                }
            }
            return pixels > item.width() * item.height() / 3;
        };
        // The state before any key, so that the highlight found next must come from the key press.
        QVERIFY(!highlighted(p.Command("mnuFindFiles")));

        PressKey(p.Window(), Qt::Key(key));
        QCOMPARE(bar->activeAction(), p.Command("mnuFindFiles"));
        QVERIFY(highlighted(p.Command("mnuFindFiles")));
        QVERIFY(!highlighted(p.Command("mnuFolderInfo")));

        PressKey(p.Window(), Qt::Key_Right);
        QCOMPARE(bar->activeAction(), p.Command("mnuFolderInfo"));
        QVERIFY(highlighted(p.Command("mnuFolderInfo")));
        QVERIFY(!highlighted(p.Command("mnuFindFiles")));

        // Return chooses it.
        QString prompted;
        // Set up before Return is pressed, as the prompt may open within that key press. Rejecting
        // it lets the command finish without a run.
        WhenModal<InputPrompt>([&](InputPrompt& box) {
            prompted = box.windowTitle();
            box.reject();
        });
        PressKey(p.Window(), Qt::Key_Return);
        // Keeps events going until the prompt has been seen, whether it opens during the key press
        // or only afterwards.
        QTRY_COMPARE(prompted, QString("Folder Info"));
        QTRY_VERIFY(!highlighted(p.Command("mnuFolderInfo")));
    }

    // The trigger below returns only when the whole run is over. What happens in between is caught
    // by the two callbacks, which run in the event processing of the prompt and of the search.
    void findFilesListsMatchesAndReports() {
        Program& p = *program_;
        // Copied out of the prompt and compared after the run: the box is gone by then, and a
        // failing check inside the callback would leave only the callback, not the test.
        QString title, prompt, answerShown, selected;
        WhenModal<InputPrompt>([&](InputPrompt& box) {
            title = box.windowTitle();
            prompt = box.Prompt()->text();
            answerShown = box.AnswerField()->text();
            // The whole default must be selected, or the typed pattern would be added to it
            // instead of replacing it.
            selected = box.AnswerField()->selectedText();
            QTest::keyClicks(box.AnswerField(), "*.txt");
            QTest::keyClick(box.AnswerField(), Qt::Key_Return);
        });
        bool busyDuringRun = false;
        // Looks at caption, enabled state and cursor together, while the run is on. If the run
        // were never seen, the flag would stay false and the check below would fail.
        When([&] { return p.Running(); }, [&] {
            busyDuringRun = p.Command("mnuFindFiles")->text() == "&Stop!" &&
                            !p.Command("mnuFolderInfo")->isEnabled() &&
                            p.Window()->cursor().shape() == Qt::WaitCursor;
        });
        const QImage blankStrip = p.Strip()->grab().toImage();

        p.Command("mnuFindFiles")->trigger();

        QCOMPARE(title, QString("Find File(s)"));
        // The prompt constant separates its lines with a carriage return and a line feed; the
        // label holds a line feed alone.
        QCOMPARE(prompt, QString(kFindFilesPrompt).replace("\r\n", "\n"));
        QCOMPARE(answerShown, QString("*.exe"));
        QCOMPARE(selected, QString("*.exe"));
        QVERIFY(busyDuringRun);

        // B.TXT is here because the pattern ignores case, and the file under .hidden is not
        // listed. The folder with the invalid name keeps its raw byte.
        const std::vector<std::string> expected = {
            "C:\\a.txt", "C:\\B.TXT", "C:\\sub\\c.txt", "C:\\sub\\deeper\\d.txt",
            "C:\\bad\xff\\g.txt"};
        // The count is right as soon as the run ends, while the rows are handed to the widget
        // later, so only the row count is waited for.
        QCOMPARE(p.toolkit.ListCount(), std::int64_t(expected.size()));
        QTRY_COMPARE(p.List()->RowCount(), std::int64_t(expected.size()));
        QCOMPARE(Sorted(p.ShownLines()), Sorted(expected));
        QCOMPARE(p.Strip()->Lines(), std::vector<std::string>{Summary(5, "*.txt")});
        // The strip paints its line (on its timer).
        QTRY_VERIFY(p.Strip()->grab().toImage() != blankStrip);

        QCOMPARE(p.Command("mnuFindFiles")->text(), QString("&Find File(s)..."));
        QVERIFY(p.Command("mnuFolderInfo")->isEnabled());
        QCOMPARE(p.Window()->cursor().shape(), Qt::ArrowCursor);
    }

    // The first run leaves one result and a summary, so that there is something a cancelled prompt
    // could wrongly change.
    void cancelledPromptChangesNothing() {
        Program& p = *program_;
        AnswerPrompt("*.doc");
        p.Command("mnuFindFiles")->trigger();
        QTRY_COMPARE(p.List()->RowCount(), std::int64_t(1));
        const std::vector<std::string> strip = p.Strip()->Lines();

        // A pattern is typed before Cancel is clicked, to show that the typed text is dropped and
        // does not start a run.
        WhenModal<InputPrompt>([](InputPrompt& box) {
            QTest::keyClicks(box.AnswerField(), "*.txt");
            box.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
        });
        p.Command("mnuFindFiles")->trigger();

        // The cancelled prompt leaves the file spec empty, not at the earlier *.doc, although list
        // and strip still show that run.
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
        // Captures both parts by value, as the callback runs after this helper has returned.
        const auto answerWithNul = [](const QString& before, const QString& after) {
            WhenModal<InputPrompt>([=](InputPrompt& box) {
                box.AnswerField()->selectAll();
                // Inserted as a whole, as a paste would be. A QString carries its own length, so
                // the text behind the NUL is really in the field.
                box.AnswerField()->insert(before + QChar(u'\0') + after);
                QTest::keyClick(box.AnswerField(), Qt::Key_Return);
            });
        };
        answerWithNul("*.doc", "*.txt");
        p.Command("mnuFindFiles")->trigger();
        // The conversion uses the full length of the stored string, so a NUL or anything after it
        // would make the comparison fail.
        QCOMPARE(QString::fromStdString(p.form.State().FileSpec), QString("*.doc"));
        QTRY_COMPARE(p.ShownLines(), std::vector<std::string>{"C:\\notes.doc"});

        QString title;
        // Set up before the prompt's answer although it is needed after it: each callback waits
        // for a dialog of its own type.
        WhenModal<QMessageBox>([&](QMessageBox& box) {
            title = box.windowTitle();
            box.accept();
        });
        answerWithNul("C:\\sub", "x");
        p.Command("mnuFolderInfo")->trigger();
        // The title ends in a backslash that the answer did not have, and nothing of the x behind
        // the NUL is left.
        QCOMPARE(title, QString("Folder Info for: C:\\sub\\"));
    }

    // The form has to see Escape to stop the run, and the list must still get the key, as the
    // control with the focus.
    void escapeStopsRunAndStillReachesTheFocusedControl() {
        Program& p = *program_;
        KeyRecorder focused;
        // The recorder watches the list, so the last check means something only if the list has
        // the focus at the start.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(p.List()));
        p.List()->installEventFilter(&focused);
        AnswerPrompt("*.txt");
        When([&] { return p.Running(); }, [&] { PressKey(p.Window(), Qt::Key_Escape); });

        p.Command("mnuFindFiles")->trigger();

        // Stopped at the first folder, before any match; the summary is still written.
        QCOMPARE(p.toolkit.ListCount(), std::int64_t(0));
        QCOMPARE(p.Strip()->Lines(), std::vector<std::string>{Summary(0, "*.txt")});
        QCOMPARE(p.Command("mnuFindFiles")->text(), QString("&Find File(s)..."));
        // Exactly one press: the key was neither swallowed by the form nor delivered twice. The
        // keys typed into the prompt went to its own field and are not here.
        QCOMPARE(focused.keys, std::vector<int>{Qt::Key_Escape});
    }

    void resizeDuringRunLaysOutTheListAtOnce() {
        Program& p = *program_;
        // Makes the run long enough to be seen twice, before and after the new size. Each folder
        // adds one match, so the total becomes 5 + 30 = 35.
        for (int i = 0; i < 30; ++i) tree_->File("many/folder" + std::to_string(i) + "/x.txt");
        AnswerPrompt("*.txt");
        const QSize larger(640, 400);
        When([&] { return p.Running(); }, [&] { p.Window()->resize(larger); });
        bool runningWhenSeen = false;
        QRect list, strip;
        QSize client;
        // Waits for the new client size while the run is still on and copies the layout at that
        // moment. Measured after the run, it would not show whether the list had followed at once.
        When([&] { return p.Running() && p.Client()->size() != QSize(450, 238); }, [&] {
            runningWhenSeen = p.Running();
            list = p.List()->geometry();
            strip = p.Strip()->geometry();
            client = p.Client()->size();
        });

        p.Command("mnuFindFiles")->trigger();

        QVERIFY(runningWhenSeen);
        // Only the width is compared with the size asked for, since the menu bar takes part of the
        // height.
        QCOMPARE(client.width(), larger.width());
        QCOMPARE(list.topLeft(), QPoint(0, 0));
        QCOMPARE(list.width(), client.width());
        QCOMPARE(list.y() + list.height(), strip.y());
        QCOMPARE(strip.y() + strip.height(), client.height());
        QCOMPARE(strip.width(), client.width());
        // The run went on to its end.
        QCOMPARE(p.toolkit.ListCount(), std::int64_t(35));
    }

    // The close comes from within the run, so the form's code is still on the stack when the
    // program ends. The run must unwind without touching the window's state again.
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
        // Should a prompt open after all, rejecting it keeps the test from waiting on it and lets
        // the check below report it.
        WhenModal<InputPrompt>([&](InputPrompt& box) {
            prompted = true;
            box.reject();
        });
        // The run had disabled this command, and a disabled action ignores trigger(). Enabled
        // again, it can be held back only by the program having ended.
        p.Command("mnuFolderInfo")->setEnabled(true);
        p.Command("mnuFolderInfo")->trigger();
        // Gives a prompt that opens late the time to be noticed.
        QTest::qWait(20);
        QVERIFY(!prompted);
        QCOMPARE(p.toolkit.ListCount(), std::int64_t(0));
    }

    void folderInfoReports_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("icon");
        // The one folder is deeper; the three files are c.txt, e.md and d.txt, so the count takes
        // in the levels below.
        QTest::newRow("folder counted") << "C:\\sub" << "Folder Info for: C:\\sub\\"
                                        << "Total folders: \t1\nTotal files: \t3"
                                        << int(QMessageBox::NoIcon);
        // The message names the path with a backslash added at its end, not the answer as typed.
        QTest::newRow("missing folder") << "C:\\NoSuchFolder" << "Path is invalid"
                                        << "C:\\NoSuchFolder\\" << int(QMessageBox::Information);
    }
    // Follows one command from its key through prompt and run to the message box. The box's
    // callback collects everything while the box is open and then closes it, and the checks come
    // afterwards.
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
        // No message box icon has the value -1, while NoIcon is 0, so a box that was never seen
        // cannot pass as one without an icon.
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
            // Holds only while the toolkit shows its own MessageBox class; a plain QMessageBox
            // here would make the cast undefined.
            auto& ours = static_cast<qt::MessageBox&>(box);
            boxIcon = box.windowIcon().availableSizes().contains(QSize(16, 16));
            boxWidth = box.width();
            titleWidth = ours.TitleWidth();
            // A box without a column label is measured on Qt's own text label, found by its object
            // name. The pointer hides the string of the same name from here to the end of the
            // callback.
            QLabel* shownText = ours.ColumnText() ? ours.ColumnText()
                                                  : box.findChild<QLabel*>("qt_msgbox_label");
            columnStarts = LastColumnStarts(*shownText, 2);
            // Emptied first, so that text left from an earlier row cannot pass for the copy made
            // now.
            QGuiApplication::clipboard()->clear();
            // Copied before Return is pressed, since Return closes the box.
            PressKey(&box, Qt::Key_C, Qt::ControlModifier);
            copied = QGuiApplication::clipboard()->text();
            PressKey(&box, Qt::Key_Return);
        });
        // The command's mnemonic, Alt+I, chooses it from the keyboard.
        p.Window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p.Window()));
        PressKey(p.Window(), Qt::Key_I, Qt::AltModifier);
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
        // The title's needed width is more than its bare text, as a title bar holds other things
        // too.
        QVERIFY(titleWidth > QFontMetrics(QApplication::font()).horizontalAdvance(title));
        if (text.contains('\t')) {
            // The two totals start in one column.
            QCOMPARE(columnStarts.size(), std::size_t(2));
            // Two pixels are allowed because digits differ in the blank at their left side: the
            // first line ends in 1, the second in 3.
            QVERIFY2(std::abs(columnStarts[0] - columnStarts[1]) <= 2,
                     qPrintable(QString("%1 and %2").arg(columnStarts[0]).arg(columnStarts[1])));
        }
        // Ctrl+C copies the title and the text, as Windows' own message box does.
        const QString rule = "---------------------------\n";
        // The tabs in the text are copied as they are, and the button's caption is followed by
        // three spaces.
        QCOMPARE(copied, rule + title + "\n" + rule + text + "\n" + rule + "OK   \n" + rule);
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
        const bool counted = icon == QMessageBox::NoIcon;
        // A counting run empties the list, so the earlier result is gone. An invalid path is
        // reported before that, so the result stays.
        QCOMPARE(p.toolkit.ListCount(), std::int64_t(counted ? 0 : 1));
        QCOMPARE(p.Command("mnuFolderInfo")->text(), QString("Folder &Info..."));
    }

    void listHolds100000Lines() {
        Program& p = *program_;
        constexpr std::int64_t kLines = 100000;
        const WindowHandle list = p.toolkit.ListWindow();
        char line[64];
        // Repainting is switched off for the whole fill, so the rows are handed over when it is
        // switched on again.
        p.toolkit.SendMessageA(list, WM_SETREDRAW, 0, 0);
        for (std::int64_t i = 0; i < kLines; ++i) {
            std::snprintf(line, sizeof line, "C:\\folder\\file%06lld.txt", static_cast<long long>(i));
            p.AddLine(line);
        }
        // Counted at once; repainting off holds the rows back from the list.
        QCOMPARE(p.toolkit.ListCount(), kLines);
        // Twice the hand-over interval, so a hand-over that ignored the switch would have taken
        // place by now.
        QTest::qWait(2 * qt::ListBox::kHandOverInterval.count());
        QCOMPARE(p.List()->RowCount(), std::int64_t(0));
        // Sent while the widget has no rows yet. The request must be kept until the rows arrive,
        // or the list would open at its first line.
        p.toolkit.SendMessageA(list, WM_VSCROLL, SB_BOTTOM, 0);
        p.toolkit.SendMessageA(list, WM_SETREDRAW, 1, 0);

        QTRY_COMPARE(p.List()->RowCount(), kLines);
        QCOMPARE(p.List()->LineText(0), QString("C:\\folder\\file000000.txt"));
        QCOMPARE(p.List()->LineText(kLines - 1), QString("C:\\folder\\file099999.txt"));
        // Scrolled to the end: the last rows fill the view, and only they are painted.
        const int whole = p.List()->WholeVisibleRows();
        QCOMPARE(p.List()->verticalScrollBar()->maximum(), int(kLines - whole));
        QCOMPARE(p.List()->FirstVisibleRow(), kLines - whole);
        // The end of the painted range is one past its last row, so it equals the line count here.
        QTRY_COMPARE(p.List()->LastPaintedRows().end, kLines);
        QCOMPARE(p.List()->LastPaintedRows().first, kLines - whole);
        // The window stays the same one.
        QCOMPARE(p.toolkit.ListWindow(), list);

        p.toolkit.ListClear();
        QCOMPARE(p.toolkit.ListCount(), std::int64_t(0));
        // Clearing reaches the widget at once, unlike adding, so these checks do not wait.
        QCOMPARE(p.List()->RowCount(), std::int64_t(0));
        QCOMPARE(p.List()->FirstVisibleRow(), std::int64_t(0));
    }

    void listShowsLinesAsStored_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ascii") << QByteArray("C:\\a.txt") << QString("C:\\a.txt");
        QTest::newRow("utf-8") << QByteArray("C:\\caf\xc3\xa9.txt") << QString("C:\\café.txt");
        // The byte 0xff cannot occur in UTF-8. It is shown as the replacement character U+FFFD,
        // while the stored bytes stay as they were.
        QTest::newRow("invalid utf-8")
            << QByteArray("C:\\bad\xff.txt") << QString("C:\\bad") + QChar(0xFFFD) + ".txt";
        QTest::newRow("slash from a backslash name")
            << QByteArray("C:\\a/b.txt") << QString("C:\\a/b.txt");
    }
    void listShowsLinesAsStored() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        Program& p = *program_;
        // Wider than the list: cut at its right edge, never scrolled to.
        const QByteArray wide = "C:\\" + QByteArray(500, 'W');
        // The wide line becomes row 0, for the check at the right edge, and the line under test
        // becomes row 1.
        for (const QByteArray& line : {wide, bytes}) p.AddLine(line.constData());
        QTRY_COMPARE(p.List()->RowCount(), std::int64_t(2));
        QCOMPARE(p.List()->LineText(1), shown);
        // The text for the screen may differ from the name, so the original bytes must remain
        // available.
        QCOMPARE(QByteArray::fromStdString(std::string(p.List()->LineBytes(1))), bytes);
        // New rows in view are painted without being asked for.
        QTRY_COMPARE(p.List()->LastPaintedRows().end, std::int64_t(2));
        QCOMPARE(p.List()->LastPaintedRows().first, std::int64_t(0));

        QVERIFY(!p.List()->horizontalScrollBar()->isVisible());
        QWidget* view = p.List()->viewport();
        const QImage image = view->grab().toImage();
        // Any pixel that differs from this colour counts as text. Row 0 is not the current row, so
        // no highlight can be mistaken for it.
        const QRgb base = view->palette().color(QPalette::Base).rgb();
        bool inkAtRightEdge = false;
        // Looks at the last 8 pixel columns of row 0 only. Text there shows that the line runs on
        // to the edge and is cut, not shortened before it.
        for (int x = view->width() - 8; x < view->width(); ++x) {
            for (int y = 0; y < p.List()->RowHeight(); ++y) {
                inkAtRightEdge |= image.pixel(x * image.width() / view->width(),
                                              y * image.height() / view->height()) != base;
            }
        }
        QVERIFY(inkAtRightEdge);
    }

    // Tests the store alone, without a window.
    void listStoresLinesCompactly() {
        LineStore lines;
        constexpr std::size_t kLines = 200000;
        const std::string line(40, 'x');
        for (std::size_t i = 0; i < kLines; ++i) lines.Append(line);
        QCOMPARE(lines.Count(), std::int64_t(kLines));
        QCOMPARE(lines.Line(kLines - 1), std::string_view(line));
        // The bytes of each line and at most 24 more, plus the chunk being filled.
        const std::size_t bound = kLines * (line.size() + 24) + (std::size_t{1} << 20);
        QVERIFY2(lines.AllocatedBytes() <= bound, qPrintable(QString::number(lines.AllocatedBytes())));

        // A new run starts from the reserved room, and what it stores reads back.
        LineStore reserved;
        // The 200000 lines appended next, 8000000 bytes in all, go beyond both numbers, so the
        // store has to grow. Clear() must give up that growth and keep exactly the reserved room.
        reserved.Reserve(30000, 6000000);
        const std::size_t room = reserved.AllocatedBytes();
        for (std::size_t i = 0; i < kLines; ++i) reserved.Append(line);
        reserved.Clear();
        QCOMPARE(reserved.AllocatedBytes(), room);
        reserved.Append("C:\\again.txt");
        QCOMPARE(reserved.Count(), std::int64_t(1));
        QCOMPARE(reserved.Line(0), std::string_view("C:\\again.txt"));
    }

    // Each row gives the keys, then the current row and the first row in view that they lead to.
    // From no current row, Down chooses row 0; Page Down then goes to 9 and to 18, where the view
    // must start at 9 for row 18 to be its last whole row.
    void listKeysMoveTheCurrentRow_data() {
        // 1000 rows, 10 whole rows in view and a cut eleventh: a page moves 9 rows.
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("first");
        const int up = Qt::Key_Up, down = Qt::Key_Down, pageUp = Qt::Key_PageUp,
                  pageDown = Qt::Key_PageDown, home = Qt::Key_Home, end = Qt::Key_End;
        QTest::newRow("down selects the first row") << QList<int>{down} << 0 << 0;
        QTest::newRow("down moves a row") << QList<int>{down, down} << 1 << 0;
        QTest::newRow("up stops at the first row") << QList<int>{down, up} << 0 << 0;
        QTest::newRow("down past the cut row scrolls a row")
            << QList<int>(11, down) << 10 << 1;
        QTest::newRow("page down keeps a row of the page") << QList<int>{down, pageDown} << 9 << 0;
        QTest::newRow("page down past the view")
            << QList<int>{down, pageDown, pageDown} << 18 << 9;
        QTest::newRow("page up stops at the first row")
            << QList<int>{down, pageDown, pageUp, pageUp} << 0 << 0;
        QTest::newRow("end shows the last page") << QList<int>{end} << 999 << 990;
        QTest::newRow("down stops at the last row") << QList<int>{end, down} << 999 << 990;
        // 999 - 9 = 990, which is already the top row in view, so nothing scrolls; the tenth Up in
        // the next case goes to 989 and takes the view with it.
        QTest::newRow("page up from the end") << QList<int>{end, pageUp} << 990 << 990;
        QTest::newRow("up above the view scrolls a row")
            << (QList<int>{end} + QList<int>(10, up)) << 989 << 989;
        QTest::newRow("home after end") << QList<int>{end, home} << 0 << 0;
    }
    void listKeysMoveTheCurrentRow() {
        QFETCH(QList<int>, keys);
        QFETCH(int, current);
        QFETCH(int, first);
        Program& p = *program_;
        ResultListWidget* list = p.List();
        constexpr int kLines = 1000;
        for (int i = 0; i < kLines; ++i) p.AddLine(("C:\\" + std::to_string(i)).c_str());
        QTRY_COMPARE(list->RowCount(), std::int64_t(kLines));
        // The part of the list's height that its border takes. It is added to the wanted height so
        // that the rows themselves get exactly ten and a half.
        const int frame = list->height() - list->viewport()->height();
        const int rowHeight = list->RowHeight();
        p.toolkit.MoveWindow(p.toolkit.ListWindow(), 0, 0, p.toolkit.ClientWidth(),
                             frame + 10 * rowHeight + rowHeight / 2, 1);
        QCOMPARE(list->WholeVisibleRows(), 10);
        // -1 means that no row is current, which is the state the data rows start from.
        QCOMPARE(list->CurrentRow(), std::int64_t(-1));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(list));

        for (int key : keys) PressKey(p.Window(), Qt::Key(key));

        QCOMPARE(list->CurrentRow(), std::int64_t(current));
        QCOMPARE(list->FirstVisibleRow(), std::int64_t(first));
        // A paint draws the rows in view, the cut one too, and shows the current one highlighted.
        const QImage image = list->viewport()->grab().toImage();
        QCOMPARE(list->LastPaintedRows().first, std::int64_t(first));
        // The painted range includes the cut eleventh row, but ends with the lines: from row 0 it
        // ends at 11, from row 990 at 1000 and not 1001.
        QCOMPARE(list->LastPaintedRows().end, std::int64_t(std::min(first + 11, kLines)));
        const auto colourOfRow = [&](int row) {
            // Samples the middle of the row, two pixels from the right edge, where these short
            // lines have no text and only the background shows.
            const int y = (row - first) * rowHeight + rowHeight / 2;
            return image.pixelColor((list->viewport()->width() - 2) * image.width() /
                                        list->viewport()->width(),
                                    y * image.height() / list->viewport()->height());
        };
        QCOMPARE(colourOfRow(current), list->palette().color(QPalette::Highlight));
        // A neighbour that is surely in view: the row above, or the row below when the current one
        // is at the top. Current 9 with first 0 gives 8; current 990 with first 990 gives 991.
        const int other = current == first ? current + 1 : current - 1;
        QCOMPARE(colourOfRow(other), list->palette().color(QPalette::Base));
    }

    void listClickMakesARowCurrent() {
        Program& p = *program_;
        ResultListWidget* list = p.List();
        for (int i = 0; i < 1000; ++i) p.AddLine(("C:\\" + std::to_string(i)).c_str());
        QTRY_COMPARE(list->RowCount(), std::int64_t(1000));
        list->verticalScrollBar()->setValue(100);
        // Focus is taken away so that the check after the click shows that the click itself brings
        // it back.
        list->clearFocus();
        const int rowHeight = list->RowHeight();

        // One pixel into the fourth row in view. With row 100 at the top this is row 103.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(10, 3 * rowHeight + 1));
        QCOMPARE(list->CurrentRow(), std::int64_t(103));
        QVERIFY(list->hasFocus());
        PressKey(p.Window(), Qt::Key_Down);
        QCOMPARE(list->CurrentRow(), std::int64_t(104));

        // A new run has no current row, and a click below the last row chooses none.
        p.toolkit.ListClear();
        QCOMPARE(list->CurrentRow(), std::int64_t(-1));
        p.AddLine("C:\\only.txt");
        QTRY_COMPARE(list->RowCount(), std::int64_t(1));
        // The same point as before, but with one line in the list it lies in the empty area.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(10, 3 * rowHeight + 1));
        QCOMPARE(list->CurrentRow(), std::int64_t(-1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(10, 1));
        QCOMPARE(list->CurrentRow(), std::int64_t(0));
    }

private:
    // Declared before the program and so destroyed after it, the same order as in cleanup().
    std::unique_ptr<TempTree> tree_;
    std::unique_ptr<Program> program_;
};

}  // namespace halvory::testing

// Supplies main() with a QApplication, which the widgets need. The include after it brings in the
// generated code for the Q_OBJECT class, which has to be compiled here because the class is
// defined in a source file and not in a header.
QTEST_MAIN(halvory::testing::QtToolkitTest)
#include "qt_toolkit_test.moc"
