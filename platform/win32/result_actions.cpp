// Our headers come before windows.h, whose macros would otherwise rewrite the names they declare.
#include "platform/win32/result_actions.h"

#include "platform/win32/clipboard.h"
#include "platform/win32/message_box.h"
#include "platform/win32/shell_actions.h"
#include "platform/win32/shell_path.h"
#include "platform/win32/wide_names.h"
#include "results/copied_text.h"
#include "window/form_design.h"

#include <windows.h>
#include <shellapi.h>

#include <utility>
#include <vector>

namespace halvory::win32 {

void ResultActions::Copy(const std::vector<std::string_view>& lines) const {
    PutOnClipboard(owner_, Wide(results::CopiedText(lines, "\r\n")));
}

results::ResultShell::Presence ResultActions::Locate(const std::string& target) {
    // A path as long as MAX_PATH or longer is asked in its extended form.
    return GetFileAttributesW(ExtendedPath(Wide(target)).c_str()) != INVALID_FILE_ATTRIBUTES
               ? Presence::Present
               : Presence::Gone;
}

results::ResultShell::Opened ResultActions::Open(const std::string& target,
                                                   std::string& /*reason*/) {
    const std::intptr_t result = shell_.OpenItem(owner_, Wide(target));
    if (result > 32) return Opened::Yes;
    if (result == SE_ERR_NOASSOC || result == SE_ERR_ASSOCINCOMPLETE) {
        return Opened::NoApplication;
    }
    return Opened::Failed;
}

void ResultActions::ShowInFolder(const std::string& target,
                                    std::function<void(bool shown)> shown) {
    // The shell's call returns once the folder is shown: the answer comes at once.
    shown(shell_.ShowItemInFolder(Wide(target)));
}

void ResultActions::ShowItemsInFolder(const std::string& folder,
                                      const std::vector<std::string>& targets,
                                      std::function<void(bool shown)> shown) {
    std::vector<std::wstring> paths;
    paths.reserve(targets.size());
    for (const std::string& target : targets) paths.push_back(Wide(target));
    shown(shell_.ShowItemsInFolder(Wide(folder), paths));
}

void ResultActions::Confirm(const std::string& question, std::function<void(bool yes)> answered) {
    answered(ShowMessageBox(owner_, question, kFormCaption,
                            MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES);
}

void ResultActions::OpenWith(const std::string& target,
                             std::function<void(Opened opened, const std::string& reason)> done) {
    const long result = shell_.OpenWithDialog(owner_, Wide(target));
    if (result == S_OK || result == HRESULT_FROM_WIN32(ERROR_CANCELLED)) {
        done(Opened::Yes, {});
        return;
    }
    if (result == E_NOTIMPL) {  // a shell with no such dialog: the default application
        ResultShell::OpenWith(target, std::move(done));
        return;
    }
    done(Opened::Failed, {});
}

void ResultActions::Tell(const std::string& message) {
    static_assert(MB_ICONWARNING == 0x30);
    ShowMessageBox(owner_, message, kFormCaption, MB_OK | MB_ICONWARNING);
}

}  // namespace halvory::win32
