// The Qt shell of the result commands against a stand-in file manager (fake_file_manager.py) on
// a session bus of the test's own (CTest runs the suite under dbus-run-session): Open
// Containing Folder for a selection asks the file manager once a folder, with all of that
// folder's entries, and past its bound asks the user first.
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/posix/native_path.h"
#include "platform/qt/result_actions.h"
#include "results/result_commands.h"
#include "tests/qt/when.h"
#include "tests/support/temp_tree.h"

namespace halvory::testing {

// Runs the result commands in this process and reads what reached the helper process from two text
// files: one with a line for each entry shown, one with a line for each call. The helper, the
// temporary tree and the drive table serve the whole suite, while both files are deleted before
// each test, so counts start at zero. Since the answers come from another process, the tests poll
// the files instead of reading them straight after a command.
class ResultActionsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (!QDBusConnection::sessionBus().isConnected()) QSKIP("no session bus");
        tree_ = std::make_unique<TempTree>();
        record_ = QString::fromStdString((tree_->Root() / "shown").string());
        manager_.start("/usr/bin/python3",
                       {QStringLiteral(HALVORY_TEST_SOURCE_DIR "/fake_file_manager.py"), record_});
        // start() returns before the script has claimed its bus name, and a command sent earlier
        // would find no owner for it.
        QTRY_VERIFY_WITH_TIMEOUT(QDBusConnection::sessionBus().interface()->isServiceRegistered(
                                     "org.freedesktop.FileManager1"),
                                 20000);
        drives_.Assign('C', tree_->Root().string());
        actions_.SetOwner(&owner_);
        actions_.SetNativePaths(
            [this](std::string_view line) { return posix::NativePath(drives_, line); });
    }
    void cleanupTestCase() {
        manager_.kill();
        manager_.waitForFinished();
    }
    void init() {
        QFile::remove(record_);
        QFile::remove(record_ + ".calls");
    }
    void cleanup() { CancelWhens(); }

    // Entries of two folders, one of them twice: one call a folder, each entry once.
    void aSelectionIsShownOnceAFolder() {
        tree_->Files({"a/1.txt", "a/2.txt", "b/3.txt"});
        results::ShowResultsInFolders({"C:\\a\\1.txt", "C:\\b\\3.txt", "C:\\a\\2.txt",
                                       "C:\\a\\1.txt"},
                                      actions_);
        // One number a call, its count of entries: folder a has 1.txt and 2.txt, the repeated
        // 1.txt dropped, and b has one. Shown() is then read without a retry, so the entries must
        // be on file by the time the counts are.
        QTRY_COMPARE(Calls(), (QStringList{"2", "1"}));
        const QString root = QString::fromStdString(tree_->Root().string());
        QCOMPARE(Shown(), (QStringList{"ShowItems file://" + root + "/a/1.txt",
                                       "ShowItems file://" + root + "/a/2.txt",
                                       "ShowItems file://" + root + "/b/3.txt"}));
    }

    // Past 16 folders the user is asked first: No shows none, Yes all.
    void manyFoldersAreShownOnlyWhenTheUserSaysSo() {
        std::vector<std::string> lines;
        for (int i = 0; i < 17; ++i) {
            const std::string folder = "f" + std::to_string(i);
            tree_->File(folder + "/x.txt");
            lines.push_back("C:\\" + folder + "\\x.txt");
        }
        // The views point into the strings of lines, so they are taken once the vector has stopped
        // growing; a reallocation would move the strings.
        const std::vector<std::string_view> selection(lines.begin(), lines.end());
        // No goes first: the files are not cleared between the two passes, and calls from Yes
        // would spoil the count of zero.
        for (const bool yes : {false, true}) {
            QString question;
            When([] { return QApplication::activeModalWidget() != nullptr ||
                             qApp->findChild<QMessageBox*>("ResultQuestion") != nullptr; },
                 [&question, yes] {
                     // The text is read before the click, which closes the box.
                     auto* box = owner_box();
                     question = box->text();
                     box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
                 });
            results::ShowResultsInFolders(selection, actions_);
            QTRY_VERIFY(!question.isEmpty());
            QCOMPARE(question, QString::fromStdString(results::ManyFoldersQuestion(17)));
            if (yes) {
                QTRY_COMPARE(Calls().size(), 17);
            } else {
                // An absent call gives nothing to wait for, so a fixed pause leaves a wrong one
                // time to be recorded.
                QTest::qWait(300);
                QCOMPARE(Calls().size(), 0);
            }
        }
    }

private:
    static QMessageBox* owner_box() {
        // The visibility test passes over a box already closed but not yet deleted.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget);
                box && box->objectName() == "ResultQuestion" && box->isVisible()) {
                return box;
            }
        }
        return nullptr;
    }
    QStringList Lines(const QString& path) const {
        QFile file(path);
        // No file yet means nothing recorded, so the polls simply try again.
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    QStringList Calls() const { return Lines(record_ + ".calls"); }
    QStringList Shown() const { return Lines(record_); }

    std::unique_ptr<TempTree> tree_;
    QString record_;
    QProcess manager_;
    posix::DriveTable drives_;
    // Declared before actions_, which holds its address and so is destroyed first.
    QWidget owner_;
    qt::ResultActions actions_;
};

}  // namespace halvory::testing

// The macro creates the QApplication before the test object, as the QWidget member needs.
QTEST_MAIN(halvory::testing::ResultActionsTest)
#include "result_actions_test.moc"
