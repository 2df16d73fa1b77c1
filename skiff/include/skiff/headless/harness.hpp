#pragma once

// The headless backend: the whole application in process, with no display. A test starts the
// application, fires the events hooks and handlers receive, and reads every platform effect.
// The test's thread is the event-loop thread.

#include "skiff/app.hpp"
#include "skiff/plugins/dialog.hpp"
#include "skiff/plugins/global_shortcut.hpp"
#include "skiff/tray.hpp"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace skiff::headless {

// Window operations a test can make fail, by name: "show", "hide", "close", "set_focus",
// "maximize", "set_title", "set_maximizable", "set_resizable", "set_fullscreen",
// "set_outer_position", "title", "is_visible", "is_maximizable", "is_fullscreen",
// "current_monitor", "outer_size", "run_script", "with_native_webview", "engine_webview", ...
using Operation = std::string;

// The recorded state of one window.
struct WindowRecord {
    std::string label;
    bool visible = false;
    bool focused = false;
    bool maximizable = false;
    bool maximized = false;
    bool resizable = false;
    bool fullscreen = false;
    bool destroyed = false;
    bool muted = false;
    bool devtools_open = false;
    std::string title;
    std::string url;
    PhysicalPosition outer_position;
    PhysicalSize inner_size;
    std::vector<std::string> scripts;    // every script run in the page, in order
    std::vector<std::string> operations; // every operation carried out, in order
};

struct DialogRecord {
    dialog::MessageDialog dialog;
    std::string shown_title; // the title the user saw
    std::optional<bool> answer;
};

struct ProcessRecord {
    std::string program;
    std::vector<std::string> args;
};

struct TrayRecord {
    TrayIconSpec spec;
    bool image_accepted = false;
};

struct Reply {
    bool answered = false;
    Result<Json> value = fail("no answer");
};

class Harness {
  public:
    AppHandle app() const;

    // Effects.
    const WindowRecord& window(std::string_view label) const;
    const std::vector<DialogRecord>& dialogs() const;
    const std::vector<dialog::FileDialog>& file_dialogs() const;
    const std::vector<ProcessRecord>& processes() const;
    const std::vector<TrayRecord>& trays() const;
    std::vector<std::string> plugin_names() const;
    // The code the process ends with, once the exit path (every plug-in's on_exit) has run;
    // queued loop work runs first.
    std::optional<int> exit_code() const;
    const std::vector<std::string>& notifications() const;
    std::vector<global_shortcut::Shortcut> grabbed_shortcuts() const;

    // Events, each delivered as the real backend delivers it, on this (the loop) thread.
    void request_close(std::string_view label);
    void load_page(std::string_view label, std::string_view url, PageLoadPhase phase);
    // Both phases, started then finished.
    void load_page(std::string_view label, std::string_view url);
    Reply invoke(std::string_view label, std::string_view frame_url, std::string_view request);
    void choose_menu_item(std::string_view id);
    void tray_event(const TrayIconEvent& event);
    void press_shortcut(const global_shortcut::Shortcut& shortcut);
    void release_shortcut(const global_shortcut::Shortcut& shortcut);

    // Set-up of the world.
    void fail_operation(std::string_view label, Operation operation);
    void clear_failures(std::string_view label);
    // The monitor every window is on; it is also the primary one.
    void set_monitor(const Monitor& monitor);
    // A further monitor, listed after the primary one.
    void add_monitor(const Monitor& monitor);
    void set_cursor_position(PhysicalPosition position);
    void set_theme(Theme theme);
    // The frame a window manager adds around the inner size.
    void set_frame_extents(std::uint32_t horizontal, std::uint32_t vertical);
    void fail_menu_item(std::string_view id);
    void fail_tray_build(bool fail);
    void refuse_shortcut(const global_shortcut::Shortcut& shortcut);
    void fail_process_start(bool fail);
    // Answers dialogs as they are shown; nullopt leaves a dialog open (answer it later).
    void set_dialog_responder(std::function<std::optional<bool>(const DialogRecord&)> responder);
    void answer_dialog(std::size_t index, bool answer);
    // Answers file choosers as they are shown: the chosen paths, or nothing for a cancel. Without
    // a responder every file chooser is cancelled.
    void set_file_dialog_responder(
        std::function<std::optional<std::vector<std::string>>(const dialog::FileDialog&)>
            responder);

    // Runs queued loop work (posted from other threads) until none is left.
    void run_pending();
    // Runs queued loop work until `done` or until `timeout_ms` passes; false on time-out.
    bool run_until(const std::function<bool()>& done, int timeout_ms = 5000);

    struct Impl;
    explicit Harness(std::shared_ptr<Impl> impl);

  private:
    std::shared_ptr<Impl> impl_;
};

// The application that the last run_app on this backend started.
Harness last_started();

// Makes the next run_app fail with `error`, as when the application cannot be started.
void fail_next_start(Error error);

// Starts an application directly, as run_app does.
Harness start(Builder builder, StartupContext context);

} // namespace skiff::headless
