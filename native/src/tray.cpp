/*
 * Builds the tray icon with its seven-item menu and reacts to menu and icon events. Items are
 * created from one table in creation order. A second list of ids then rearranges them into display
 * order before the menu is made, and handle_tray_menu_event dispatches on those same ids. Menu
 * actions reach window "main" through require_main_window. webview_muted is the process-wide state
 * behind the mute check item, flipped only through toggle_webview_mute.
 */
#include "tray.hpp"

#include "build_settings.hpp"
#include "configuration.hpp"
#include "skiff/async.hpp"
#include "skiff/plugins/dialog.hpp"
#include "skiff/process.hpp"

#include <array>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace vantorra {

std::atomic<bool> webview_muted{false};

namespace {

// The id is the key shared by the display order list and the menu event dispatch; the label is the
// text shown.
struct TrayMenuItem {
    std::string_view id;
    std::string_view label;
    skiff::MenuItemKind kind;
};

// Each id here must also appear in tray_menu_order to be shown, and in handle_tray_menu_event to
// do anything. An id missing from tray_menu_order is created but never displayed.
constexpr std::array<TrayMenuItem, 7> tray_items_in_creation_order{{
    {"full_screen", "全屏模式", skiff::MenuItemKind::plain},
    {"mute", "静音模式", skiff::MenuItemKind::check},
    {"refresh", "刷新", skiff::MenuItemKind::plain},
    {"official_website", "游戏官网", skiff::MenuItemKind::plain},
    {"contact_us", "客服中心", skiff::MenuItemKind::plain},
    {"help", "使用帮助", skiff::MenuItemKind::plain},
    {"quit", "退出", skiff::MenuItemKind::plain},
}};

// Top to bottom, as the user sees the menu.
constexpr std::array<std::string_view, 7> tray_menu_order{
    "official_website", "contact_us", "full_screen", "mute", "refresh", "help", "quit"};

constexpr std::string_view reload_script = "window.location.reload();";

skiff::Result<skiff::MenuItem> create_tray_item(const skiff::AppHandle& app,
                                                const TrayMenuItem& item) {
    std::string id(item.id);
    std::string label(item.label);
    // Only "mute" has kind check in the table, so it is the only item built this way.
    if (item.kind == skiff::MenuItemKind::check)
        return skiff::create_check_menu_item(app, std::move(id), std::move(label), true, false,
                                             std::nullopt);
    return skiff::create_menu_item(app, std::move(id), std::move(label), true, std::nullopt);
}

// Stops at the first item that cannot be created; the ones made so far are released with the
// vector.
skiff::Result<std::vector<skiff::MenuItem>> create_tray_items(const skiff::AppHandle& app) {
    std::vector<skiff::MenuItem> items;
    items.reserve(tray_items_in_creation_order.size());
    for (const auto& item : tray_items_in_creation_order) {
        auto created = create_tray_item(app, item);
        // The first failure ends creation, and its error is passed on unchanged to build_tray.
        if (!created)
            return std::unexpected(std::move(created.error()));
        items.push_back(std::move(*created));
    }
    return items;
}

// Walks the display order and collects matching items for each id. For example,
// "official_website", created fourth, comes first. An item whose id is absent from the order is
// dropped.
std::vector<skiff::MenuItem> in_menu_order(const std::vector<skiff::MenuItem>& items) {
    std::vector<skiff::MenuItem> ordered;
    ordered.reserve(items.size());
    for (std::string_view id : tray_menu_order)
        for (const auto& item : items)
            if (item.id() == id)
                ordered.push_back(item);
    return ordered;
}

void enter_full_screen(const skiff::AppHandle& app) {
    auto window = require_main_window(app);
    // Not maximisable means no game page yet: the item does nothing before one.
    if (auto maximizable = window.is_maximizable(); maximizable && *maximizable)
        skiff::expect_ok(window.set_fullscreen(true));
}

void toggle_mute(const skiff::AppHandle& app) {
    auto window = require_main_window(app);
    // The outcome of reaching the native web view is dropped, so a failure leaves the menu click
    // without effect.
    static_cast<void>(window.with_native_webview(&toggle_webview_mute));
}

void reload_page(const skiff::AppHandle& app) {
    auto window = require_main_window(app);
    skiff::expect_ok(window.run_script_in_page(std::string(reload_script)));
}

void open_with_explorer(const skiff::AppHandle& app, std::string address) {
    const std::array<std::string, 1> args{std::move(address)};
    // The address is the process's only argument; a launch failure goes through expect_ok.
    skiff::expect_ok(skiff::launch_process(app, "explorer", args));
}

void spawn_help_dialog(const skiff::AppHandle& app) {
    // Nothing waits for the task: several help dialogs may be open at once.
    static_cast<void>(skiff::spawn_async_task([app] { show_help_dialog(app); }));
}

} // namespace

skiff::Result<void> build_tray(const skiff::AppHandle& app) {
    auto items = create_tray_items(app);
    // Item and menu errors go back through setup_app, which ends start-up with them.
    if (!items)
        return std::unexpected(std::move(items.error()));
    const auto shown = in_menu_order(*items);
    auto menu = skiff::create_menu(app, shown);
    if (!menu)
        return std::unexpected(std::move(menu.error()));

    skiff::TrayIconBuilder tray{std::string(tray_icon_id)};
    tray.tooltip(std::string(app.package_info().description));
    auto icon = app.default_window_icon();
    if (!icon)
        skiff::panic("the application has no default window icon");
    tray.icon(skiff::Image::copy_of(*icon));
    tray.menu(std::move(*menu))
        .show_menu_on_left_click(false)
        .on_menu_event(&handle_tray_menu_event)
        .on_tray_icon_event(&handle_tray_icon_event);
    // Without a tray icon the game still runs; its window is reached through Alt+A.
    static_cast<void>(tray.build(app));
    return {};
}

std::string site_base_url(const skiff::AppHandle& app) {
    const auto& windows = app.config().app.windows;
    if (windows.empty())
        skiff::panic("the configuration has no window");
    // The first window's URL is either a parsed Url, from which href is taken, or a value from
    // which only its path is taken.
    std::string address = std::visit(
        [](const auto& url) -> std::string {
            if constexpr (std::is_same_v<std::decay_t<decltype(url)>, skiff::Url>)
                return url.href();
            else
                return url.path;
        },
        windows.front().url);

    constexpr std::string_view login_path = "client/login.php";
    // Every occurrence is erased, and searching again from `at` also catches one joined up by the
    // erase. For example, "/vtra/client/login.php" becomes "/vtra/".
    for (auto at = address.find(login_path); at != std::string::npos;
         at = address.find(login_path, at))
        address.erase(at, login_path.size());
    return address;
}

std::string customer_service_url() {
    return "https://" + std::string(settings::site_host) + "/service/";
}

void handle_tray_menu_event(const skiff::AppHandle& app, const skiff::MenuEvent& event) {
    const std::string_view id = event.id;
    // Ids not listed here are ignored.
    if (id == "full_screen")
        enter_full_screen(app);
    else if (id == "mute")
        toggle_mute(app);
    else if (id == "refresh")
        reload_page(app);
    else if (id == "official_website")
        open_with_explorer(app, site_base_url(app));
    else if (id == "contact_us")
        open_with_explorer(app, customer_service_url());
    else if (id == "help")
        spawn_help_dialog(app);
    else if (id == "quit")
        app.ask_event_loop_to_exit(0);
}

void handle_tray_icon_event(const skiff::TrayIcon& tray, const skiff::TrayIconEvent& event) {
    const auto* click = std::get_if<skiff::tray_event::Click>(&event.kind);
    // Only a left-button release on the icon acts; every other icon event is ignored.
    if (!click || click->button != skiff::MouseButton::left ||
        click->state != skiff::MouseButtonState::up)
        return;
    auto window = tray.app_handle().find_webview_window(main_window_label);
    // A missing window is silently ignored here instead of causing a panic.
    if (!window)
        return;
    static_cast<void>(window->show());
    static_cast<void>(window->set_focus());
}

void toggle_webview_mute(skiff::NativeWebview& native) {
    // The flag flips first, so it has flipped even when the engine call below fails.
    bool was_muted = webview_muted.load();
    // On failure compare_exchange_weak reloads was_muted, so the loop retries from the current
    // value. Two toggles racing each flip the flag exactly once.
    while (!webview_muted.compare_exchange_weak(was_muted, !was_muted)) {
    }
    // The value this call stored, which is what the engine is told.
    const bool muted = !was_muted;

    auto engine = native.engine_webview();
    if (!engine)
        skiff::panic(engine.error().text());
    // The engine's result is dropped.
    static_cast<void>(engine->get().set_muted(muted));
}

void show_help_dialog(skiff::AppHandle app) {
    auto& dialogs = app.plugin<skiff::dialog::DialogPlugin>();
    // The plug-in is looked up through the task's own handle copy.
    auto dialog = dialogs.message(std::string(help_text));
    dialog.with_kind(skiff::dialog::MessageKind::info).with_title(std::string(help_dialog_title));
    static_cast<void>(dialogs.show_message_dialog_and_wait(dialog));
}

} // namespace vantorra
