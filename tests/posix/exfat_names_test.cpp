// Names longer than 255 bytes, which exFAT holds (255 UTF-16 units) and ext4 does not, through
// the whole program on a real exFAT volume: an image on a loop device, mounted with exfat-fuse
// in a mount namespace of this test process alone, so that no other process ever sees it.
#include <fcntl.h>
#include <linux/loop.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/form_driver.h"
#include "tests/support/search_results.h"
#include "tests/support/temp_tree.h"

namespace halvory::testing {
namespace {

namespace fs = std::filesystem;

constexpr char kMkfs[] = "/usr/sbin/mkfs.exfat";
constexpr char kMountFuse[] = "/usr/sbin/mount.exfat-fuse";
constexpr long kFuseMagic = 0x65735546;

std::string Repeat(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) result += text;
    return result;
}

// 255 characters of three bytes (765 bytes), 60 of four (120 UTF-16 units), 255 of one.
const std::string kCjk = Repeat("\xE6\x97\xA5", 255);
const std::string kEmoji = Repeat("\xF0\x9F\x98\x80", 60);
const std::string kBytes = Repeat("n", 251) + ".txt";
// 255 UTF-16 units too.
const std::string kCjkFolder = Repeat("\xE6\x97\xA5", 253) + ".d";

class ExfatVolume : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string missing = Mount();
        if (!missing.empty()) GTEST_SKIP() << "no exFAT volume to test on: " << missing;
    }

    void TearDown() override {
        if (daemon_ <= 0) return;
        // The search keeps its drive's root open, and that root is the volume's.
        window_.reset();
        if (umount2(mountPoint_.c_str(), 0) != 0) ADD_FAILURE() << "umount: " << strerror(errno);
        // The daemon ends with its mount; it releases the loop device, which then detaches.
        for (int i = 0; i < 100 && waitpid(daemon_, nullptr, WNOHANG) == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (waitpid(daemon_, nullptr, WNOHANG) == 0) {
            kill(daemon_, SIGKILL);
            waitpid(daemon_, nullptr, 0);
        }
    }

    // Empty when mounted, else why not.
    std::string Mount() {
        if (access("/dev/fuse", R_OK | W_OK) != 0) return "/dev/fuse cannot be opened (no FUSE)";
        if (access("/dev/loop-control", R_OK | W_OK) != 0) return "no loop devices";
        if (access(kMkfs, X_OK) != 0) return std::string(kMkfs) + " is missing (exfatprogs)";
        if (access(kMountFuse, X_OK) != 0) return std::string(kMountFuse) + " is missing (exfat-fuse)";
        if (unshare(CLONE_NEWNS) != 0) return std::string("no mount namespace: ") + strerror(errno);
        if (mount("none", "/", "none", MS_REC | MS_PRIVATE, nullptr) != 0) {
            return std::string("mounts cannot be made private: ") + strerror(errno);
        }

        const fs::path image = work_.Root() / "volume.img";
        mountPoint_ = work_.Folder("mnt");
        {
            const int fd = open(image.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            if (fd < 0 || ftruncate(fd, 32 << 20) != 0) return "cannot make the image";
            close(fd);
        }
        const std::string mkfs = std::string(kMkfs) + " '" + image.string() + "' >/dev/null 2>&1";
        if (std::system(mkfs.c_str()) != 0) return "mkfs.exfat failed";

        const int loop = AttachLoop(image);
        if (loop < 0) return std::string("no free loop device: ") + strerror(errno);
        const std::string device = "/proc/self/fd/" + std::to_string(loop);
        char loopPath[64];
        const ssize_t length = readlink(device.c_str(), loopPath, sizeof loopPath - 1);
        if (length <= 0) return "cannot name the loop device";
        loopPath[length] = '\0';

        // In the foreground, as a child that ends with this process.
        daemon_ = fork();
        if (daemon_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execl(kMountFuse, kMountFuse, "-d", loopPath, mountPoint_.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        std::string failure;
        for (int i = 0;; ++i) {
            struct statfs info {};
            if (statfs(mountPoint_.c_str(), &info) == 0 && info.f_type == kFuseMagic) break;
            if (waitpid(daemon_, nullptr, WNOHANG) != 0 || i == 200) {
                daemon_ = 0;
                failure = "mount.exfat-fuse did not mount the image";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        close(loop);
        return failure;
    }

    // A loop device on the image that detaches itself once nothing holds it open.
    static int AttachLoop(const fs::path& image) {
        const int control = open("/dev/loop-control", O_RDWR | O_CLOEXEC);
        const int backing = open(image.c_str(), O_RDWR | O_CLOEXEC);
        int loop = -1;
        for (int attempt = 0; attempt < 20 && loop < 0 && control >= 0 && backing >= 0;
             ++attempt) {
            const int number = ioctl(control, LOOP_CTL_GET_FREE);
            if (number < 0) break;
            const int fd = open(("/dev/loop" + std::to_string(number)).c_str(),
                                O_RDWR | O_CLOEXEC);
            if (fd < 0) continue;
            loop_config config{};
            config.fd = static_cast<__u32>(backing);
            config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
            if (ioctl(fd, LOOP_CONFIGURE, &config) == 0) {
                loop = fd;
            } else {
                close(fd);  // taken meanwhile by another process: the next free one
            }
        }
        if (backing >= 0) close(backing);
        if (control >= 0) close(control);
        return loop;
    }

    // The program's window over drive C:, the volume's root.
    void Open() {
        window_ = std::make_unique<FormDriver>(DriveRoots{{'C', mountPoint_}});
    }

    void Make(const std::string& relative, bool folder) {
        const fs::path path = mountPoint_ / fs::u8path(relative);
        if (folder) {
            ASSERT_TRUE(fs::create_directory(path)) << relative.size() << " bytes";
        } else {
            const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0) << strerror(errno) << ": " << relative.size() << " bytes, last part " << path.filename().string().size();
            close(fd);
        }
    }

    TempTree work_;
    fs::path mountPoint_;
    pid_t daemon_ = 0;
    std::unique_ptr<FormDriver> window_;
};

TEST_F(ExfatVolume, LongNamesAreCountedListedAndEnteredWhole) {
    // Folders with each kind of long name, each holding a file with another.
    Make(kCjk, false);
    Make(kBytes, false);
    Make(kEmoji, true);
    Make(kEmoji + "/" + kCjk, false);
    Make(kCjkFolder, true);
    Make(kCjkFolder + "/" + kEmoji, false);
    Make(kCjkFolder + "/" + kBytes, true);
    Make(kCjkFolder + "/" + kBytes + "/inner.txt", false);
    Open();

    window_->toolkit.QueueAnswer("C:\\");
    window_->form.mnuFolderInfo_Click();
    ASSERT_EQ(window_->toolkit.messages.size(), 1u);
    EXPECT_EQ(window_->toolkit.messages[0].text, "Total folders: \t3\r\nTotal files: \t5");

    window_->toolkit.QueueAnswer("*");
    window_->form.mnuFindFiles_Click();
    const std::string deep = "C:\\" + kCjkFolder + "\\";
    const std::vector<std::string> expected = {
        "C:\\" + kCjk,
        "C:\\" + kBytes,
        "C:\\" + kEmoji,
        "C:\\" + kCjkFolder,
        "C:\\" + kEmoji + "\\.",
        "C:\\" + kEmoji + "\\..",
        "C:\\" + kEmoji + "\\" + kCjk,
        deep + ".",
        deep + "..",
        deep + kEmoji,
        deep + kBytes,
        deep + kBytes + "\\.",
        deep + kBytes + "\\..",
        deep + kBytes + "\\inner.txt",
    };
    EXPECT_EQ(Sorted(window_->toolkit.listLines), Sorted(expected));

    // Patterns as long as the names find them, in another case too.
    window_->toolkit.QueueAnswer(Repeat("?", 255));
    window_->form.mnuFindFiles_Click();
    EXPECT_EQ(Sorted(window_->toolkit.listLines),
              Sorted({"C:\\" + kCjk, "C:\\" + kBytes, "C:\\" + kEmoji + "\\" + kCjk,
                      "C:\\" + kCjkFolder, deep + kBytes}));
    window_->toolkit.QueueAnswer(Repeat("N", 251) + ".TXT");
    window_->form.mnuFindFiles_Click();
    EXPECT_EQ(Sorted(window_->toolkit.listLines), Sorted({"C:\\" + kBytes, deep + kBytes}));

    // The folder with the longest name is a path Folder Info takes.
    window_->toolkit.QueueAnswer(deep);
    window_->form.mnuFolderInfo_Click();
    ASSERT_EQ(window_->toolkit.messages.size(), 2u);
    EXPECT_EQ(window_->toolkit.messages[1].title, "Folder Info for: " + deep);
    EXPECT_EQ(window_->toolkit.messages[1].text, "Total folders: \t1\r\nTotal files: \t2");
}

}  // namespace
}  // namespace halvory::testing
