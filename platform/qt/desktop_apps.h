// The desktop's applications for a file, through GIO: the default one of the file's type, and
// every one that takes that type, each launched with the file as one argument (its path or its
// URI, as the application's desktop entry asks), never through a shell. An application whose
// desktop entry does not pass a file as the desktop entry rules allow (desktop_exec.h) is never
// launched with one: it is listed with the reason, and a launch of it fails with that reason.
// A launch only starts the application; nothing here waits for it.
//
// Built where GIO is present (HALVORY_HAVE_GIO); plain C++ in its interface, so that no GLib
// header meets a Qt one.
#pragma once

#include <string>
#include <vector>

namespace halvory::qt::desktop {

struct Launch {
    enum class Outcome { Started, NoApplication, Failed };
    Outcome outcome = Outcome::Failed;
    std::string reason;  // why it failed, in GLib's words
};

// Opens the file or folder at a Linux path with its type's default application.
Launch OpenWithDefault(const std::string& path);

struct Application {
    std::string id;    // the desktop entry's ID ("org.gnome.TextEditor.desktop")
    std::string name;  // as the desktop shows it
    bool isDefault = false;
    // Why it cannot be used to open a file ("its desktop entry ..."); empty where it can.
    std::string unusable;
};

// Applications that open the file's type, the default one first; empty where the type cannot
// be told or none takes it. `typeName` is given the type's description.
std::vector<Application> ApplicationsFor(const std::string& path, std::string& typeName);

// Opens the file with the application of that ID.
Launch OpenWith(const std::string& applicationId, const std::string& path);

}  // namespace halvory::qt::desktop
