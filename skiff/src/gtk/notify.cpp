#include "gtk/notify.hpp"

#include <gio/gio.h>
#include <libnotify/notify.h>
#include <memory>
#include <mutex>

namespace skiff::gtk {

namespace {

constexpr const char* service_name = "org.freedesktop.Notifications";
// Long enough for the bus to start an activatable service; far below the library's 25 s.
constexpr int service_timeout_ms = 3000;

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
struct GVariantUnref {
    void operator()(GVariant* value) const { g_variant_unref(value); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;
using VariantPtr = std::unique_ptr<GVariant, GVariantUnref>;

std::string valid_utf8(const std::string& text) {
    gchar* fixed = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string result(fixed);
    g_free(fixed);
    return result;
}

// Whether the service runs, or the bus can start it, and answers. Asked directly with a short
// time-out: with no service the bus refuses at once, and a service that hangs would otherwise
// stall the caller for the library's own call time-out.
Result<void> check_notification_service() {
    GError* raw_error = nullptr;
    std::unique_ptr<GDBusConnection, GObjectUnref> bus(
        g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw_error));
    ErrorPtr error(raw_error);
    if (!bus)
        return fail(std::string("no session bus: ") + error->message);

    raw_error = nullptr;
    VariantPtr reply(g_dbus_connection_call_sync(
        bus.get(), service_name, "/org/freedesktop/Notifications", service_name,
        "GetServerInformation", nullptr, G_VARIANT_TYPE("(ssss)"), G_DBUS_CALL_FLAGS_NONE,
        service_timeout_ms, nullptr, &raw_error));
    error.reset(raw_error);
    if (reply)
        return {};
    if (g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
        g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER))
        return fail("no notification service is running");
    return fail(std::string("the notification service does not answer: ") + error->message);
}

// The library keeps its application name process-wide; callers may come from any thread.
bool start_library() {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    if (notify_is_initted())
        return true;
    const char* app_name = g_get_application_name();
    return notify_init(app_name ? app_name : "skiff");
}

} // namespace

Result<void> show_notification(const std::string& title, const std::string& body) {
    if (auto service = check_notification_service(); !service)
        return fail("failed to show notification: " + service.error().text());
    if (!start_library())
        return fail("failed to show notification: the notification library did not start");
    std::unique_ptr<NotifyNotification, GObjectUnref> notification(
        notify_notification_new(valid_utf8(title).c_str(), valid_utf8(body).c_str(), nullptr));
    GError* raw_error = nullptr;
    const bool shown = notify_notification_show(notification.get(), &raw_error);
    ErrorPtr error(raw_error);
    if (!shown)
        return fail(std::string("failed to show notification: ") +
                    (error ? error->message : "the service refused it"));
    return {};
}

} // namespace skiff::gtk
