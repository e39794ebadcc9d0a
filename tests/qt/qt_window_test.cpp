// The Qt toolkit's window: as it is shown, closed before its load, with handlers that throw,
// its strip at any font, its menu bar from the keyboard, and its list with many lines and with
// lines of every kind of bytes.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/qt/input_prompt.h"
#include "platform/qt/list_box.h"
#include "platform/qt/qt_toolkit.h"
#include "platform/qt/result_list_widget.h"
#include "platform/qt/status_strip.h"
#include "tests/qt/qt_input.h"
#include "tests/qt/qt_program.h"
#include "tests/qt/when.h"
#include "tests/support/temp_tree.h"
#include "window/form1.h"

namespace halvory::testing {
namespace {

using qt::InputPrompt;
using Program = QtProgram;

}  // namespace

// A form that records which handlers ran and can be told to throw from its commands.
class RecordingForm final : public FormEvents {
public:
    explicit RecordingForm(WindowToolkit& toolkit) : toolkit_(toolkit) {}
    std::vector<std::string> calls;
    bool throwFromCommands = false;

    void Form_Load() override { calls.push_back("load"); }
    void Form_Resize() override { calls.push_back("resize"); }
    void Form_KeyDown(int, int) override {}
    void Form_Unload(int&) override {
        calls.push_back("unload");
        toolkit_.EndProgram();
    }
    void mnuFindFiles_Click() override {
        calls.push_back("find");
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

class QtWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        tree_ = std::make_unique<TempTree>();
        program_ = std::make_unique<Program>(*tree_);
    }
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
        QCOMPARE(icon.availableSizes(),
                 (QList<QSize>{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128},
                               {256, 256}}));
        const QImage drawn = icon.pixmap(QSize(64, 64), 1.0).toImage();
        QCOMPARE(drawn.size(), QSize(64, 64));
        // The folder's yellow in its tab, not a generic icon's colour.
        QCOMPARE(drawn.pixelColor(16, 14).name(), QColor("#d9a640").name());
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
            QVERIFY(item->menu() == nullptr);
            QVERIFY(item->isEnabled());
        }

        // The list fills the client area above the strip, which is docked at the bottom.
        QCOMPARE(p.List()->geometry(), QRect(0, 0, 450, 238 - 17));
        QCOMPARE(p.Strip()->geometry(), QRect(0, 238 - 17, 450, 17));
        QCOMPARE(p.toolkit.ListWindow(), reinterpret_cast<WindowHandle>(p.List()));
        QCOMPARE(p.List()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(p.List()->accessibleName(), QString("Results"));
        QVERIFY(p.List()->focusPolicy() & Qt::TabFocus);
        QVERIFY(p.List()->focusPolicy() & Qt::ClickFocus);

        // Centred on the screen by its outer frame.
        const QRect screen = p.Window()->screen()->geometry();
        const QRect frame = p.Window()->frameGeometry();
        QVERIFY(std::abs(frame.center().x() - screen.center().x()) <= 1);
        QVERIFY(std::abs(frame.center().y() - screen.center().y()) <= 1);
        QCOMPARE(p.Window()->cursor().shape(), Qt::ArrowCursor);
    }

    void closeBeforeLoadEndsTheProgram() {
        qt::QtToolkit toolkit;
        RecordingForm form(toolkit);
        // Between the window appearing and the form's load, as a window manager's close can.
        toolkit.SetBeforeLoadHook([&] { toolkit.MainWindow()->close(); });
        // Should the event loop be entered after all, this ends it, with another exit code.
        QTimer stuck;
        QObject::connect(&stuck, &QTimer::timeout, qApp, [] { QCoreApplication::exit(3); });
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

    void exceptionsFromHandlersStayInside() {
        qt::QtToolkit toolkit;
        RecordingForm form(toolkit);
        toolkit.Show(form);
        form.throwFromCommands = true;
        QAction* find = toolkit.MainWindow()->findChild<QAction*>("mnuFindFiles");
        QAction* info = toolkit.MainWindow()->findChild<QAction*>("mnuFolderInfo");
        find->trigger();
        info->trigger();
        find->trigger();
        // Each failure was given to the form; the window goes on and ends when closed.
        QCOMPARE(form.calls, (std::vector<std::string>{
                                 "load", "resize", "find", "failed: there is not enough memory.",
                                 "info", "failed: not ours to let through", "find",
                                 "failed: there is not enough memory."}));
        QVERIFY(!toolkit.Ended());
        toolkit.MainWindow()->close();
        QVERIFY(toolkit.Ended());
        QCOMPARE(form.calls.back(), std::string("unload"));
    }

    void stripIsNeverLowerThanALineOfItsFont_data() {
        QTest::addColumn<int>("pointSize");
        QTest::newRow("small font: 17 pixels") << 6;
        QTest::newRow("13 pt") << 13;
        QTest::newRow("26 pt") << 26;
    }
    void stripIsNeverLowerThanALineOfItsFont() {
        QFETCH(int, pointSize);
        const QFont original = QApplication::font();
        QFont font = original;
        font.setPointSize(pointSize);
        QApplication::setFont(font);
        std::unique_ptr<Program> q = std::make_unique<Program>(*tree_);
        QApplication::setFont(original);
        Program& p = *q;

        const int line = QFontMetrics(p.Strip()->font()).height();
        QCOMPARE(p.Strip()->height(), std::max(17, line));
        if (pointSize >= 13) QVERIFY(p.Strip()->height() > 17);
        // The form took the strip's true height, and the list ends where the strip begins.
        QCOMPARE(p.form.State().StripHeight, p.Strip()->height());
        // The window grew with its font, as a form laid out in font units does.
        const QSize client = p.Client()->size();
        if (pointSize <= 9) QCOMPARE(client, QSize(450, 238));
        if (pointSize >= 13) QVERIFY(client.width() > 450 && client.height() > 238);
        const int width = client.width(), height = client.height();
        QCOMPARE(p.List()->geometry(), QRect(0, 0, width, height - p.Strip()->height()));
        QCOMPARE(p.Strip()->geometry(),
                 QRect(0, height - p.Strip()->height(), width, p.Strip()->height()));

        // A run's summary fits whole, its count and its pattern, where the screen left the
        // window room to grow (the offscreen screen is 800 pixels wide); where it did not, it
        // loses the middle of its pattern, never the words before it.
        const std::string summary = "Find File(s): 6 items found matching \"*.uxdoc\"";
        p.toolkit.StripPrint(summary);
        const QString shownSummary = p.Strip()->ShownLine(0);
        if (pointSize <= 13) QCOMPARE(shownSummary, QString::fromStdString(summary));
        QVERIFY(shownSummary.startsWith("Find File(s): 6 items found matching \""));
        p.toolkit.StripClear();

        // A line wider than the strip loses its middle, and keeps its start and its end.
        std::string path = "Searching C:\\";
        for (int i = 0; i < 40; ++i) path += "folder" + std::to_string(i) + "\\";
        p.toolkit.StripPrint(path);
        const QString shown = p.Strip()->ShownLine(0);
        QVERIFY(shown.startsWith("Searching C:\\"));
        QVERIFY(shown.endsWith("\\folder39\\"));
        QVERIFY(shown.contains(QChar(0x2026)));
        QVERIFY(QFontMetrics(p.Strip()->font()).horizontalAdvance(shown) <= p.Strip()->width());
    }

    void menuBarInKeyboardUseHighlightsItsCommand_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Alt") << int(Qt::Key_Alt);
        QTest::newRow("F10") << int(Qt::Key_F10);
    }
    void menuBarInKeyboardUseHighlightsItsCommand() {
        QFETCH(int, key);
        Program& p = *program_;
        QMenuBar* bar = p.Window()->menuBar();
        p.Window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p.Window()));
        const QColor highlight = bar->palette().color(QPalette::Highlight);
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
        WhenModal<InputPrompt>([&](InputPrompt& box) {
            prompted = box.windowTitle();
            box.reject();
        });
        PressKey(p.Window(), Qt::Key_Return);
        QTRY_COMPARE(prompted, QString("Folder Info"));
        QTRY_VERIFY(!highlighted(p.Command("mnuFolderInfo")));
    }

    void listHolds100000Lines() {
        Program& p = *program_;
        constexpr std::int64_t kLines = 100000;
        const WindowHandle list = p.toolkit.ListWindow();
        char line[64];
        p.toolkit.SendMessageA(list, WM_SETREDRAW, 0, 0);
        for (std::int64_t i = 0; i < kLines; ++i) {
            std::snprintf(line, sizeof line, "C:\\folder\\file%06lld.txt", static_cast<long long>(i));
            p.AddLine(line);
        }
        // Counted at once; repainting off holds the rows back from the list.
        QCOMPARE(p.toolkit.ListCount(), kLines);
        QTest::qWait(2 * qt::ListBox::kHandOverInterval.count());
        QCOMPARE(p.List()->RowCount(), std::int64_t(0));
        p.toolkit.SendMessageA(list, WM_VSCROLL, SB_BOTTOM, 0);
        p.toolkit.SendMessageA(list, WM_SETREDRAW, 1, 0);

        QTRY_COMPARE(p.List()->RowCount(), kLines);
        QCOMPARE(p.List()->LineText(0), QString("C:\\folder\\file000000.txt"));
        QCOMPARE(p.List()->LineText(kLines - 1), QString("C:\\folder\\file099999.txt"));
        // Scrolled to the end: the last rows fill the view, and only they are painted.
        const int whole = p.List()->WholeVisibleRows();
        QCOMPARE(p.List()->verticalScrollBar()->maximum(), int(kLines - whole));
        QCOMPARE(p.List()->FirstVisibleRow(), kLines - whole);
        QTRY_COMPARE(p.List()->LastPaintedRows().end, kLines);
        QCOMPARE(p.List()->LastPaintedRows().first, kLines - whole);
        // The window stays the same one.
        QCOMPARE(p.toolkit.ListWindow(), list);

        p.toolkit.ListClear();
        QCOMPARE(p.toolkit.ListCount(), std::int64_t(0));
        QCOMPARE(p.List()->RowCount(), std::int64_t(0));
        QCOMPARE(p.List()->FirstVisibleRow(), std::int64_t(0));
    }

    void listShowsLinesAsStored_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ascii") << QByteArray("C:\\a.txt") << QString("C:\\a.txt");
        QTest::newRow("utf-8") << QByteArray("C:\\caf\xc3\xa9.txt") << QString("C:\\café.txt");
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
        for (const QByteArray& line : {wide, bytes}) p.AddLine(line.constData());
        QTRY_COMPARE(p.List()->RowCount(), std::int64_t(2));
        QCOMPARE(p.List()->LineText(1), shown);
        QCOMPARE(QByteArray::fromStdString(std::string(p.List()->LineBytes(1))), bytes);
        // New rows in view are painted without being asked for.
        QTRY_COMPARE(p.List()->LastPaintedRows().end, std::int64_t(2));
        QCOMPARE(p.List()->LastPaintedRows().first, std::int64_t(0));

        QVERIFY(!p.List()->horizontalScrollBar()->isVisible());
        QWidget* view = p.List()->viewport();
        const QImage image = view->grab().toImage();
        const QRgb base = view->palette().color(QPalette::Base).rgb();
        bool inkAtRightEdge = false;
        for (int x = view->width() - 8; x < view->width(); ++x) {
            for (int y = 0; y < p.List()->RowHeight(); ++y) {
                inkAtRightEdge |= image.pixel(x * image.width() / view->width(),
                                              y * image.height() / view->height()) != base;
            }
        }
        QVERIFY(inkAtRightEdge);
    }

private:
    std::unique_ptr<TempTree> tree_;
    std::unique_ptr<Program> program_;
};

}  // namespace halvory::testing

QTEST_MAIN(halvory::testing::QtWindowTest)
#include "qt_window_test.moc"
