#pragma once

#include "skiff/plugin.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace skiff::detail {
struct AppState;
} // namespace skiff::detail

namespace skiff::dialog {

enum class MessageKind { info, warning, error };

// A message dialog with no owner window. Without custom labels it has one OK button; with
// both labels it has OK and cancel, OK first and default.
struct MessageDialog {
    std::string text;
    std::optional<std::string> title; // the package name when none is given
    MessageKind kind = MessageKind::info;
    std::optional<std::string> ok_label;
    std::optional<std::string> cancel_label;
    bool has_cancel = false;

    MessageDialog& with_title(std::string value);
    MessageDialog& with_kind(MessageKind value);
    MessageDialog& with_ok_cancel_labels(std::string ok, std::string cancel);
};

// One entry of a file chooser's type list: a name and the extensions it shows, without dots.
struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;
};

enum class FileDialogMode { open, save };

// A file chooser with no owner window.
struct FileDialog {
    FileDialogMode mode = FileDialogMode::open;
    std::optional<std::string> title;
    std::optional<std::string> default_path; // a folder to start in, or a file to propose
    std::vector<FileFilter> filters;
    bool multiple = false;  // open only: several files may be chosen
    bool directory = false; // open only: folders are chosen instead of files
};

class DialogPlugin final : public Plugin {
  public:
    std::string_view name() const override { return "dialog"; }
    Result<void> setup(const AppHandle& app) override;
    bool handle_command(const AppHandle& app, std::string_view command, Invocation& invocation,
                        std::span<const acl::CommandGrant> grants) override;

    MessageDialog message(std::string text) const;

    // Shows the dialog and waits with no time limit. True only for the OK button: cancel, Esc,
    // the close box and a dialog that cannot be shown answer false. On the event-loop thread no
    // hook or handler of the program runs until the answer.
    bool show_message_dialog_and_wait(const MessageDialog& dialog) const;

    // What pages asked for through the commands: message dialogs shown one after another per
    // window, one file chooser at a time per window.
    struct PageDialogs;

  private:
    static std::shared_ptr<PageDialogs> make_page_dialogs();

    // Weak: the application holds its plug-ins, so a strong reference back would keep both
    // alive for ever.
    std::weak_ptr<detail::AppState> app_;
    std::shared_ptr<PageDialogs> page_dialogs_ = make_page_dialogs();
};

std::unique_ptr<Plugin> init();

} // namespace skiff::dialog
