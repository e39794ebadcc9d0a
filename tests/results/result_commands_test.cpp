/*
 * Runs the commands on result lines against a RecordingShell and compares the ordered log of what
 * they asked of it. A command turns its line into a target, locates it and, if it is present, goes
 * on to open it, offer a choice of application or show it in its folder; what fails ends in a
 * message through Tell. Answers that arrive later are held as callbacks, so a test must call them
 * before it reads the final log. Each case builds its own shell, and sets the canned answers
 * before the step that reads them.
 */
#include "results/result_commands.h"

#include "results/result_target.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace halvory::results {
namespace {

// A shell that answers from a table and records what it was asked to do. A ShowInFolder
// answer is kept until the test gives it, as a file manager answers later.
class RecordingShell final : public ResultShell {
public:
    std::map<std::string, Presence> presence;  // what is not listed is present
    // The answer to each Open call, the fallback that opens a folder included. A test may change
    // it between a command and its callback.
    Opened openAnswer = Opened::Yes;
    std::string openReason;
    // One string per request, in the order received; the tests compare text and order, so a
    // changed wording or an extra request fails them.
    std::vector<std::string> calls;
    // Empty until ShowInFolder is called, which lets a test check that the file manager was never
    // asked. Holds one callback; a second request would replace it.
    std::function<void(bool)> pendingShow;
    bool choosesItself = true;  // false: the interface's own OpenWith
    std::function<void(Opened, const std::string&)> pendingChoice;

    Presence Locate(const std::string& target) override {
        calls.push_back("locate " + target);
        // Uses find because indexing the map would insert an entry for an unlisted target and
        // answer with a value-initialised Presence instead of Present.
        const auto found = presence.find(target);
        return found == presence.end() ? Presence::Present : found->second;
    }
    Opened Open(const std::string& target, std::string& reason) override {
        calls.push_back("open " + target);
        // Written on success too; the caller sees whatever the test put in openReason, an empty
        // string by default.
        reason = openReason;
        return openAnswer;
    }
    void ShowInFolder(const std::string& target, std::function<void(bool)> shown) override {
        calls.push_back("show " + target);
        pendingShow = std::move(shown);
    }
    void OpenWith(const std::string& target,
                  std::function<void(Opened, const std::string&)> done) override {
        // The base class's version is called by its qualified name, which bypasses this override.
        // No "choose" is logged on this path, so the log shows just what the base version asks of
        // the shell.
        if (!choosesItself) {
            ResultShell::OpenWith(target, std::move(done));
            return;
        }
        calls.push_back("choose " + target);
        pendingChoice = std::move(done);
    }
    void Tell(const std::string& message) override { calls.push_back("tell " + message); }
    void ShowItemsInFolder(const std::string& folder, const std::vector<std::string>& targets,
                           std::function<void(bool)> shown) override {
        // Folder and targets are joined into one entry, such as "show in C:\a\: C:\a\1.txt
        // C:\a\3.txt", so a single comparison covers the grouping and the order within it.
        std::string call = "show in " + folder + ":";
        for (const std::string& target : targets) call += " " + target;
        calls.push_back(call);
        pendingShows.push_back(std::move(shown));
    }
    // Answers before it returns, unlike the shell's show and choose requests, so a test sets
    // confirms before it runs the command.
    void Confirm(const std::string& question, std::function<void(bool)> answered) override {
        calls.push_back("ask " + question);
        answered(confirms);
    }
    // A command on several lines can start a request per folder, so the callbacks are kept in the
    // order asked: index 0 belongs to the first "show in" entry of the log.
    std::vector<std::function<void(bool)>> pendingShows;
    bool confirms = true;
};

// Gives the key for the presence table, which must be the target and not the raw line: "C:\a\b\."
// is located as "C:\a\b". The expected logs spell their targets out, so a wrong result from
// OpenTarget still fails the comparison.
std::string OpenTargetOf(const char* line) { return OpenTarget(line); }

// Presence is asked first and decides whether Open is called at all; for a target that is gone or
// unreachable, the opened column has no effect. Success adds no message, so those logs end with
// the open entry.
TEST(ResultCommands, OpenActsOnWhatTheLineNames) {
    const struct {
        const char* name;
        const char* line;
        ResultShell::Presence presence;
        ResultShell::Opened opened;
        std::vector<std::string> calls;
    } cases[] = {
        {"a file", R"(C:\a\b.txt)", ResultShell::Presence::Present, ResultShell::Opened::Yes,
         {R"(locate C:\a\b.txt)", R"(open C:\a\b.txt)"}},
        {"a folder's own entry opens the folder", R"(C:\a\b\.)", ResultShell::Presence::Present,
         ResultShell::Opened::Yes, {R"(locate C:\a\b)", R"(open C:\a\b)"}},
        {"its parent entry opens the parent", R"(C:\a\b\..)", ResultShell::Presence::Present,
         ResultShell::Opened::Yes, {R"(locate C:\a)", R"(open C:\a)"}},
        {"a file that is gone is named, not opened", R"(C:\a\gone.txt)",
         ResultShell::Presence::Gone, ResultShell::Opened::Yes,
         {R"(locate C:\a\gone.txt)", "tell Cannot open “C:\\a\\gone.txt”: it no longer exists."}},
        {"a path of no drive", R"(Q:\x)", ResultShell::Presence::Unreachable,
         ResultShell::Opened::Yes,
         {R"(locate Q:\x)", "tell Cannot open “Q:\\x”: Halvory cannot reach this path."}},
        {"no application for it", R"(C:\a.odd)", ResultShell::Presence::Present,
         ResultShell::Opened::NoApplication,
         {R"(locate C:\a.odd)", R"(open C:\a.odd)",
          "tell Cannot open “C:\\a.odd”: no application is set to open it."}},
        {"an application that fails", R"(C:\a.odd)", ResultShell::Presence::Present,
         ResultShell::Opened::Failed,
         {R"(locate C:\a.odd)", R"(open C:\a.odd)", "tell Cannot open “C:\\a.odd”."}},
    };
    for (const auto& c : cases) {
        RecordingShell shell;
        shell.presence[OpenTargetOf(c.line)] = c.presence;
        shell.openAnswer = c.opened;
        OpenResult(c.line, shell);
        EXPECT_EQ(shell.calls, c.calls) << c.name;
    }
}

// The reason is put after a colon just as the shell gave it, its full stop included. With an empty
// reason the message ends after the closing quote with a full stop, as the "an application that
// fails" case above expects.
TEST(ResultCommands, AFailureSaysWhyWhereThePlatformTold) {
    RecordingShell shell;
    shell.openAnswer = ResultShell::Opened::Failed;
    shell.openReason = "the application could not be started.";
    OpenResult(R"(C:\a.odd)", shell);
    EXPECT_EQ(shell.calls.back(),
              "tell Cannot open “C:\\a.odd”: the application could not be started.");
}

// The same messages as for a plain open, but reached through the callback: Yes adds nothing to the
// log, NoApplication uses its fixed text, and Failed appends the reason given to the callback.
TEST(ResultCommands, OpenWithTellsAChoiceThatCouldNotBeCarriedOut) {
    using Opened = ResultShell::Opened;
    const struct {
        const char* name;
        const char* line;
        ResultShell::Presence presence;
        // The chooser's outcome; nullopt where no chooser is to be shown.
        std::optional<Opened> chosen;
        const char* reason;
        std::vector<std::string> calls;
    } cases[] = {
        {"opened, or the choice dismissed", R"(C:\a\b.txt)", ResultShell::Presence::Present,
         Opened::Yes, "", {R"(locate C:\a\b.txt)", R"(choose C:\a\b.txt)"}},
        {"no application takes it", R"(C:\a.odd)", ResultShell::Presence::Present,
         Opened::NoApplication, "",
         {R"(locate C:\a.odd)", R"(choose C:\a.odd)",
          R"(tell Cannot open “C:\a.odd”: no application is set to open it.)"}},
        {"the chosen one does not start", R"(C:\a.odd)", ResultShell::Presence::Present,
         Opened::Failed, "it is broken",
         {R"(locate C:\a.odd)", R"(choose C:\a.odd)", R"(tell Cannot open “C:\a.odd”: it is broken)"}},
        {"a folder's own entry is the folder", R"(C:\a\b\.)", ResultShell::Presence::Present,
         Opened::Yes, "", {R"(locate C:\a\b)", R"(choose C:\a\b)"}},
        {"gone: no chooser", R"(C:\a\gone)", ResultShell::Presence::Gone, std::nullopt, "",
         {R"(locate C:\a\gone)", R"(tell Cannot open “C:\a\gone”: it no longer exists.)"}},
    };
    for (const auto& c : cases) {
        RecordingShell shell;
        shell.presence[OpenTargetOf(c.line)] = c.presence;
        OpenResultWith(c.line, shell);
        if (c.chosen) {
            // Asserted, not merely expected, because calling an empty std::function throws; the
            // assertion leaves the test before that.
            ASSERT_TRUE(shell.pendingChoice) << c.name;
            shell.pendingChoice(*c.chosen, c.reason);
        } else {
            EXPECT_FALSE(shell.pendingChoice) << c.name;
        }
        // Compared only after the choice is answered, as the message for a failed choice is logged
        // from within the callback.
        EXPECT_EQ(shell.calls, c.calls) << c.name;
    }
}

// With the interface's own OpenWith the target goes to Open, and that outcome comes back through
// the same callback, so a missing application is told in the same words as after a choice.
TEST(ResultCommands, OpenWithWithoutAChooserOpensWithTheDefault) {
    RecordingShell shell;
    shell.choosesItself = false;
    shell.openAnswer = ResultShell::Opened::NoApplication;
    OpenResultWith(R"(C:\a.odd)", shell);
    EXPECT_EQ(shell.calls,
              (std::vector<std::string>{
                  R"(locate C:\a.odd)", R"(open C:\a.odd)",
                  R"(tell Cannot open “C:\a.odd”: no application is set to open it.)"}));
}

// When the file manager declines "C:\a\b.txt", its folder is opened as "C:\a\", with the trailing
// separator and without a second locate. The line "C:\a\.." comes down to "C:\", which has no
// parent to be shown in, so it is opened without asking the file manager.
TEST(ResultCommands, ShowInFolderShowsTheEntryOrOpensItsFolder) {
    const struct {
        const char* name;
        const char* line;
        ResultShell::Presence presence;
        int shown;  // the file manager's answer: 1 shown, 0 not, -1 never asked
        std::vector<std::string> calls;
    } cases[] = {
        {"shown by the file manager", R"(C:\a\b.txt)", ResultShell::Presence::Present, 1,
         {R"(locate C:\a\b.txt)", R"(show C:\a\b.txt)"}},
        {"no file manager: its folder opened", R"(C:\a\b.txt)", ResultShell::Presence::Present, 0,
         {R"(locate C:\a\b.txt)", R"(show C:\a\b.txt)", R"(open C:\a\)"}},
        {"a folder's own entry shows the folder in its parent", R"(C:\a\b\.)",
         ResultShell::Presence::Present, 1, {R"(locate C:\a\b)", R"(show C:\a\b)"}},
        {"a drive root is opened itself", R"(C:\a\..)", ResultShell::Presence::Present, -1,
         {R"(locate C:\)", R"(open C:\)"}},
        {"gone", R"(C:\a\gone)", ResultShell::Presence::Gone, -1,
         {R"(locate C:\a\gone)", "tell Cannot show “C:\\a\\gone”: it no longer exists."}},
    };
    for (const auto& c : cases) {
        RecordingShell shell;
        shell.presence[OpenTargetOf(c.line)] = c.presence;
        ShowResultInFolder(c.line, shell);
        // 0 and 1 both need the callback to have been stored; -1 needs it to be still empty, as
        // for the drive root and the entry that is gone.
        if (c.shown >= 0) {
            ASSERT_TRUE(shell.pendingShow) << c.name;
            shell.pendingShow(c.shown == 1);
        } else {
            EXPECT_FALSE(shell.pendingShow) << c.name;
        }
        EXPECT_EQ(shell.calls, c.calls) << c.name;
    }
}

TEST(ResultCommands, TheFolderFallbackThatFailsIsTold) {
    RecordingShell shell;
    ShowResultInFolder(R"(C:\a\b.txt)", shell);
    // Set after the command has returned and before the callback runs: the fallback calls Open
    // only then, so it is this answer that it meets.
    shell.openAnswer = ResultShell::Opened::NoApplication;
    shell.pendingShow(false);
    EXPECT_EQ(shell.calls.back(), "tell Cannot open “C:\\a\\”: no application is set to open it.");
}

// Open Containing Folder on a selection: a folder a window, its selected entries selected in it,
// in the order of the selection; what is gone told once; a drive root opened itself.
TEST(ResultCommands, ShowInFoldersShowsEachFolderOnceWithItsEntries) {
    RecordingShell shell;
    shell.presence[R"(C:\c\gone.txt)"] = ResultShell::Presence::Gone;
    shell.presence[R"(C:\c\gone2.txt)"] = ResultShell::Presence::Gone;
    // Eight lines come down to two folder requests. The second "C:\a\1.txt" is dropped, "C:\b\d\."
    // becomes the entry "C:\b\d" beside 2.txt, and "C:\a\.." becomes the root "C:\". The two
    // entries that are gone share one message, which names the first and counts the other as "1
    // more".
    ShowResultsInFolders({R"(C:\a\1.txt)", R"(C:\b\2.txt)", R"(C:\a\3.txt)", R"(C:\a\1.txt)",
                          R"(C:\c\gone.txt)", R"(C:\c\gone2.txt)", R"(C:\a\..)", R"(C:\b\d\.)"},
                         shell);
    const std::vector<std::string> shown = {
        R"(show in C:\a\: C:\a\1.txt C:\a\3.txt)",
        R"(show in C:\b\: C:\b\2.txt C:\b\d)",
        R"(open C:\)",
    };
    std::vector<std::string> calls;
    for (const std::string& call : shell.calls) {
        // The locate entries are left out, so this test does not fix how often or in what order
        // the targets are located.
        if (!call.starts_with("locate ")) calls.push_back(call);
    }
    // Stops the test on a wrong count, since calls[0] and begin() + 1 below need entries to be
    // there.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0],
              "tell Cannot show “C:\\c\\gone.txt” and 1 more: they no longer exist or cannot be "
              "reached.");
    EXPECT_EQ(std::vector<std::string>(calls.begin() + 1, calls.end()), shown);
    // A file manager that cannot show them: their folder is opened instead.
    ASSERT_EQ(shell.pendingShows.size(), 2u);
    // Answered in reverse order to show that each callback keeps its own folder: the refusal opens
    // "C:\b\", and the later success for "C:\a\" logs nothing, so that open stays the last entry.
    shell.pendingShows[1](false);
    shell.pendingShows[0](true);
    EXPECT_EQ(shell.calls.back(), R"(open C:\b\)");
}

TEST(ResultCommands, ShowInFoldersAsksFirstPastItsBound) {
    // Covers both sides of the bound: exactly kFoldersShownUnasked folders go ahead without a
    // question, and one more brings it up.
    for (const std::size_t folders : {kFoldersShownUnasked, kFoldersShownUnasked + 1}) {
        for (const bool yes : {true, false}) {
            std::vector<std::string> lines;
            for (std::size_t i = 0; i < folders; ++i) {
                // Gives each line a folder of its own, so the number of lines is also the number
                // of folders that is held against the bound.
                lines.push_back("C:\\f" + std::to_string(i) + "\\x.txt");
            }
            RecordingShell shell;
            shell.confirms = yes;
            // The views point into lines, which therefore has to outlive the call and stay
            // unchanged during it.
            ShowResultsInFolders(std::vector<std::string_view>(lines.begin(), lines.end()), shell);
            const bool asked = std::find(shell.calls.begin(), shell.calls.end(),
                                         "ask " + ManyFoldersQuestion(folders)) != shell.calls.end();
            EXPECT_EQ(asked, folders > kFoldersShownUnasked) << folders;
            // Reads as (!asked || yes) ? folders : 0. A refusal counts only where the question was
            // put: at the bound the folders are shown even with confirms false, past it none is.
            EXPECT_EQ(shell.pendingShows.size(), !asked || yes ? folders : 0u) << folders;
        }
    }
}

// A single line is logged as "show", not "show in", so it goes through ShowInFolder and its
// callback lands in pendingShow instead of pendingShows.
TEST(ResultCommands, ShowInFoldersOfOneLineIsShowInFolder) {
    RecordingShell shell;
    ShowResultsInFolders({R"(C:\a\b.txt)"}, shell);
    EXPECT_EQ(shell.calls, (std::vector<std::string>{R"(locate C:\a\b.txt)", R"(show C:\a\b.txt)"}));
}

}  // namespace
}  // namespace halvory::results
