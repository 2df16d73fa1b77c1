/*
 * Shows message and file dialogs, both for program code and for pages. Program code calls
 * show_message_dialog_and_wait, which blocks its caller. On the loop thread it holds the gate and
 * runs a nested loop; on any other thread it posts to the loop and waits on a promise. The page
 * commands message, ask and confirm become MessageDialogs in a per-window queue inside the shared
 * PageDialogs, and a worker task shows them one by one and resolves each reply. The open and save
 * commands go straight to the platform, with at most one file chooser per window, recorded in the
 * same PageDialogs under its mutex.
 */
#include "skiff/plugins/dialog.hpp"

#include "../app_state.hpp"
#include "../commands/args.hpp"
#include "../commands/command_table.hpp"
#include "skiff/async.hpp"

#include <cctype>
#include <deque>
#include <fmt/core.h>
#include <future>
#include <map>
#include <mutex>
#include <set>

namespace skiff::dialog {

MessageDialog& MessageDialog::with_title(std::string value) {
    title = std::move(value);
    return *this;
}

MessageDialog& MessageDialog::with_kind(MessageKind value) {
    kind = value;
    return *this;
}

// Setting labels this way also makes the dialog two-button, so a cancel label is never set without
// has_cancel.
MessageDialog& MessageDialog::with_ok_cancel_labels(std::string ok, std::string cancel) {
    ok_label = std::move(ok);
    cancel_label = std::move(cancel);
    has_cancel = true;
    return *this;
}

Result<void> DialogPlugin::setup(const AppHandle& app) {
    // The state is held so that lock() later yields null once the application has ended, and
    // dialogs then answer false.
    app_ = app.state();
    return {};
}

MessageDialog DialogPlugin::message(std::string text) const {
    MessageDialog dialog;
    dialog.text = std::move(text);
    return dialog;
}

bool DialogPlugin::show_message_dialog_and_wait(const MessageDialog& dialog) const {
    auto app = app_.lock();
    if (!app)
        return false; // the application has ended: no dialog can be shown
    // A copy is taken so the caller's dialog keeps an empty title when the package name fills in
    // here.
    auto shown = dialog;
    if (!shown.title)
        shown.title = app->package.name;

    if (app->on_loop_thread()) {
        // Waiting on the loop thread: the loop keeps turning for the dialog, but the program's
        // hooks and handlers are held back until the answer.
        std::optional<bool> answer;
        // The gate must be released after the nested loop returns, or hooks and handlers stay
        // blocked. The nested loop returns only once the callback has set answer, so dereferencing
        // it afterwards has a value. The callback captures a stack variable, which lives as long
        // as this frame does.
        app->gate.hold();
        app->platform->show_message_dialog(shown, [&answer](bool ok) { answer = ok; });
        app->platform->run_nested_until([&answer] { return answer.has_value(); });
        app->gate.release();
        return *answer;
    }

    // std::promise cannot be copied, so it is shared to let both the posted lambda and the answer
    // callback hold it.
    auto answer = std::make_shared<std::promise<bool>>();
    auto result = answer->get_future();
    app->platform->post([app, shown, answer] {
        app->platform->show_message_dialog(shown, [answer](bool ok) { answer->set_value(ok); });
    });
    // Blocks this thread until the loop thread has shown the dialog and the user has answered.
    return result.get();
}

namespace {

using namespace detail::commands;

// A missing kind means "info", and case is ignored, so "Warning" matches. Any other text is
// rejected with an error naming the kind argument.
Result<MessageKind> kind_arg(const Invocation& invocation) {
    SKIFF_TRY(text, optional_string_arg(invocation, "kind"));
    std::string kind = text->value_or("info");
    for (auto& c : kind)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (kind == "info")
        return MessageKind::info;
    if (kind == "warning")
        return MessageKind::warning;
    if (kind == "error")
        return MessageKind::error;
    return std::unexpected(
        arg_error(invocation, "kind", "expected \"info\", \"warning\" or \"error\""));
}

// {message, title?, kind?, okLabel?, cancelLabel?}; ask and confirm have two buttons.
Result<MessageDialog> message_dialog_of(const Invocation& invocation, bool with_cancel,
                                        std::optional<std::string> default_ok,
                                        std::optional<std::string> default_cancel) {
    SKIFF_TRY(text, invocation.string_arg("message"));
    SKIFF_TRY(title, optional_string_arg(invocation, "title"));
    SKIFF_TRY(kind, kind_arg(invocation));
    SKIFF_TRY(ok_label, optional_string_arg(invocation, "okLabel"));
    SKIFF_TRY(cancel_label, optional_string_arg(invocation, "cancelLabel"));
    MessageDialog dialog;
    dialog.text = std::move(*text);
    dialog.title = std::move(*title);
    dialog.kind = *kind;
    // A page's okLabel wins over the default. Only ask passes defaults ("Yes"/"No"); message and
    // confirm pass none, leaving the label unset.
    dialog.ok_label = ok_label->has_value() ? std::move(*ok_label) : std::move(default_ok);
    // For message, a cancelLabel is still read and type-checked above, but it is dropped here.
    if (with_cancel) {
        dialog.has_cancel = true;
        dialog.cancel_label =
            cancel_label->has_value() ? std::move(*cancel_label) : std::move(default_cancel);
    }
    return dialog;
}

// A page that keeps asking gets an error, not a pile of dialogs.
constexpr std::size_t max_waiting_dialogs = 8;

// An entry waiting in a window's queue. answers_choice selects whether the reply is resolved with
// the OK flag or with null.
struct PendingDialog {
    MessageDialog dialog;
    InvokeReply reply;
    bool answers_choice;
};

} // namespace

// Shared by handle_command and the worker tasks. Every read and write of either container happens
// under its mutex.
struct DialogPlugin::PageDialogs {
    std::mutex mutex;
    // Per window: the dialog on screen first, then those waiting for it.
    std::map<std::string, std::deque<PendingDialog>, std::less<>> queues;
    std::set<std::string, std::less<>> file_choosers; // windows with a file chooser open
};

std::shared_ptr<DialogPlugin::PageDialogs> DialogPlugin::make_page_dialogs() {
    return std::make_shared<PageDialogs>();
}

namespace {

// One worker per window shows its page's dialogs one after another, as a page's own alert and
// confirm would come; the event loop goes on meanwhile. `message` answers null, the others
// whether OK was chosen.
void show_page_dialogs(std::shared_ptr<DialogPlugin> plugin,
                       std::shared_ptr<DialogPlugin::PageDialogs> dialogs, std::string window) {
    // A window's queue is non-empty exactly while its worker runs. handle_command relies on this,
    // starting a worker only when a push makes the size 1.
    for (;;) {
        std::optional<PendingDialog> next;
        {
            std::lock_guard lock(dialogs->mutex);
            // The front is copied rather than popped, so the queue stays non-empty while the
            // dialog is up. The lock is released before the wait, so pages can keep queuing.
            next = dialogs->queues.at(window).front();
        }
        // Blocks only this worker task; the event loop keeps running.
        bool ok = plugin->show_message_dialog_and_wait(next->dialog);
        next->reply.resolve(next->answers_choice ? Json(ok) : Json(nullptr));
        std::lock_guard lock(dialogs->mutex);
        auto& queue = dialogs->queues.at(window);
        // The pop, the emptiness check and the erase share one lock with the queue lambda's push.
        // A new request therefore either lands before the erase, and this worker shows it, or
        // after, and starts a fresh worker.
        queue.pop_front();
        if (queue.empty()) {
            dialogs->queues.erase(window);
            return;
        }
    }
}

// A missing or null filters field gives no filters. Each entry needs a string name and an array of
// string extensions; for example, [{"name":"Images","extensions":["png","jpg"]}] gives one filter
// with two extensions.
Result<std::vector<FileFilter>> filters_of(const Json& options) {
    std::vector<FileFilter> filters;
    auto found = options.find("filters");
    if (found == options.end() || found->is_null())
        return filters;
    if (!found->is_array())
        return fail("`filters`: expected an array of {name, extensions}");
    for (const auto& entry : *found) {
        SKIFF_TRY(name, string_field(entry, "name"));
        // Non-object entries get end(), so they fall into the error below instead of being
        // searched.
        auto extensions = entry.is_object() ? entry.find("extensions") : entry.end();
        if (!*name || extensions == entry.end() || !extensions->is_array())
            return fail("`filters`: expected an array of {name, extensions}");
        FileFilter filter{std::move(**name), {}};
        for (const auto& extension : *extensions) {
            if (!extension.is_string())
                return fail("`filters`: extensions are strings");
            filter.extensions.push_back(extension.get<std::string>());
        }
        filters.push_back(std::move(filter));
    }
    return filters;
}

// {options: {title?, defaultPath?, filters?, multiple?, directory?}}
Result<FileDialog> file_dialog_of(const Invocation& invocation, FileDialogMode mode) {
    // Every field error is reported through within() under the options argument.
    SKIFF_TRY(options, options_arg(invocation, "options"));
    SKIFF_TRY(title, within(invocation, "options", string_field(*options, "title")));
    SKIFF_TRY(path, within(invocation, "options", path_field(*options, "defaultPath")));
    SKIFF_TRY(filters, within(invocation, "options", filters_of(*options)));
    FileDialog dialog{mode, std::move(*title), std::move(*path), std::move(*filters)};
    // multiple and directory are read only for open. Save dialogs keep their defaults and ignore
    // those fields, even if malformed.
    if (mode == FileDialogMode::open) {
        SKIFF_TRY(multiple, within(invocation, "options", bool_field(*options, "multiple")));
        SKIFF_TRY(directory, within(invocation, "options", bool_field(*options, "directory")));
        dialog.multiple = multiple->value_or(false);
        dialog.directory = directory->value_or(false);
    }
    return dialog;
}

// Answers the chosen path (a list of them for `multiple`), or null when the user cancelled.
void show_file_dialog(const AppHandle& app, const Invocation& invocation, FileDialogMode mode,
                      const std::shared_ptr<DialogPlugin::PageDialogs>& dialogs) {
    auto dialog = file_dialog_of(invocation, mode);
    if (!dialog) {
        invocation.reject(dialog.error().text());
        return;
    }
    const auto& window = invocation.caller().window_label;
    {
        std::lock_guard lock(dialogs->mutex);
        // If the insert finds the window already present, a chooser is open, and the second
        // request is rejected rather than queued.
        if (!dialogs->file_choosers.insert(window).second) {
            invocation.reject("a file dialog of this page is open already");
            return;
        }
    }
    // The multiple flag is copied out because the callback gets only the answer, not the dialog.
    const bool multiple = dialog->multiple;
    app.state()->platform->show_file_dialog(*dialog,
                                            [reply = invocation.reply(), multiple, dialogs,
                                             window](detail::Platform::FileDialogAnswer answer) {
                                                {
                                                    std::lock_guard lock(dialogs->mutex);
                                                    dialogs->file_choosers.erase(window);
                                                }
                                                // The cases are: an error rejects; an empty outer
                                                // value means cancelled and gives null; multiple
                                                // gives the whole list; a single pick gives its
                                                // first path, or null if the list is empty.
                                                if (!answer)
                                                    reply.reject(answer.error().text());
                                                else if (!*answer)
                                                    reply.resolve(nullptr);
                                                else if (multiple)
                                                    reply.resolve(Json(**answer));
                                                else if ((*answer)->empty())
                                                    reply.resolve(nullptr);
                                                else
                                                    reply.resolve((*answer)->front());
                                            });
}

} // namespace

bool DialogPlugin::handle_command(const AppHandle& app, std::string_view command,
                                  Invocation& invocation, std::span<const acl::CommandGrant>) {
    auto dialogs = page_dialogs_;
    // Shared by message, ask and confirm. A parse failure rejects at once and never touches the
    // queue.
    auto queue = [dialogs](const AppHandle& app, const Invocation& invocation,
                           Result<MessageDialog> dialog, bool answers_choice) {
        if (!dialog) {
            invocation.reject(dialog.error().text());
            return;
        }
        const auto& window = invocation.caller().window_label;
        std::lock_guard lock(dialogs->mutex);
        auto& waiting = dialogs->queues[window];
        // The limit counts the dialog on screen too. With one shown and seven waiting, a ninth
        // request is rejected.
        if (waiting.size() >= max_waiting_dialogs) {
            invocation.reject("too many dialogs of this page are waiting to be shown");
            return;
        }
        waiting.push_back({std::move(*dialog), invocation.reply(), answers_choice});
        // A size of 1 after the push means no worker is running for this window.
        if (waiting.size() == 1) {
            // The worker holds the plug-in by shared pointer, which keeps it alive while dialogs
            // are pending.
            auto plugin =
                std::static_pointer_cast<DialogPlugin>(app.state()->plugin_named("dialog"));
            spawn_async_task(
                [plugin, dialogs, window] { show_page_dialogs(plugin, dialogs, window); });
        }
    };
    // The handlers capture queue and dialogs by reference; the table is used only within this
    // call.
    const CommandEntry table[] = {
        {"message",
         [&](const AppHandle& app, Invocation& i) {
             queue(app, i, message_dialog_of(i, false, std::nullopt, std::nullopt), false);
         }},
        {"ask",
         [&](const AppHandle& app, Invocation& i) {
             queue(app, i, message_dialog_of(i, true, "Yes", "No"), true);
         }},
        {"confirm",
         [&](const AppHandle& app, Invocation& i) {
             queue(app, i, message_dialog_of(i, true, std::nullopt, std::nullopt), true);
         }},
        {"open", [&](const AppHandle& app,
                     Invocation& i) { show_file_dialog(app, i, FileDialogMode::open, dialogs); }},
        {"save", [&](const AppHandle& app,
                     Invocation& i) { show_file_dialog(app, i, FileDialogMode::save, dialogs); }},
    };
    // Whatever serve returns for the command name is this plug-in's answer to whether it handled
    // the command.
    return serve(table, command, app, invocation);
}

std::unique_ptr<Plugin> init() {
    return std::make_unique<DialogPlugin>();
}

} // namespace skiff::dialog
