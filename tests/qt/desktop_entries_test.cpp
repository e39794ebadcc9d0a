// Desktop entries as Open and Open With launch them: which Exec lines may be handed a file, and,
// through GIO over entries of the test's own, that an entry breaking the rules is never launched
// with a hostile name (the chooser marks it, a launch tells which application and why) while one
// that keeps them gets the name as one argument.
#include <stdlib.h>
#include <unistd.h>

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/qt/desktop_apps.h"
#include "platform/qt/desktop_exec.h"
#include "platform/qt/open_with.h"
#include "tests/support/temp_tree.h"

namespace halvory::testing {
namespace {

namespace fs = std::filesystem;

// Names that a shell handed them as text would act on.
const std::vector<std::string> kHostileNames = {
    "$(touch pwned-dollar).txt", "`touch pwned-tick`.txt", "a; touch pwned-semicolon.txt",
    "a & touch pwned-amp.txt", "say \"hi\" it's.txt",
};

// Entries of the test's own for text/plain; the recorder writes each call's arguments, each
// ended by a NUL, to a file of its own.
struct Entry {
    const char* id;
    const char* exec;  // REC stands for the recorder's path
    bool usable;
};
const Entry kEntries[] = {
    {"halvory-plain", "REC %f", true},
    {"halvory-uri", "REC --uri=%u", true},
    {"halvory-positional", "sh -c 'exec \"$0\" \"$1\"' REC %f", true},
    {"halvory-shell-argument", "sh -c \"exec \\\"\\$0\\\" \\\"\\$1\\\"\" REC %f", true},
    {"halvory-double-quoted", "REC \"%f\"", false},
    {"halvory-shell-command", "sh -c \"REC '%f'\"", false},
    {"halvory-single-quoted", "REC '%f'", false},
    {"halvory-shell-bare", "sh -c %f", false},
};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// The test's own desktop, made before GIO (or Qt, which may start it) first reads one.
struct TestDesktop {
    TestDesktop() {
        const fs::path data = tree.Folder("data"), config = tree.Folder("config");
        recorded = tree.Folder("recorded");
        const fs::path recorder = tree.Root() / "record";
        std::ofstream(recorder) << "#!/bin/sh\nout=\"" << recorded.string()
                                << "/$$\"\nprintf '%s\\0' \"$@\" >\"$out.part\" && "
                                   "/bin/mv \"$out.part\" \"$out\"\n";
        fs::permissions(recorder, fs::perms::owner_all);
        const fs::path applications = tree.Folder("data/applications");
        for (const Entry& entry : kEntries) {
            std::string exec = entry.exec;
            if (const auto at = exec.find("REC"); at != std::string::npos) {
                exec.replace(at, 3, recorder.string());
            }
            // The desktop entry's own escape of a backslash, undone before its Exec rules.
            for (std::size_t at = 0; (at = exec.find('\\', at)) != std::string::npos; at += 2) {
                exec.insert(at, 1, '\\');
            }
            std::ofstream(applications / (std::string(entry.id) + ".desktop"))
                << "[Desktop Entry]\nType=Application\nName=" << entry.id << "\nExec=" << exec
                << "\nMimeType=text/plain;\n";
        }
        // GIO finds the entries of a type through the folder's index, as an installer leaves it.
        const std::string index = "update-desktop-database '" + applications.string() + "'";
        if (std::system(index.c_str()) != 0) std::abort();
        std::ofstream(config / "mimeapps.list")
            << "[Default Applications]\ntext/plain=halvory-double-quoted.desktop\n";
        // Only the test's entries and defaults, the system's types.
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        ::setenv("XDG_DATA_DIRS", "/usr/share", 1);
        ::unsetenv("XDG_CURRENT_DESKTOP");
        // No session bus: Open With shows the program's own chooser, not a portal's.
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    }
    TempTree tree;
    fs::path recorded;
};

class DesktopEntriesTest : public QObject {
    Q_OBJECT

public:
    explicit DesktopEntriesTest(const TestDesktop& desktop) : recorded_(desktop.recorded) {}

private slots:
    void initTestCase() {
        files_ = std::make_unique<TempTree>();
        QVERIFY(::chdir(files_->Root().c_str()) == 0);
    }
    void cleanupTestCase() {
        QVERIFY(::chdir("/") == 0);
        files_.reset();
    }

    void execLinesThatMayBeHandedAFile_data() {
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QString>("fault");
        const QString quotes = "puts the file's name inside quotes";
        const QString reserved = "beside characters that desktop entries must quote";
        const QString shell = "hands the file's name to a shell as a command";
        const QString list = "puts a list of files inside another argument";
        const struct {
            const char* exec;
            QString fault;
        } cases[] = {
            {"gedit %U", ""},
            {"vlc --started-from-file %U", ""},
            {"app --file=%f", ""},
            {"app -- %f", ""},
            {"\"/opt/My App/app\" %F", ""},
            {"app \"--title=100%% sure\" %f", ""},
            {"app %i %c %k %f", ""},
            {"app %%f", ""},
            {"app", ""},
            {"sh -c \"exec app \\\"\\$1\\\"\" sh %f", ""},
            {"env LANG=C sh -c \"app \\\"\\$1\\\"\" sh %f", ""},
            {"app \"%f\"", quotes},
            {"app \"--file=%u\"", quotes},
            {"sh -c \"rec '%f'\"", quotes},
            {"app '%f'", quotes},
            {"app x'y'%f", reserved},
            {"app \\%f", reserved},
            {"sh -c 'rec %f'", quotes},
            {"sh -c 'rec ' %f ' x'", ""},
            {"app 'a %f b'", quotes},
            {"sh -c 'exec \"$0\" \"$1\"' sh %f", ""},
            {"app --files=%F", list},
            {"app x%U", list},
            {"sh -c %f", shell},
            {"/bin/bash -ec %u", shell},
            {"env -u HOME FOO=1 dash -c %f", shell},
            {"busybox sh -c %f", shell},
            {"bash -o errexit -c %f", shell},
        };
        for (const auto& c : cases) QTest::newRow(c.exec) << QString(c.exec) << c.fault;
    }
    void execLinesThatMayBeHandedAFile() {
        QFETCH(QString, exec);
        QFETCH(QString, fault);
        const QString got = QString::fromStdString(qt::desktop::ExecLineFault(exec.toStdString()));
        if (fault.isEmpty()) {
            QCOMPARE(got, QString());
        } else {
            QVERIFY2(got.contains(fault), qPrintable(got));
        }
    }

    // Open with the type's default, an entry that quotes its field code; then each entry
    // through GIO: none that breaks the rules runs, none runs what a name holds, the others get
    // the name as their one argument.
    void entriesThatBreakTheRulesAreNeverLaunchedWithAFile() {
        for (const std::string& name : kHostileNames) {
            const fs::path file = TextFile(name);
            std::string type;
            const std::vector<qt::desktop::Application> applications =
                qt::desktop::ApplicationsFor(file.string(), type);
            for (const Entry& entry : kEntries) {
                const std::string id = std::string(entry.id) + ".desktop";
                const auto listed = std::find_if(applications.begin(), applications.end(),
                                                 [&](const auto& a) { return a.id == id; });
                std::string ids = type;
                for (const auto& a : applications) ids += " " + a.id;
                QVERIFY2(listed != applications.end(), (std::string(entry.id) + ": " + ids).c_str());
                QCOMPARE(listed->unusable.empty(), entry.usable);
            }

            const qt::desktop::Launch opened = qt::desktop::OpenWithDefault(file.string());
            QCOMPARE(int(opened.outcome), int(qt::desktop::Launch::Outcome::Failed));
            QVERIFY2(opened.reason.starts_with("halvory-double-quoted cannot be used: its "
                                               "desktop entry puts the file's name inside quotes"),
                     opened.reason.c_str());

            std::size_t started = 0;
            for (const Entry& entry : kEntries) {
                const qt::desktop::Launch launch =
                    qt::desktop::OpenWith(std::string(entry.id) + ".desktop", file.string());
                QCOMPARE(launch.outcome == qt::desktop::Launch::Outcome::Started, entry.usable);
                if (!entry.usable) {
                    QVERIFY2(launch.reason.starts_with(std::string(entry.id) + " cannot be used"),
                             launch.reason.c_str());
                }
                started += entry.usable;
            }
            QTRY_COMPARE(Recorded().size(), started);
            for (const std::string& call : Recorded()) {
                const bool asPath = call == file.string() + '\0';
                // GIO hands a local file to %u as its path.
                const bool asUri = call == "--uri=" + file.string() + '\0';
                QVERIFY2(asPath || asUri, call.c_str());
            }
            ClearRecorded();
        }
        // Give a shell that should not have run a moment to show that it did.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        for (const auto& made : fs::directory_iterator(files_->Root())) {
            QVERIFY2(made.path().filename().string().find("pwned") == std::string::npos ||
                         made.path().extension() == ".txt",
                     made.path().c_str());
        }
    }

    // The program's own chooser lists an entry that breaks the rules greyed with the reason,
    // starts on one that keeps them, and has a name for a screen reader.
    void chooserMarksEntriesThatCannotBeUsed() {
        const fs::path file = TextFile(kHostileNames.front());
        ClearRecorded();
        QWidget owner;
        owner.show();
        bool done = false;
        qt::OpenWith(&owner, file.string(),
                     [&](results::ResultShell::Opened, const std::string&) { done = true; });
        QDialog* chooser = nullptr;
        QTRY_VERIFY((chooser = owner.findChild<QDialog*>("OpenWith")) != nullptr);
        auto* list = chooser->findChild<QListWidget*>("Applications");
        QVERIFY(list);
        for (int row = 0; row < list->count(); ++row) {
            const QListWidgetItem* item = list->item(row);
            for (const Entry& entry : kEntries) {
                if (!item->text().startsWith(QString(entry.id) + ' ') &&
                    item->text() != entry.id) {
                    continue;
                }
                QCOMPARE(bool(item->flags() & Qt::ItemIsEnabled), entry.usable);
                QCOMPARE(item->text().contains("cannot be used: its desktop entry"),
                         !entry.usable);
            }
        }
        QVERIFY(list->currentItem() && (list->currentItem()->flags() & Qt::ItemIsEnabled));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(list);
        QVERIFY(accessible && !accessible->text(QAccessible::Name).isEmpty());

        chooser->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->click();
        QTRY_VERIFY(done);
        QTRY_COMPARE(Recorded().size(), std::size_t(1));
        ClearRecorded();
    }

private:
    // Text in it: an empty file is of a type of its own.
    fs::path TextFile(const std::string& name) const {
        const fs::path file = files_->Root() / name;
        std::ofstream(file) << "text\n";
        return file;
    }
    std::vector<std::string> Recorded() const {
        std::vector<std::string> calls;
        for (const auto& call : fs::directory_iterator(recorded_)) {
            if (call.path().extension() != ".part") calls.push_back(ReadFile(call.path()));
        }
        return calls;
    }
    void ClearRecorded() const {
        for (const auto& call : fs::directory_iterator(recorded_)) fs::remove(call.path());
    }

    std::unique_ptr<TempTree> files_;
    fs::path recorded_;
};

}  // namespace halvory::testing

int main(int argc, char** argv) {
    const halvory::testing::TestDesktop desktop;
    QApplication application(argc, argv);
    halvory::testing::DesktopEntriesTest test(desktop);
    return QTest::qExec(&test, argc, argv);
}
#include "desktop_entries_test.moc"
