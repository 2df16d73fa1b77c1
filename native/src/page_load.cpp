/*
 * Reacts to page loads and to global shortcuts for the game client. Each load is classified by its
 * raw query. Other pages get a script that blocks the context menu. Game pages make the window
 * maximisable, maximised and resizable. The first game page also sets a title carrying the server
 * name and registers the global-shortcut plug-in, whose handler is handle_global_shortcut.
 * client_page_initialised is the state kept between loads that limits those last two steps to one
 * time.
 */
#include "page_load.hpp"

#include "configuration.hpp"
#include "skiff/url.hpp"

#include <chrono>
#include <cstdio>
#include <thread>

namespace vantorra {

bool client_page_initialised = false;

namespace {

// Matched as a plain substring, so "is_client=10" or "x_is_client=1" also counts as a game page.
constexpr std::string_view game_page_marker = "is_client=1";

// The newline is appended first so a single fputs writes the whole line.
void write_error_line(const skiff::Error& error) {
    const std::string line = error.text() + "\n";
    std::fputs(line.c_str(), stderr);
}

// Makes F11, Esc and Alt+A system-wide. A failure is reported once and not retried.
void register_global_shortcuts(const skiff::AppHandle& app) {
    skiff::global_shortcut::Builder shortcuts;
    // If the key list is refused, nothing is registered and no handler is attached.
    if (auto taken = shortcuts.with_shortcuts({"escape", "f11", "alt+a"}); !taken) {
        write_error_line(taken.error());
        return;
    }
    shortcuts.with_handler(&handle_global_shortcut);
    if (auto added = app.register_plugin_at_run_time(shortcuts.build()); !added)
        write_error_line(added.error());
}

void set_game_window_title(const skiff::WebviewWindow& window, std::string_view query) {
    auto server = server_name(query);
    // Without a "domain" pair the window keeps the title it has.
    if (!server)
        return;
    const auto current_title = skiff::expect_ok(window.title());
    skiff::expect_ok(window.set_title(game_window_title(*server, current_title)));
}

} // namespace

bool is_game_page(std::string_view query) {
    return query.find(game_page_marker) != query.npos;
}

std::optional<std::string> server_name(std::string_view query) {
    for (auto& [key, value] : skiff::form_urlencoded::parse(query)) {
        if (key != "domain")
            continue;
        // Every lowercase "s" is removed, not only a prefix: "domain=s12s" gives "12".
        std::erase(value, 's');
        return std::move(value);
    }
    return std::nullopt;
}

std::string game_window_title(std::string_view server, std::string_view current_title) {
    // Fixed text around the server, then the current title, then a fixed tip line naming the F11,
    // Esc, Alt+A and Ctrl+R keys.
    std::string title = "双线";
    title += server;
    title += "服 - ";
    title += current_title;
    title += " - Morvik游戏   |   小提示：1.F11键进入全屏/Esc键取消全屏. 2.Alt + A 为老板键. "
             "3.按Ctrl+R键刷新游戏.";
    return title;
}

void handle_page_load(const skiff::WebviewWindow& window, const skiff::PageLoadInfo& info) {
    // A URL without a query counts as an empty query, and so as no game page.
    const std::string_view query = info.url.query().value_or("");
    if (!is_game_page(query)) {
        // Runs on every non-game load, because each navigation starts a fresh page without the
        // listener.
        skiff::expect_ok(window.run_script_in_page(std::string(context_menu_blocker)));
        return;
    }

    // The game page gets a moment to settle before the window changes under it.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // Maximisable first: a window manager will not maximise a window that may not be.
    skiff::expect_ok(window.set_maximizable(true));
    skiff::expect_ok(window.maximize());
    skiff::expect_ok(window.set_resizable(true));

    // The window changes above repeat on every game-page load; only the title and the shortcuts
    // are limited to the first.
    if (client_page_initialised)
        return;
    set_game_window_title(window, query);
    register_global_shortcuts(window.app_handle());
    // Set even when shortcut registration failed, so a failure is not retried on later loads.
    client_page_initialised = true;
}

void handle_global_shortcut(const skiff::AppHandle& app,
                            const skiff::global_shortcut::Shortcut& shortcut,
                            const skiff::global_shortcut::ShortcutEvent& event) {
    using skiff::global_shortcut::Code;
    // Only presses act, so one key stroke toggles once and not twice.
    if (event.state == skiff::global_shortcut::ShortcutState::released)
        return;

    const auto window = require_main_window(app);
    // Both states are asked on every press, before the key is looked at.
    const bool maximizable = window.is_maximizable().value_or(false);
    // The target is the opposite of the current state: a full-screen window leaves full screen on
    // F11. A failed query counts as not full screen.
    const bool f11_target = !window.is_fullscreen().value_or(false);

    // F11 and Esc act only once a game page has made the window maximisable; Alt+A works on any
    // page.
    if (shortcut.key == Code::F11 && maximizable) {
        skiff::expect_ok(window.set_fullscreen(f11_target));
    } else if (shortcut.key == Code::Escape && maximizable) {
        skiff::expect_ok(window.set_fullscreen(false));
    } else if (shortcut.key == Code::KeyA && shortcut.mods == skiff::global_shortcut::alt) {
        const auto boss_window = require_main_window(app);
        // A failed visibility query counts as hidden, so the window is shown and focused.
        if (boss_window.is_visible().value_or(false)) {
            skiff::expect_ok(boss_window.hide());
        } else {
            skiff::expect_ok(boss_window.show());
            skiff::expect_ok(boss_window.set_focus());
        }
    }
}

} // namespace vantorra
