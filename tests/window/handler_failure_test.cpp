// The failure policy on the fake toolkit: a failing handler called as every toolkit calls it
// (CallFormHandler) ends the active run as a stop would and says so; only a failed load ends
// the program. The same cases run against the Qt and the Win32 toolkits in their own suites.
#include <gtest/gtest.h>

#include <memory>

#include "platform/form_handler_call.h"
#include "tests/support/drive_search.h"
#include "tests/support/fake_toolkit.h"
#include "tests/support/faulty_file_search.h"
#include "tests/support/handler_failures.h"
#include "tests/support/temp_tree.h"
#include "window/form_design.h"

namespace halvory::testing {
namespace {

TEST(HandlerFailure, EndsTheRunAsAStopAndTheProgramGoesOn) {
    for (const HandlerFailureCase& c : kHandlerFailureCases) {
        SCOPED_TRACE(c.name);
        TempTree tree;
        for (const std::string& file : kFailureTreeFiles) tree.Files({file.c_str()});
        const std::unique_ptr<FileSearch> drives = MakeDriveSearch({{'C', tree.Root()}});
        FaultyFileSearch files(*drives);
        FakeToolkit toolkit;
        Form1 form(files, toolkit);
        FailingForm failing(form, c.place);

        LoadFailure loadFailure;
        const bool loaded = LoadForm([&] { failing.Form_Load(); }, loadFailure);
        EXPECT_EQ(loaded, c.goesOn);
        if (!loaded) {
            // What the toolkit then shows, before it ends the program with exit code 1.
            EXPECT_EQ(kLoadFailedPrefix + std::string(loadFailure.reason), c.message);
            continue;
        }
        CallFormHandler(failing, [&] { failing.Form_Resize(); });

        HandlerEnd end = HandlerEnd::Returned;
        switch (c.place) {
        case FailurePlace::WalkOfTheRun:
            files.FailOnAdvance(kFailingFolder, kWalkFailure);
            break;
        case FailurePlace::HandlerInTheRun:
            files.OnOpen(kFailingFolder, [&] {
                // Both searches of the folder come here; the key fails only while the run is on.
                const HandlerEnd keyEnd =
                    CallFormHandler(failing, [&] { failing.Form_KeyDown('A', 0); });
                if (keyEnd != HandlerEnd::Returned) end = keyEnd;
            });
            break;
        default: break;
        }
        toolkit.QueueAnswer(kFailurePattern);
        const HandlerEnd commandEnd = CallFormHandler(failing, [&] {
            if (c.place == FailurePlace::CommandWhileIdle) {
                failing.mnuFolderInfo_Click();
            } else {
                failing.mnuFindFiles_Click();
            }
        });
        if (c.place != FailurePlace::HandlerInTheRun) end = commandEnd;
        EXPECT_EQ(end, HandlerEnd::Failed);

        ASSERT_FALSE(toolkit.messages.empty());
        EXPECT_EQ(toolkit.messages.back().text, c.message);
        EXPECT_EQ(toolkit.messages.back().style, MB_ICONEXCLAMATION);
        EXPECT_FALSE(form.State().Running);
        EXPECT_EQ(toolkit.pointer, MousePointer::Default);
        for (const MenuCommand command : {MenuCommand::mnuFindFiles, MenuCommand::mnuFolderInfo}) {
            EXPECT_TRUE(!toolkit.enabled.count(command) || toolkit.enabled[command]);
        }
        if (c.runEnded) {
            EXPECT_EQ(toolkit.captions[MenuCommand::mnuFindFiles], kFindFilesCaption);
            EXPECT_EQ(toolkit.listLines, kLinesBeforeTheFailure);
        }
        EXPECT_EQ(!toolkit.announced.empty(), c.summaryWritten);

        // The program goes on: the next run works whole.
        files.FailOnAdvance(kFailingFolder, "");
        files.OnOpen(kFailingFolder, [] {});
        FailingForm healthy(form, FailurePlace::Load);
        toolkit.QueueAnswer(kFailurePattern);
        EXPECT_EQ(CallFormHandler(healthy, [&] { healthy.mnuFindFiles_Click(); }),
                  HandlerEnd::Returned);
        EXPECT_EQ(toolkit.listLines.size(), 3u);
    }
}

}  // namespace
}  // namespace halvory::testing
