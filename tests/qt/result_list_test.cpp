// The result list once results are in it, in the real window on Qt's offscreen platform: the
// extended selection and what each gesture selects, copy, the context menu and its commands,
// opening results (through a URL handler of the test's own, so that nothing is launched), the
// tooltip of a cut row, and what assistive technology reads through the accessible interfaces.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <QUrl>
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/posix/native_path.h"
#include "platform/posix/posix_file_search.h"
#include "platform/qt/input_prompt.h"
#include "platform/qt/qt_toolkit.h"
#include "platform/qt/result_actions.h"
#include "platform/qt/result_list_widget.h"
#include "platform/qt/status_strip.h"
#include "tests/qt/qt_program.h"
#include "tests/qt/when.h"
#include "tests/support/temp_tree.h"
#include "window/form1.h"

namespace halvory::testing {
namespace {

using qt::ResultListWidget;

// The program as main() builds it, with rows to act on.
struct Program : QtProgram {
    using QtProgram::QtProgram;

    // Lines "C:\row000" on; the list sized to 10 whole rows and a cut eleventh.
    void AddRows(int count) {
        // AddLine only hands a line over. The row count is retried until the list has caught up,
        // because the height computed next depends on rows being there.
        for (int i = 0; i < count; ++i) AddLine(RowLine(i));
        QTRY_COMPARE(List()->RowCount(), std::int64_t(count));
        // What the list's own height adds around its viewport. With a row height of 20 the list
        // gets frame + 200 + 10, so the viewport shows ten whole rows and half of an eleventh. The
        // expected pages and scroll positions of the gesture test rest on this.
        const int frame = List()->height() - List()->viewport()->height();
        toolkit.MoveWindow(toolkit.ListWindow(), 0, 0, toolkit.ClientWidth(),
                           frame + 10 * List()->RowHeight() + List()->RowHeight() / 2, 1);
    }
    static std::string RowLine(int i) {
        // Room enough for any int: six characters of prefix, at most eleven of number and the
        // terminator. %03d is a minimum width, so row 7 is "C:\row007" and row 123456 is
        // "C:\row123456".
        char line[32];
        std::snprintf(line, sizeof line, "C:\\row%03d", i);
        return line;
    }
};

// The selection as "first-last" ranges, rows counted from 0: "2-4,7".
QString RangesText(const ResultListWidget& list) {
    // A range's end is one past its last row, so {2, 5} is written "2-4" and {7, 8} is written
    // "7". An empty selection gives an empty string.
    QStringList parts;
    for (const results::RowSelection::Range& range : list.Selection().Ranges()) {
        parts << (range.end - range.first == 1
                      ? QString::number(range.first)
                      : QString("%1-%2").arg(range.first).arg(range.end - 1));
    }
    return parts.join(',');
}

// The point is in viewport coordinates, as the mouse functions of QTest expect when given the
// viewport. The row should be in view, or a click sent there misses the viewport.
QPoint RowCentre(const ResultListWidget& list, std::int64_t row) {
    return list.RowRect(row).center();
}

// "click 3", "shift+click 6", "ctrl+shift+click 7", "right 8", "shift+down", "ctrl+a", ...
// Colours alike within what antialiasing and a translucent frame change.
bool Near(const QColor& a, const QColor& b) {
    // Each channel may differ by up to 6 of 255: a red of 100 matches 106 but not 107. One channel
    // out of tolerance is enough to make the colours differ.
    return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6 &&
           std::abs(a.blue() - b.blue()) <= 6;
}

// Plays one gesture. The word before the space is split at "+": its last part is the action and
// the parts before it are modifiers, where anything but "shift" counts as Ctrl. The number after
// the space is the row and is read for mouse actions only, so "ctrl+shift+click 7" clicks row 7
// with both modifiers held.
void Gesture(ResultListWidget& list, const QString& gesture) {
    const QStringList words = gesture.split(' ');
    QStringList keys = words[0].split('+');
    Qt::KeyboardModifiers mods;
    QString action = keys.takeLast();
    for (const QString& key : keys) {
        mods |= key == "shift" ? Qt::ShiftModifier : Qt::ControlModifier;
    }
    if (action == "click" || action == "right") {
        QTest::mouseClick(list.viewport(), action == "click" ? Qt::LeftButton : Qt::RightButton,
                          mods, RowCentre(list, words[1].toInt()));
        // A right-click leaves the context menu open. It is closed here so that the next gesture
        // reaches the list and not a popup.
        if (list.ContextMenu()) list.ContextMenu()->close();
        return;
    }
    // The lookup below uses at(), so a misspelt key name throws instead of silently sending
    // nothing.
    const std::map<QString, Qt::Key> named = {
        {"down", Qt::Key_Down}, {"up", Qt::Key_Up},   {"pagedown", Qt::Key_PageDown},
        {"pageup", Qt::Key_PageUp}, {"home", Qt::Key_Home}, {"end", Qt::Key_End},
        {"space", Qt::Key_Space}, {"a", Qt::Key_A},
    };
    // The key goes to the top-level window, not to the list, so that it takes the normal route
    // through shortcuts and the focus widget. The list must therefore have the focus for the key
    // to act on it.
    QTest::keyClick(list.window()->windowHandle(), named.at(action), mods);
}

// The files the list opened, as URLs, instead of the desktop opening them.
class UrlRecorder final : public QObject {
    Q_OBJECT

public:
    // In the order they were opened, repeats included, so a test can tell one opening from two.
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.append(url); }
};

}  // namespace

// Qt Test runs each private slot as a test, with init() before and cleanup() after it, and does so
// again for each row of a _data function. Each data row therefore starts with an empty list and a
// tree of its own.
class ResultListTest : public QObject {
    Q_OBJECT

private slots:
    // The tree comes first because the program is constructed on it. The recorder is a plain
    // member that lives through the whole run, so its URLs from the test before have to be
    // cleared.
    void init() {
        tree_ = std::make_unique<TempTree>();
        program_ = std::make_unique<Program>(*tree_);
        recorder_.urls.clear();
        // Replaces the opener of the list's actions. It receives a native path, records it as a
        // file URL and answers that the opening worked, so the list has no problem to report. It
        // captures this, which outlives program_.
        program_->List()->Actions().SetOpener([this](const std::string& path, std::string&) {
            recorder_.open(QUrl::fromLocalFile(QString::fromStdString(path)));
            return results::ResultShell::Opened::Yes;
        });
    }
    // Takes down in the reverse order of init(): the program goes before the directory tree it
    // works on.
    void cleanup() {
        CancelWhens();
        program_.reset();
        tree_.reset();
    }

    // Each row gives the gestures played on a fresh list of 1000 rows, the ranges selected
    // afterwards as RangesText() writes them, the current row, and the first row in view.
    void gesturesSelectRanges_data() {
        QTest::addColumn<QStringList>("gestures");
        QTest::addColumn<QString>("ranges");
        QTest::addColumn<int>("current");
        // The first row in view, where a row checks it (-1: not checked).
        QTest::addColumn<int>("first");
        QTest::newRow("click selects one row") << QStringList{"click 3"} << "3" << 3 << -1;
        QTest::newRow("shift+click extends from the anchor")
            << QStringList{"click 3", "shift+click 6"} << "3-6" << 6 << -1;
        QTest::newRow("shift+click above the anchor")
            << QStringList{"click 6", "shift+click 2"} << "2-6" << 2 << -1;
        // The anchor stays at 6 through both shift+clicks: the first selects 6-8, the second
        // replaces that with 4-6.
        QTest::newRow("shift+click again keeps the anchor")
            << QStringList{"click 6", "shift+click 8", "shift+click 4"} << "4-6" << 4 << -1;
        QTest::newRow("ctrl+click toggles rows on")
            << QStringList{"click 3", "ctrl+click 6", "ctrl+click 8"} << "3,6,8" << 8 << -1;
        // The row toggled off still becomes the current row, so the current row need not be a
        // selected one.
        QTest::newRow("ctrl+click toggles a row off")
            << QStringList{"click 3", "ctrl+click 4", "ctrl+click 3"} << "4" << 3 << -1;
        // Rows 3 and 5 are two ranges until 4 fills the gap. They must then merge into one, or the
        // text would read "3,4,5".
        QTest::newRow("ctrl+click joins touching rows")
            << QStringList{"click 3", "ctrl+click 5", "ctrl+click 4"} << "3-5" << 4 << -1;
        // Ctrl+click moves the anchor to 5, and a plain shift+click replaces the whole selection,
        // so row 1 drops out. With Ctrl held as well, in the next case, row 1 stays.
        QTest::newRow("shift+click from the row last ctrl+clicked")
            << QStringList{"click 1", "ctrl+click 5", "shift+click 7"} << "5-7" << 7 << -1;
        QTest::newRow("ctrl+shift+click adds a range")
            << QStringList{"click 1", "ctrl+click 5", "ctrl+shift+click 7"} << "1,5-7" << 7 << -1;
        // With no row current the first Down goes to row 0 instead of moving on from somewhere.
        QTest::newRow("down selects the first row") << QStringList{"down"} << "0" << 0 << 0;
        // A page moves the whole rows in view less one; the cut row counts as out of view.
        const QStringList elevenDowns(11, "down"), tenUps(10, "up");
        QTest::newRow("down moves a row") << QStringList{"down", "down"} << "1" << 1 << 0;
        QTest::newRow("up stops at the first row") << QStringList{"down", "up"} << "0" << 0 << 0;
        // The first Down lands on row 0, so the eleventh lands on row 10, the cut one. Showing it
        // whole takes one row of scrolling, which leaves rows 1 to 10 in view.
        QTest::newRow("down past the cut row scrolls a row") << elevenDowns << "10" << 10 << 1;
        // Ten whole rows less one is a step of nine: 0 to 9. Row 9 is still wholly in view, so
        // nothing scrolls.
        QTest::newRow("page down keeps a row of the page")
            << QStringList{"down", "pagedown"} << "9" << 9 << 0;
        // The second page goes from 9 to 18, and the view scrolls just far enough to have 18 as
        // its last whole row: 18 - 9 = 9.
        QTest::newRow("page down past the view")
            << QStringList{"down", "pagedown", "pagedown"} << "18" << 18 << 9;
        QTest::newRow("page up stops at the first row")
            << QStringList{"down", "pagedown", "pageup", "pageup"} << "0" << 0 << 0;
        // The last row sits at the bottom of ten whole rows, so the view starts at 1000 - 10 =
        // 990.
        QTest::newRow("end shows the last page") << QStringList{"end"} << "999" << 999 << 990;
        QTest::newRow("down stops at the last row")
            << QStringList{"end", "down"} << "999" << 999 << 990;
        // A page up from 999 is nine rows, to 990, which is already the first row in view.
        QTest::newRow("page up from the end")
            << QStringList{"end", "pageup"} << "990" << 990 << 990;
        // Nine Ups reach 990, the top of the view. The tenth goes to 989 and pulls the view up by
        // one row.
        QTest::newRow("up above the view scrolls a row")
            << QStringList{"end"} + tenUps << "989" << 989 << 989;
        QTest::newRow("home after end") << QStringList{"end", "home"} << "0" << 0 << 0;
        QTest::newRow("shift+down extends")
            << QStringList{"down", "shift+down", "shift+down"} << "0-2" << 2 << -1;
        // From the anchor 5 the current row goes to 6, back to 5, then to 4. The range turns over
        // at the anchor, which stays selected.
        QTest::newRow("shift+up back over the anchor")
            << QStringList{"click 5", "shift+down", "shift+up", "shift+up"} << "4-5" << 4 << -1;
        QTest::newRow("shift+end to the last row")
            << QStringList{"click 2", "shift+end"} << "2-999" << 999 << -1;
        QTest::newRow("shift+home to the first row")
            << QStringList{"click 4", "shift+home"} << "0-4" << 0 << -1;
        QTest::newRow("shift+page down")
            << QStringList{"click 0", "shift+pagedown"} << "0-9" << 9 << -1;
        // Down goes on from the current row 3, not from the anchor 2, and so selects 4 alone.
        QTest::newRow("a plain key ends the range")
            << QStringList{"click 2", "shift+down", "down"} << "4" << 4 << -1;
        // The selection stays at row 2 while the current row walks on to 4. The next case toggles
        // that row on with Ctrl+Space.
        QTest::newRow("ctrl+down moves the current row alone")
            << QStringList{"click 2", "ctrl+down", "ctrl+down"} << "2" << 4 << -1;
        QTest::newRow("ctrl+space toggles the current row")
            << QStringList{"click 2", "ctrl+down", "ctrl+down", "ctrl+space"} << "2,4" << 4 << -1;
        QTest::newRow("space selects the current row alone")
            << QStringList{"click 2", "shift+down", "ctrl+down", "space"} << "4" << 4 << -1;
        // Selecting everything leaves the current row at 2 and does not move it to either end.
        QTest::newRow("ctrl+a selects every row")
            << QStringList{"click 2", "ctrl+a"} << "0-999" << 2 << -1;
        // A press on a selected row has to keep the selection, since a drag may follow, as the
        // drag test checks. Only the complete click narrows it to the row.
        QTest::newRow("a click in a selection selects that row")
            << QStringList{"ctrl+a", "click 7"} << "7" << 7 << -1;
        QTest::newRow("right-click outside the selection selects the row")
            << QStringList{"click 2", "shift+click 4", "right 8"} << "8" << 8 << -1;
        // The current row moves to the row clicked although the selection is left alone.
        QTest::newRow("right-click inside the selection keeps it")
            << QStringList{"click 2", "shift+click 4", "right 3"} << "2-4" << 3 << -1;
    }
    void gesturesSelectRanges() {
        QFETCH(QStringList, gestures);
        QFETCH(QString, ranges);
        QFETCH(int, current);
        QFETCH(int, first);
        Program& p = *program_;
        // Far more rows than fit in the view, so that the page, End and scroll cases have room to
        // move.
        constexpr int kRows = 1000;
        p.AddRows(kRows);
        ResultListWidget& list = *p.List();
        // The expected numbers assume ten whole rows, no current row and the focus on the list.
        // Checking this first separates a wrong setup from a wrong gesture.
        QCOMPARE(list.WholeVisibleRows(), 10);
        QCOMPARE(list.CurrentRow(), std::int64_t(-1));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(&list));
        for (const QString& gesture : gestures) Gesture(list, gesture);
        QCOMPARE(RangesText(list), ranges);
        QCOMPARE(list.CurrentRow(), std::int64_t(current));
        // Cases with -1 are about the selection only. The painting checks below need the first row
        // in view and a selection of the current row alone.
        if (first < 0) return;

        QCOMPARE(list.FirstVisibleRow(), std::int64_t(first));
        // A paint draws the rows in view, the cut one too, and shows the current one highlighted.
        const QImage image = list.viewport()->grab().toImage();
        QCOMPARE(list.LastPaintedRows().first, std::int64_t(first));
        // The end is one past the last row painted: ten whole rows and the cut one make first +
        // 11. At the end of the list there is no cut row, so 990 + 11 is held to 1000.
        QCOMPARE(list.LastPaintedRows().end, std::int64_t(std::min(first + 11, kRows)));
        const int rowHeight = list.RowHeight();
        const auto colourOfRow = [&](int row) {
            // The middle of the row, counted from the top of the viewport. The point is then
            // scaled to the image, which has more pixels than the viewport on a scaled screen. Two
            // units from the right edge keeps it clear of the text.
            const int y = (row - first) * rowHeight + rowHeight / 2;
            return image.pixelColor((list.viewport()->width() - 2) * image.width() /
                                        list.viewport()->width(),
                                    y * image.height() / list.viewport()->height());
        };
        // The current row's focus frame tints it a little.
        QVERIFY(Near(colourOfRow(current), list.palette().color(QPalette::Highlight)));
        // A neighbour that is sure to be in view: the row below when the current row is at the
        // top, otherwise the row above. For 999 with 990 on top that is 998. It is not selected,
        // so it must have exactly the base colour.
        const int other = current == first ? current + 1 : current - 1;
        QCOMPARE(colourOfRow(other), list.palette().color(QPalette::Base));
    }

    // The row the keys act on is framed whenever the list has the focus, selected or not; with
    // no row current the list itself is; without the focus nothing is.
    void focusFrameMarksWhereTheKeysAct() {
        Program& p = *program_;
        p.AddRows(100);
        ResultListWidget& list = *p.List();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(&list));
        const int rowHeight = list.RowHeight();
        const QColor base = list.palette().color(QPalette::Base);
        // The frame's edge, on the top line of a row (or of the list), right of any text.
        const auto edge = [&](int row) {
            // The viewport is grabbed anew on each call, so every check sees the focus and the
            // selection as they are at that moment.
            const QImage image = list.viewport()->grab().toImage();
            const double scale = double(image.width()) / list.viewport()->width();
            return image.pixelColor(int((list.viewport()->width() - 20) * scale),
                                    int(((row - list.FirstVisibleRow()) * rowHeight) * scale));
        };
        QVERIFY2(!Near(edge(0), base), "no row is current: the list is framed");
        // Down selects row 0 and Ctrl+Down moves only the current row to 1. That separates the
        // selected row from the one the keys act on, so the frame can be told apart from the
        // highlight.
        Gesture(list, "down");
        Gesture(list, "ctrl+down");
        QCOMPARE(list.CurrentRow(), std::int64_t(1));
        QVERIFY2(!Near(edge(1), base), "an unselected current row is framed");
        QVERIFY2(Near(edge(0), list.palette().color(QPalette::Highlight)),
                 "a selected row that is not current is not");
        Gesture(list, "down");
        // Now row 2 is both selected and current. Its top line must differ from the plain
        // highlight, or the frame would not be visible on a selected row.
        QVERIFY2(!Near(edge(2), list.palette().color(QPalette::Highlight)),
                 "the only selected row is framed too");
        // Row 2 stays selected and current, so the same pixel going back to the plain highlight
        // shows that the frame alone depended on the focus.
        list.clearFocus();
        QTRY_VERIFY(!list.hasFocus());
        QVERIFY2(Near(edge(2), list.palette().color(QPalette::Highlight)),
                 "without the focus no frame");
    }

    void listClickMakesARowCurrent() {
        Program& p = *program_;
        ResultListWidget* list = p.List();
        for (int i = 0; i < 1000; ++i) p.AddLine(("C:\\" + std::to_string(i)).c_str());
        QTRY_COMPARE(list->RowCount(), std::int64_t(1000));
        // The scroll bar counts in rows: at 100, row 100 is the topmost, and a click just inside
        // the fourth row down hits 103.
        list->verticalScrollBar()->setValue(100);
        // Taken away so that the hasFocus() check below shows that the click itself gave it back.
        list->clearFocus();
        const int rowHeight = list->RowHeight();

        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(10, 3 * rowHeight + 1));
        QCOMPARE(list->CurrentRow(), std::int64_t(103));
        QVERIFY(list->hasFocus());
        Gesture(*list, "down");
        QCOMPARE(list->CurrentRow(), std::int64_t(104));

        // A new run has no current row, and a click below the last row chooses none.
        p.toolkit.ListClear();
        // Checked without waiting: the current row must be gone as soon as ListClear() returns.
        QCOMPARE(list->CurrentRow(), std::int64_t(-1));
        p.AddLine("C:\\only.txt");
        QTRY_COMPARE(list->RowCount(), std::int64_t(1));
        // The same point as before, three rows down, is now empty space below the only row.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(10, 3 * rowHeight + 1));
        QCOMPARE(list->CurrentRow(), std::int64_t(-1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(10, 1));
        QCOMPARE(list->CurrentRow(), std::int64_t(0));
    }



    void selectionOutlivesNewRowsAndGoesWithAClear() {
        Program& p = *program_;
        ResultListWidget& list = *p.List();
        // Every row of a million selected is one range.
        constexpr int kRows = 1000000;
        // Redrawing is turned off with 0 while the million lines go in and on again with 1
        // afterwards.
        p.toolkit.SendMessageA(p.toolkit.ListWindow(), WM_SETREDRAW, 0, 0);
        for (int i = 0; i < kRows; ++i) p.AddLine(Program::RowLine(i));
        p.toolkit.SendMessageA(p.toolkit.ListWindow(), WM_SETREDRAW, 1, 0);
        QTRY_COMPARE(list.RowCount(), std::int64_t(kRows));
        Gesture(list, "ctrl+a");
        // Select all has to be stored as a single range from 0 to 1000000. One entry a row would
        // give the same count but fail here.
        QCOMPARE(list.Selection().Ranges().size(), std::size_t(1));
        QCOMPARE(list.Selection().Count(), std::int64_t(kRows));
        Gesture(list, "click 3");
        Gesture(list, "shift+click 5");

        // Rows handed over later leave the selection as it is.
        for (int i = 0; i < 100; ++i) p.AddLine("C:\\later");
        // The later rows are waited for first. Otherwise the checks below could pass before the
        // rows had reached the list at all.
        QTRY_COMPARE(list.RowCount(), std::int64_t(kRows + 100));
        QCOMPARE(RangesText(list), QString("3-5"));
        QCOMPARE(list.CurrentRow(), std::int64_t(5));
        QCOMPARE(list.AnchorRow(), std::int64_t(3));

        p.toolkit.ListClear();
        QVERIFY(list.Selection().Empty());
        QCOMPARE(list.CurrentRow(), std::int64_t(-1));
        p.AddRows(20);
        QVERIFY(list.Selection().Empty());
        // With neither a current row nor an anchor, Shift+Down starts afresh at row 0. An anchor
        // left over from before the clear would show up here as a longer range.
        Gesture(list, "shift+down");
        QCOMPARE(RangesText(list), QString("0"));
    }

    void copyPutsTheSelectedLinesAndTheirFiles() {
        Program& p = *program_;
        // Only some of the lines below have a file on disk; "bad\xff" has none. Copying works from
        // the line and does not need the file to exist.
        tree_->Files({"one.txt", "sub/two words.txt", "back\\slash.txt"});
        // As the walk lists them: the backslash in a name shows as a slash.
        const std::vector<std::string> lines = {"C:\\one.txt", "C:\\sub\\two words.txt",
                                                "C:\\back/slash.txt", "C:\\sub\\.", "C:\\bad\xff"};
        for (const std::string& line : lines) p.AddLine(line);
        QTRY_COMPARE(p.List()->RowCount(), std::int64_t(lines.size()));
        // A marker text, so that an unwanted copy would be noticed.
        QGuiApplication::clipboard()->setText("before");
        // Nothing selected: Ctrl+C leaves the clipboard as it was.
        Gesture(*p.List(), "down");
        // Down selected row 0 and this toggles it off again, leaving a current row but an empty
        // selection.
        Gesture(*p.List(), "ctrl+space");
        QTest::keyClick(p.Window()->windowHandle(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("before"));

        Gesture(*p.List(), "click 1");
        Gesture(*p.List(), "shift+click 4");
        QTest::keyClick(p.Window()->windowHandle(), Qt::Key_C, Qt::ControlModifier);
        // The clipboard keeps ownership of this object. The pointer is used again after the list
        // is cleared, which works as long as nothing else is put on the clipboard in between.
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data);
        QCOMPARE(data->text(),
                 QString("C:\\sub\\two words.txt\nC:\\back/slash.txt\nC:\\sub\\.\nC:\\bad") +
                     QChar(0xFFFD));
        // The root is percent-encoded as the URLs are, with "/" left as it is, so the comparison
        // also holds for a temporary directory with unusual characters in its path.
        const QByteArray root =
            QUrl::toPercentEncoding(QString::fromStdString(tree_->Root().string()), "/");
        // Each URL ends in CR LF, the last one too. A space becomes %20, a backslash in a name %5C
        // and the byte that is no UTF-8 %FF, so the raw name survives. The "." entry of a folder
        // becomes the folder itself.
        QCOMPARE(data->data("text/uri-list"), "file://" + root + "/sub/two%20words.txt\r\n" +
                                                  "file://" + root + "/back%5Cslash.txt\r\n" +
                                                  "file://" + root + "/sub\r\n" + "file://" + root +
                                                  "/bad%FF\r\n");
        const QList<QUrl> urls = data->urls();
        QCOMPARE(urls.size(), 4);
        QCOMPARE(urls[1].toLocalFile(),
                 QString::fromStdString(tree_->Root().string()) + "/back\\slash.txt");
        // This format has the word "copy" on its first line, then one URL a line, separated by a
        // bare newline and with none after the last.
        const QByteArray files = "copy\nfile://" + root + "/sub/two%20words.txt\nfile://" + root +
                                 "/back%5Cslash.txt\nfile://" + root + "/sub\nfile://" + root +
                                 "/bad%FF";
        QCOMPARE(data->data("x-special/gnome-copied-files"), files);
        // The copy is the rows' own: a new run leaves it as it was.
        p.toolkit.ListClear();
        QCOMPARE(data->data("x-special/gnome-copied-files"), files);
        // The plain text is UTF-8, where the replacement character U+FFFD is the three bytes EF BF
        // BD.
        QCOMPARE(data->data("text/plain"),
                 "C:\\sub\\two words.txt\nC:\\back/slash.txt\nC:\\sub\\.\nC:\\bad\xEF\xBF\xBD");

        // As Linux paths, the byte that is no UTF-8 is written as an escape.
        for (const std::string& line : lines) p.AddLine(line);
        QTRY_COMPARE(p.List()->RowCount(), std::int64_t(lines.size()));
        Gesture(*p.List(), "click 0");
        Gesture(*p.List(), "shift+click 4");
        QTest::keyClick(p.Window()->windowHandle(), Qt::Key_C,
                        Qt::ControlModifier | Qt::ShiftModifier);
        const QString home = QString::fromStdString(tree_->Root().string());
        // Only what a shell would misread is quoted: a space or a backslash brings single quotes,
        // the invalid byte the $'...' form with \xFF. Unlike the URLs, the path of the "." entry
        // keeps its "/." ending.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 home + "/one.txt\n'" + home + "/sub/two words.txt'\n'" + home +
                     "/back\\slash.txt'\n" + home + "/sub/.\n$'" + home + "/bad\\xFF'");
    }

    void contextMenuCommandsActOnTheRows() {
        Program& p = *program_;
        // The second file has a real backslash in its name. Its line shows that as "a/b.txt", so
        // the commands have to turn it back to find the file.
        tree_->Files({"etc/ssh/sshd_config", "a\\b.txt"});
        p.AddLine("C:\\etc\\ssh\\sshd_config");
        p.AddLine("C:\\a/b.txt");
        QTRY_COMPARE(p.List()->RowCount(), std::int64_t(2));
        ResultListWidget& list = *p.List();

        // The Menu key and Shift+F10 open it on the current row, with every command.
        Gesture(list, "down");
        // Both keys must give the same menu, so the same checks run for each.
        for (const auto& [key, mods] :
             {std::pair{Qt::Key_Menu, Qt::KeyboardModifiers()},
              std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
            QTest::keyClick(p.Window()->windowHandle(), key, mods);
            QTRY_VERIFY(list.ContextMenu() && list.ContextMenu()->isVisible());
            QStringList texts;
            for (QAction* action : list.ContextMenu()->actions()) {
                if (!action->isSeparator()) texts << action->text();
            }
            QCOMPARE(texts, (QStringList{"&Open", "Open &With\u2026", "Open Containing &Folder",
                                         "&Copy", "Copy &Linux Path"}));
            // The menu has to cover the centre of row 0, the current row, in screen coordinates. A
            // keyboard event has no useful mouse position, so the place must come from the row.
            QVERIFY(list.ContextMenu()->geometry().contains(
                list.viewport()->mapToGlobal(list.RowRect(0).center())));
            list.ContextMenu()->close();
            // The menu goes away some time after close(). Without this wait the next key could
            // find the old menu and pass on it.
            QTRY_VERIFY(!list.ContextMenu());
        }

        // Copy Linux Path: the native paths of the selected rows, "/" back to "\", quoted for
        // a shell where they must be; Ctrl+Shift+C does the same.
        Gesture(list, "shift+down");
        QTest::keyClick(p.Window()->windowHandle(), Qt::Key_Menu);
        QTRY_VERIFY(list.ContextMenu());
        // Copy Linux Path is the last entry, as the list of texts above checks.
        list.ContextMenu()->actions().last()->trigger();
        const QString root = QString::fromStdString(tree_->Root().string());
        const QString linuxPaths = root + "/etc/ssh/sshd_config\n'" + root + "/a\\b.txt'";
        QCOMPARE(QGuiApplication::clipboard()->text(), linuxPaths);

        // A right-click opens it too; Open opens the row it was opened on.
        QTest::mouseClick(list.viewport(), Qt::RightButton, {}, RowCentre(list, 1));
        QTRY_VERIFY(list.ContextMenu() && list.ContextMenu()->isVisible());
        // Both rows are still selected, since the right-click was inside the selection, yet Open
        // must act only on the row that was clicked.
        list.ContextMenu()->actions().first()->trigger();
        QCOMPARE(recorder_.urls, QList<QUrl>{QUrl::fromLocalFile(root + "/a\\b.txt")});

        list.ContextMenu()->close();
        QTRY_VERIFY(!list.ContextMenu());
        Gesture(list, "click 0");
        Gesture(list, "shift+click 1");
        // The clipboard already holds the expected paths from the menu command. Overwriting them
        // makes sure that the shortcut is what puts them there.
        QGuiApplication::clipboard()->setText("before");
        QTest::keyClick(p.Window()->windowHandle(), Qt::Key_C,
                        Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), linuxPaths);
    }

    void dragOffersTheSelectedRowsAsFilesAndText() {
        Program& p = *program_;
        tree_->Files({"one.txt", "two.txt", "three.txt"});
        for (const char* line : {"C:\\one.txt", "C:\\two.txt", "C:\\three.txt"}) p.AddLine(line);
        QTRY_COMPARE(p.List()->RowCount(), std::int64_t(3));
        ResultListWidget& list = *p.List();
        Gesture(list, "click 1");
        Gesture(list, "shift+click 2");

        // A press on a selected row keeps the selection; moving on drags all of it.
        const QPoint from = RowCentre(list, 1);
        // A press without its release: this is the moment where a list would normally narrow the
        // selection to the row.
        QTest::mousePress(list.viewport(), Qt::LeftButton, {}, from);
        QCOMPARE(RangesText(list), QString("1-2"));
        // Built by hand because a move has no button of its own, only the left one held down.
        // Forty pixels is well beyond Qt's default distance for starting a drag.
        QMouseEvent move(QEvent::MouseMove, from + QPoint(0, 40),
                         list.viewport()->mapToGlobal(from + QPoint(0, 40)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &move);
        // The offscreen platform ends a drag at once; the drag object stays until deleted later.
        const QDrag* drag = list.findChild<QDrag*>();
        QVERIFY(drag);
        const QString root = QString::fromStdString(tree_->Root().string());
        // Row 0 is not selected and must be missing from both forms: the text has the lines as
        // shown, the URLs have the native paths.
        QCOMPARE(drag->mimeData()->text(), QString("C:\\two.txt\nC:\\three.txt"));
        QCOMPARE(drag->mimeData()->urls(), (QList<QUrl>{QUrl::fromLocalFile(root + "/two.txt"),
                                                        QUrl::fromLocalFile(root + "/three.txt")}));
        // The release that follows a drag must not count as a click, which would leave only one
        // row selected.
        QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, from + QPoint(0, 40));
        QCOMPARE(RangesText(list), QString("1-2"));
    }

    void openStartsTheDefaultApplicationWithTheFile_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("opened");  // below the tree's root
        QTest::newRow("file") << "C:\\sub\\two words.txt"
                              << "/sub/two words.txt";
        QTest::newRow("folder") << "C:\\sub"
                                << "/sub";
        // Both "." and ".." are resolved before opening: "sub\." opens sub, and so does
        // "sub\deeper\..".
        QTest::newRow("the folder's own entry") << "C:\\sub\\."
                                                << "/sub";
        QTest::newRow("the parent's entry") << "C:\\sub\\deeper\\.."
                                            << "/sub";
        // The separators in a line are backslashes, so a slash can only come from a name and is
        // turned back into the backslash it has on disk.
        QTest::newRow("a name with a backslash") << "C:\\back/slash.txt"
                                                 << "/back\\slash.txt";
    }
    void openStartsTheDefaultApplicationWithTheFile() {
        QFETCH(QString, line);
        QFETCH(QString, opened);
        Program& p = *program_;
        tree_->Files({"sub/two words.txt", "sub/deeper/x", "back\\slash.txt"});
        p.AddLine(line.toStdString());
        QTRY_COMPARE(p.List()->RowCount(), std::int64_t(1));
        const QUrl expected =
            QUrl::fromLocalFile(QString::fromStdString(tree_->Root().string()) + opened);

        // Nothing is opened by selecting.
        Gesture(*p.List(), "down");
        // Selecting has no delayed effect to wait for here, so the list of URLs is read at once.
        // Return and the double-click below must then add exactly one opening each, which makes
        // the same URL appear twice.
        QVERIFY(recorder_.urls.isEmpty());
        QTest::keyClick(p.Window()->windowHandle(), Qt::Key_Return);
        QCOMPARE(recorder_.urls, QList<QUrl>{expected});
        QTest::mouseDClick(p.List()->viewport(), Qt::LeftButton, {}, RowCentre(*p.List(), 0));
        QCOMPARE(recorder_.urls, (QList<QUrl>{expected, expected}));
    }

    void aResultThatIsGoneIsReportedByName() {
        Program& p = *program_;
        // No file is created for this line, so both commands meet a path that does not exist.
        p.AddLine("C:\\gone.txt");
        QTRY_COMPARE(p.List()->RowCount(), std::int64_t(1));
        Gesture(*p.List(), "down");
        for (const char* command : {"open", "folder"}) {
            if (QString(command) == "open") {
                QTest::keyClick(p.Window()->windowHandle(), Qt::Key_Return);
            } else {
                QTest::keyClick(p.Window()->windowHandle(), Qt::Key_Menu);
                QTRY_VERIFY(p.List()->ContextMenu());
                // The third entry is Open Containing Folder. The index counts separators too, so
                // moving entries in the menu changes what this triggers.
                p.List()->ContextMenu()->actions()[2]->trigger();
            }
            QMessageBox* box = nullptr;
            // The search is repeated on every retry, so the pointer ends up on the box once it
            // exists and is shown.
            QTRY_VERIFY((box = p.Window()->findChild<QMessageBox*>("ResultProblem")) &&
                        box->isVisible());
            QVERIFY2(box->text().contains("C:\\gone.txt"), qPrintable(box->text()));
            QVERIFY(recorder_.urls.isEmpty());
            box->close();
            // The box must be gone before the second command runs, or that command would be
            // checked against the first one's message.
            QTRY_VERIFY(!p.Window()->findChild<QMessageBox*>("ResultProblem"));
        }
    }

    void openContainingFolderFallsBackToTheFolder() {
        // No session bus in this test (main() sees to it): the folder itself is opened.
        Program& p = *program_;
        tree_->Files({"sub/deeper/x.txt"});
        const QString root = QString::fromStdString(tree_->Root().string());
        // The folder that contains the entry, not the entry itself. "deeper\." stands for the
        // folder deeper, so its container is sub, and for sub it is the root of the tree.
        const std::pair<const char*, QString> cases[] = {
            {"C:\\sub\\deeper\\x.txt", root + "/sub/deeper"},
            {"C:\\sub\\deeper\\.", root + "/sub"},
            {"C:\\sub", root},
        };
        for (const auto& [line, folder] : cases) {
            p.toolkit.ListClear();
            p.AddLine(line);
            QTRY_COMPARE(p.List()->RowCount(), std::int64_t(1));
            Gesture(*p.List(), "down");
            recorder_.urls.clear();
            QTest::keyClick(p.Window()->windowHandle(), Qt::Key_Menu);
            QTRY_VERIFY(p.List()->ContextMenu());
            p.List()->ContextMenu()->actions()[2]->trigger();
            // The opening is waited for, since the folder is opened only as a fallback and need
            // not have happened when trigger() returns.
            QTRY_COMPARE(recorder_.urls, QList<QUrl>{QUrl::fromLocalFile(folder)});
        }
    }

    void aCutRowShowsItsWholeLineAsATooltip() {
        Program& p = *program_;
        // Three hundred wide letters, far more than the list can show on one row.
        const std::string wide = "C:\\" + std::string(300, 'w') + ".txt";
        p.AddLine("C:\\short.txt");
        p.AddLine(wide);
        QTRY_COMPARE(p.List()->RowCount(), std::int64_t(2));
        QWidget* view = p.List()->viewport();
        // Sends the tooltip event directly, with the position both in the viewport and on the
        // screen, so the test does not depend on a real pointer resting there.
        const auto hover = [&](int row) {
            const QPoint at = RowCentre(*p.List(), row);
            QHelpEvent help(QEvent::ToolTip, at, view->mapToGlobal(at));
            QApplication::sendEvent(view, &help);
        };
        // The cut row comes first so that a tooltip is showing when the short row is hovered.
        // Hovering a row that fits then has to take it away, not merely show none.
        hover(1);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QString::fromStdString(wide));
        hover(0);
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    void aDeepRowShowsItsDriveAndItsName() {
        Program& p = *program_;
        std::string deep = "C:\\";
        // Thirty folders make a line much too long for the list, so something between the drive
        // and the name has to be left out.
        for (int i = 0; i < 30; ++i) deep += "folder" + std::to_string(i) + "\\";
        deep += "the-name.txt";
        p.AddLine(deep);
        QTRY_COMPARE(p.List()->RowCount(), std::int64_t(1));
        const QString shown = p.List()->ShownText(0);
        QVERIFY(shown.startsWith("C:\\folder0"));
        QVERIFY(shown.endsWith("\\the-name.txt"));
        // The one character U+2026 marks the cut, not three dots.
        QVERIFY(shown.contains(QChar(0x2026)));
        QVERIFY(p.List()->fontMetrics().horizontalAdvance(shown) <= p.List()->viewport()->width());
        // What is read, copied and opened is the whole line.
        QCOMPARE(p.List()->LineText(0), QString::fromStdString(deep));
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(p.List());
        // A screen reader is given the whole path, not the shortened one that is painted.
        QCOMPARE(list->child(0)->text(QAccessible::Name), QString::fromStdString(deep));
    }

    // Rows a little narrower and a little wider than the list, and far wider, in ASCII and
    // not: a row that fits is shown whole, one that does not is elided to fit.
    void rowsAroundTheListsWidthAreWholeOrFit() {
        Program& p = *program_;
        const QFontMetrics metrics = p.List()->fontMetrics();
        const int listWidth = p.List()->viewport()->width();
        std::vector<std::string> lines;
        // A wide and a narrow ASCII letter, then two letters that take two bytes each in UTF-8, so
        // that counting bytes in place of characters or widths would show.
        for (const char* letter : {"w", "i", "\xC3\xA4", "\xD0\x96"}) {
            std::string folder;
            // One more letter a pass gives a row for every width from almost nothing to about
            // twice the list, so rows fall closely on both sides of the limit.
            while (metrics.horizontalAdvance(QString::fromStdString("C:\\" + folder)) < 2 * listWidth) {
                folder += letter;
                lines.push_back("C:\\" + folder + "\\name.txt");
                // The size is in bytes and includes the separators already added: with "w" the
                // first comes after seven letters, the next after six more (8 + 6 = 14). It is
                // added after the line is stored, so a line never has two separators in a row.
                if (folder.size() % 7 == 0) folder += "\\";
            }
        }
        // Names that are wider than the list on their own, in ASCII and not.
        const std::size_t names = lines.size();
        for (const char* letter : {"w", "\xD0\x96"}) {
            std::string name;
            while (metrics.horizontalAdvance(QString::fromStdString(name)) < 2 * listWidth) {
                name += letter;
            }
            lines.push_back("C:\\folder\\" + name + ".txt");
            lines.push_back("C:\\" + name + ".txt");
        }
        for (const std::string& line : lines) p.AddLine(line);
        QTRY_COMPARE(p.List()->RowCount(), static_cast<std::int64_t>(lines.size()));
        // Past the text's indent, and the scroll bar that so many rows bring.
        const int room = p.List()->viewport()->width() - 3;
        for (std::size_t row = 0; row < lines.size(); ++row) {
            const QString whole = QString::fromStdString(lines[row]);
            const QString shown = p.List()->ShownText(static_cast<std::int64_t>(row));
            // A line narrower than the room must not be touched. One that is as wide or wider may
            // come out at most a pixel over, which leaves slack for rounding.
            if (metrics.horizontalAdvance(whole) < room) {
                QCOMPARE(shown, whole);
            } else {
                QVERIFY2(metrics.horizontalAdvance(shown) <= room + 1, qPrintable(shown));
                if (row < names) {
                    // The folders give way first: while the name fits, it is shown in full.
                    QVERIFY(shown.endsWith("\\name.txt"));
                } else {
                    // The drive, the name's start and its extension stay.
                    const QString name = whole.mid(whole.lastIndexOf('\\') + 1);
                    const QString shownName = shown.mid(shown.lastIndexOf('\\') + 1);
                    // Here the name itself has to be cut, so its first two letters, the mark of
                    // the cut and the extension must all still be readable.
                    QVERIFY2(shown.startsWith("C:\\") && shownName.startsWith(name.left(2)) &&
                                 shownName.contains(QChar(0x2026)) && shown.endsWith(".txt"),
                             qPrintable(shown));
                }
            }
        }
    }

    void assistiveTechnologyReadsTheListAndTheStrip() {
        Program& p = *program_;
        tree_->Files({"a.txt", "sub/b.txt"});
        ResultListWidget& list = *p.List();

        // A Find Files run, as the user starts it.
        WhenModal<qt::InputPrompt>([](qt::InputPrompt& prompt) {
            // The edit field is named by the prompt.
            QAccessibleInterface* field =
                QAccessible::queryAccessibleInterface(prompt.AnswerField());
            // The label's text has to be the field's accessible name, or a screen reader would
            // announce an edit field without its question.
            QCOMPARE(field->text(QAccessible::Name), prompt.Prompt()->text());
            QTest::keyClicks(prompt.AnswerField(), "*.txt");
            QTest::keyClick(prompt.AnswerField(), Qt::Key_Return);
        });
        QAccessibleInterface* strip = QAccessible::queryAccessibleInterface(p.Strip());
        QCOMPARE(strip->role(), QAccessible::StatusBar);
        // The handler above has to be in place before this call, because the prompt opens during
        // it and waits for an answer. The summary is compared right after it returns.
        p.Window()->findChild<QAction*>("mnuFindFiles")->trigger();
        const QString summary = "Find File(s): 2 items found matching \"*.txt\"";
        QCOMPARE(strip->text(QAccessible::Name), summary);

        QTRY_COMPARE(list.RowCount(), std::int64_t(2));
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&list);
        QVERIFY(iface);
        // A tree of one level: a screen reader reaches its rows by their index.
        QCOMPARE(iface->role(), QAccessible::Tree);
        QCOMPARE(iface->childCount(), 2);
        // The list describes itself with the summary shown in the strip, so the result of a run
        // can be read without leaving the list.
        QCOMPARE(iface->text(QAccessible::Description), summary);
        QStringList names;
        for (int i = 0; i < 2; ++i) {
            QAccessibleInterface* row = iface->child(i);
            QCOMPARE(row->role(), QAccessible::TreeItem);
            QCOMPARE(row->parent(), iface);
            QCOMPARE(iface->indexOfChild(row), i);
            QVERIFY(row->state().selectable && row->state().focusable);
            QVERIFY(!row->state().selected);
            names << row->text(QAccessible::Name);
        }
        // Sorted, so that the test does not depend on the order in which the walk finds the files.
        names.sort();
        QCOMPARE(names, (QStringList{"C:\\a.txt", "C:\\sub\\b.txt"}));
        QCOMPARE(iface->child(0), iface->child(0));  // one interface a row, kept

        // Moving the current row selects it and gives it the focus.
        p.Window()->activateWindow();
        // The focused state needs an active window, and the prompt had taken the activation.
        // Without this the focus checks below could fail for reasons outside the list.
        QVERIFY(QTest::qWaitForWindowActive(p.Window()));
        list.setFocus();
        QTRY_VERIFY(list.hasFocus());
        Gesture(list, "down");
        QAccessibleInterface* first = iface->child(0);
        QVERIFY(first->state().selected);
        QVERIFY(first->state().focused);
        QCOMPARE(iface->focusChild(), first);
        Gesture(list, "shift+down");
        // Row 0 is still selected, but the focus has gone on with the current row to row 1. The
        // two states must be reported separately.
        QVERIFY(!first->state().focused);
        QVERIFY(iface->child(1)->state().focused);

        // The table interface, as Qt's own list views give it.
        QAccessibleTableInterface* table = iface->tableInterface();
        QVERIFY(table);
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(table->columnCount(), 1);
        QCOMPARE(table->selectedRows(), (QList<int>{0, 1}));
        QCOMPARE(table->cellAt(1, 0), iface->child(1));
        // Assistive technology can change the selection too. The change goes to the list's own
        // selection: of rows 0 and 1 only 1 is left.
        QVERIFY(table->unselectRow(0));
        QCOMPARE(RangesText(list), QString("1"));
        QCOMPARE(iface->child(1)->tableCellInterface()->rowIndex(), 1);

        // A new run lets go of the rows' interfaces, and the list no longer says the summary.
        p.toolkit.ListClear();
        p.toolkit.StripClear();
        QCOMPARE(iface->childCount(), 0);
        // An index past the last row gives a null pointer, so a client that asks with an old index
        // gets no stale row.
        QCOMPARE(iface->child(0), nullptr);
        QCOMPARE(iface->text(QAccessible::Description), QString());
    }

private:
    // Declared before program_, so the tree is destroyed after the program even if cleanup() has
    // not run.
    std::unique_ptr<TempTree> tree_;
    std::unique_ptr<Program> program_;
    UrlRecorder recorder_;
};

}  // namespace halvory::testing

int main(int argc, char** argv) {
    // No session bus: the file manager's D-Bus call must never reach a real desktop here.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/halvory-test-bus");
    // Created after the environment variable is set, so that whatever the application starts sees
    // the unusable bus address from the beginning.
    QApplication app(argc, argv);
    halvory::testing::ResultListTest test;
    // The result is 0 only if no test failed, and it becomes the exit code that a test runner
    // looks at.
    return QTest::qExec(&test, argc, argv);
}

#include "result_list_test.moc"
