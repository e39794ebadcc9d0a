/*
 * Asks GIO for a file's content type, finds the applications registered for that type and launches
 * one with the file. Both ways of opening end in LaunchWith, which checks the Exec line before GIO
 * gets the file, so a broken entry is refused there even if the caller never looked at the
 * listing. Nothing is kept between calls: each one looks up the type or the application afresh.
 * GLib objects are held by owners that drop their reference on every return path.
 */
#include "platform/qt/desktop_apps.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <memory>

#include "platform/qt/desktop_exec.h"

namespace halvory::qt::desktop {

namespace {

// unique_ptr skips its deleter for a null pointer, so g_object_unref is only called with an
// object.
struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using Owned = std::unique_ptr<T, Unref>;

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};

// An empty result has two meanings, told apart by `reason`: filled when the query failed, left as
// it was when the file's information names no type.
std::string ContentType(GFile* file, std::string& reason) {
    GError* failure = nullptr;
    Owned<GFileInfo> info(g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                            G_FILE_QUERY_INFO_NONE, nullptr, &failure));
    std::unique_ptr<GError, ErrorFree> error(failure);
    if (!info) {
        reason = error ? error->message : "its type cannot be told";
        return {};
    }
    const char* type = g_file_info_get_content_type(info.get());
    return type ? type : "";
}

// Why the application cannot be handed a file: its desktop entry's Exec line breaks the rules.
// Checked for an entry that D-Bus activates too: without a session bus GIO runs its Exec line.
std::string Unusable(GAppInfo* application) {
    if (!G_IS_DESKTOP_APP_INFO(application)) return {};
    auto* entry = G_DESKTOP_APP_INFO(application);
    char* exec = g_desktop_app_info_get_string(entry, G_KEY_FILE_DESKTOP_KEY_EXEC);
    if (!exec) return {};
    std::string fault = ExecLineFault(exec);
    g_free(exec);
    // For example, Exec=sh -c "cat %f" has %f inside double quotes, so the result begins "its
    // desktop entry puts the file's name inside quotes".
    return fault.empty() ? fault : "its desktop entry " + fault;
}

Launch LaunchWith(GAppInfo* application, GFile* file) {
    if (const std::string unusable = Unusable(application); !unusable.empty()) {
        const char* name = g_app_info_get_display_name(application);
        return {Launch::Outcome::Failed,
                std::string(name ? name : "the application") + " cannot be used: " + unusable};
    }
    // A list of one node on the stack, with no neighbours. It only borrows the file, so it must
    // not be freed as a GLib list.
    GList files{file, nullptr, nullptr};
    Owned<GAppLaunchContext> context(g_app_launch_context_new());
    GError* failure = nullptr;
    if (g_app_info_launch(application, &files, context.get(), &failure)) {
        return {Launch::Outcome::Started, {}};
    }
    std::unique_ptr<GError, ErrorFree> error(failure);
    return {Launch::Outcome::Failed, error ? error->message : "the application did not start"};
}

}  // namespace

Launch OpenWithDefault(const std::string& path) {
    Owned<GFile> file(g_file_new_for_path(path.c_str()));
    std::string reason;
    const std::string type = ContentType(file.get(), reason);
    if (type.empty()) {
        // No reason means the query worked but gave no type, which counts as having no application
        // rather than as a failure.
        return {reason.empty() ? Launch::Outcome::NoApplication : Launch::Outcome::Failed,
                reason};
    }
    Owned<GAppInfo> application(g_app_info_get_default_for_type(type.c_str(), FALSE));
    if (!application) return {Launch::Outcome::NoApplication, {}};
    return LaunchWith(application.get(), file.get());
}

std::vector<Application> ApplicationsFor(const std::string& path, std::string& typeName) {
    Owned<GFile> file(g_file_new_for_path(path.c_str()));
    std::string reason;
    const std::string type = ContentType(file.get(), reason);
    if (type.empty()) return {};
    if (char* description = g_content_type_get_description(type.c_str())) {
        typeName = description;
        g_free(description);
    }
    Owned<GAppInfo> fallback(g_app_info_get_default_for_type(type.c_str(), FALSE));
    // The ID belongs to `fallback`, which must therefore outlive the loop that compares against
    // it.
    const char* defaultId = fallback ? g_app_info_get_id(fallback.get()) : nullptr;
    std::vector<Application> applications;
    GList* all = g_app_info_get_all_for_type(type.c_str());
    for (GList* each = all; each; each = each->next) {
        auto* application = static_cast<GAppInfo*>(each->data);
        const char* id = g_app_info_get_id(application);
        // OpenWith finds an application by its ID, so one without an ID could not be launched from
        // the list.
        if (!id || !g_app_info_should_show(application)) continue;
        const bool isDefault = defaultId && g_strcmp0(id, defaultId) == 0;
        Application entry{id, g_app_info_get_display_name(application), isDefault,
                          Unusable(application)};
        // The default goes to the front wherever GIO lists it: a, b, then default c gives c, a, b.
        if (isDefault) {
            applications.insert(applications.begin(), std::move(entry));
        } else {
            applications.push_back(std::move(entry));
        }
    }
    // Frees the nodes and the reference each one holds; the entries keep their own copies of the
    // strings.
    g_list_free_full(all, g_object_unref);
    return applications;
}

Launch OpenWith(const std::string& applicationId, const std::string& path) {
    Owned<GDesktopAppInfo> application(g_desktop_app_info_new(applicationId.c_str()));
    if (!application) return {Launch::Outcome::Failed, "the application is no longer installed"};
    Owned<GFile> file(g_file_new_for_path(path.c_str()));
    return LaunchWith(G_APP_INFO(application.get()), file.get());
}

}  // namespace halvory::qt::desktop
