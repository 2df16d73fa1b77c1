/*
 * Parses shortcut text such as "CmdOrCtrl+Shift+K" into modifier bits and a key code, and runs the
 * global-shortcut plug-in. The Builder gathers the program's shortcuts and handler, and setup
 * grabs them from the platform. Pages register further shortcuts through commands, after checks
 * that refuse bare keys and system or editing combinations. The platform reports events as ids,
 * with modifiers in the high bits and the key code in the low bits. shortcut_event matches these
 * ids against both lists. One mutex guards the lists and grabs, and a page's registrations end
 * when its window starts a new document or at exit.
 */
#include "skiff/plugins/global_shortcut.hpp"

#include "../app_state.hpp"
#include "../commands/args.hpp"
#include "../commands/command_table.hpp"
#include "../commands/page_callback.hpp"
#include "../shortcut_receiver.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <fmt/core.h>
#include <mutex>

namespace skiff::global_shortcut {
namespace {

// Entry N names key code N. code_name, code_from_name and key_named all rely on this order, which
// the macro list fixes.
constexpr std::array code_names = {
#define SKIFF_KEY_CODE_NAME(name) std::string_view(#name),
    SKIFF_KEY_CODES(SKIFF_KEY_CODE_NAME)
#undef SKIFF_KEY_CODE_NAME
};

// Each char goes through unsigned char so bytes above 127 do not reach tolower as negative values.
std::string lower(std::string_view text) {
    std::string result(text);
    std::ranges::transform(result, result.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// Expects lowercased text. Every CmdOrCtrl spelling maps to control, not super.
std::optional<Modifiers> modifier_named(const std::string& name) {
    if (name == "alt" || name == "option")
        return Modifier::alt;
    if (name == "ctrl" || name == "control" || name == "commandorcontrol" || name == "cmdorctrl" ||
        name == "cmdorcontrol" || name == "commandorctrl")
        return Modifier::control;
    if (name == "shift")
        return Modifier::shift;
    if (name == "super" || name == "meta" || name == "cmd" || name == "command")
        return Modifier::super;
    if (name == "altgr")
        return Modifier::alt_graph;
    return std::nullopt;
}

// Expects lowercased text. Single letters and digits are offsets from KeyA and Digit0, so "k"
// gives KeyA+10. Aliases come next, where "plus" means the Equal key. Last comes a
// case-insensitive match against every code name.
std::optional<Code> key_named(const std::string& name) {
    if (name.size() == 1) {
        char c = name[0];
        if (c >= 'a' && c <= 'z')
            return static_cast<Code>(static_cast<int>(Code::KeyA) + (c - 'a'));
        if (c >= '0' && c <= '9')
            return static_cast<Code>(static_cast<int>(Code::Digit0) + (c - '0'));
        static constexpr std::pair<char, Code> punctuation[] = {
            {'`', Code::Backquote},    {'\\', Code::Backslash}, {'[', Code::BracketLeft},
            {']', Code::BracketRight}, {',', Code::Comma},      {'=', Code::Equal},
            {'-', Code::Minus},        {'.', Code::Period},     {'\'', Code::Quote},
            {';', Code::Semicolon},    {'/', Code::Slash}};
        for (auto [character, code] : punctuation)
            if (c == character)
                return code;
    }
    static constexpr std::pair<std::string_view, Code> aliases[] = {
        {"esc", Code::Escape},       {"return", Code::Enter},    {"del", Code::Delete},
        {"up", Code::ArrowUp},       {"down", Code::ArrowDown},  {"left", Code::ArrowLeft},
        {"right", Code::ArrowRight}, {"plus", Code::Equal},      {"printscreen", Code::PrintScreen},
        {"pgup", Code::PageUp},      {"pgdown", Code::PageDown}, {"backtick", Code::Backquote}};
    for (auto [alias, code] : aliases)
        if (name == alias)
            return code;
    for (std::size_t i = 0; i < code_names.size(); ++i)
        if (lower(code_names[i]) == name)
            return static_cast<Code>(i);
    return std::nullopt;
}

} // namespace

// Values outside the table give "Unidentified" instead of indexing past the end.
std::string_view code_name(Code code) {
    auto index = static_cast<std::size_t>(code);
    return index < code_names.size() ? code_names[index] : "Unidentified";
}

// Unlike key_named, this match is exact and case-sensitive.
std::optional<Code> code_from_name(std::string_view name) {
    for (std::size_t i = 0; i < code_names.size(); ++i)
        if (code_names[i] == name)
            return static_cast<Code>(i);
    return std::nullopt;
}

Result<Shortcut> Shortcut::parse(std::string_view text) {
    Shortcut shortcut;
    std::optional<Code> key;
    std::size_t start = 0;
    // Using <= lets a trailing '+' produce a final empty part, so "Ctrl+" and "Ctrl++" fail, and
    // an empty text fails as an empty part. The + key must be written "plus". For example, "Ctrl +
    // Shift + K" splits into ctrl, shift and k, giving control|shift and KeyK.
    while (start <= text.size()) {
        auto end = text.find('+', start);
        if (end == std::string_view::npos)
            end = text.size();
        auto token = lower(trim(text.substr(start, end - start)));
        start = end + 1;
        if (token.empty())
            return fail(fmt::format("invalid shortcut `{}`: empty part", text));
        // Modifiers count only before the key. In "K+Ctrl", the "ctrl" part reaches the check
        // below and fails as a second key.
        if (auto modifier = modifier_named(token); modifier && !key) {
            shortcut.mods |= *modifier;
            continue;
        }
        if (key)
            return fail(fmt::format("invalid shortcut `{}`: more than one key", text));
        key = key_named(token);
        if (!key)
            return fail(fmt::format("invalid shortcut `{}`: unknown key `{}`", text, token));
    }
    if (!key)
        return fail(fmt::format("invalid shortcut `{}`: no key", text));
    shortcut.key = *key;
    return shortcut;
}

// Modifiers go above bit 16, so ids stay distinct only while key codes stay below 65536.
std::uint32_t Shortcut::id() const {
    return (mods << 16) | static_cast<std::uint32_t>(key);
}

// Modifiers come out in a fixed order, so "shift+ctrl+k" becomes "ctrl+shift+" followed by KeyK's
// code name.
std::string Shortcut::to_string() const {
    std::string text;
    static constexpr std::pair<Modifier, std::string_view> names[] = {
        {Modifier::control, "ctrl"},
        {Modifier::alt, "alt"},
        {Modifier::shift, "shift"},
        {Modifier::super, "super"},
        {Modifier::alt_graph, "altgr"}};
    for (auto [bit, name] : names)
        if (mods & bit)
            text += fmt::format("{}+", name);
    return text + std::string(code_name(key));
}

namespace {

// is_function_key compares a range, so F1 through F24 must be consecutive.
static_assert(static_cast<int>(Code::F24) - static_cast<int>(Code::F1) == 23,
              "F1 to F24 are numbered in a row");

bool is_function_key(Code key) {
    return key >= Code::F1 && key <= Code::F24;
}

// Copy, cut, paste, select all, undo and redo, also in their Shift forms (terminals, editors).
bool is_editing_combination(const Shortcut& shortcut) {
    // With Shift masked off, exactly Control must remain. Ctrl+C and Ctrl+Shift+C match;
    // Ctrl+Alt+C does not.
    if ((shortcut.mods & ~Modifier::shift) != Modifier::control)
        return false;
    switch (shortcut.key) {
    case Code::KeyC:
    case Code::KeyX:
    case Code::KeyV:
    case Code::KeyA:
    case Code::KeyZ:
    case Code::KeyY:
    case Code::Insert:
        return true;
    default:
        return false;
    }
}

// Window switching and closing, and what the system itself keeps for Ctrl+Alt.
bool is_system_combination(const Shortcut& shortcut) {
    // Tab with any modifiers counts, as does Alt+F4 even with others added. So do Ctrl+Alt with
    // Delete, Backspace or any F key.
    const bool alt = (shortcut.mods & Modifier::alt) != 0;
    const bool ctrl_alt = alt && (shortcut.mods & Modifier::control) != 0;
    if (shortcut.key == Code::Tab)
        return true;
    if (shortcut.key == Code::F4 && alt)
        return true;
    if (ctrl_alt && (shortcut.key == Code::Delete || shortcut.key == Code::Backspace ||
                     is_function_key(shortcut.key)))
        return true;
    return false;
}

} // namespace

// Shift alone does not count as a command modifier. Shift+K is refused and F5 alone is allowed.
// Ctrl+Shift+C is refused as editing, and Ctrl+Alt+F2 as system.
Result<void> page_may_register(const Shortcut& shortcut) {
    constexpr Modifiers command_modifiers = Modifier::control | Modifier::alt | Modifier::super;
    if ((shortcut.mods & command_modifiers) == 0 && !is_function_key(shortcut.key))
        return fail("a page's shortcut needs Ctrl, Alt or Super, or is a function key F1-F24");
    if (is_editing_combination(shortcut) || is_system_combination(shortcut))
        return fail("it is kept for the system and for editing in other programs");
    return {};
}

namespace {

using namespace detail::commands;

// `shortcuts`: one text or a list of them.
Result<std::vector<std::pair<Shortcut, std::string>>> shortcuts_arg(const Invocation& invocation,
                                                                    std::string_view key) {
    // Accepts one string or an array of strings, each parsed. The page's own text is kept beside
    // each shortcut for messages and events. An empty array gives an empty list.
    SKIFF_TRY(value, invocation.json_arg(key));
    std::vector<Json> texts;
    if (value->is_string())
        texts.push_back(*value);
    else if (value->is_array())
        texts = value->get<std::vector<Json>>();
    else
        return std::unexpected(arg_error(invocation, key, "expected a shortcut or a list of them"));
    std::vector<std::pair<Shortcut, std::string>> shortcuts;
    for (const auto& text : texts) {
        if (!text.is_string())
            return std::unexpected(arg_error(invocation, key, "expected shortcuts as strings"));
        auto shortcut = Shortcut::parse(text.get<std::string>());
        if (!shortcut)
            return std::unexpected(arg_error(invocation, key, shortcut.error().text()));
        shortcuts.emplace_back(*shortcut, text.get<std::string>());
    }
    return shortcuts;
}

} // namespace

// The program's shortcuts, given when the plug-in is built, and the ones pages register through
// its commands, each delivered to the page that registered it. A page can neither take over nor
// release a shortcut of the program's, and a new document in a window releases the shortcuts of
// the one before.
class GlobalShortcutPlugin final : public Plugin, public detail::ShortcutReceiver {
  public:
    // The handler may be empty; each call site checks it first.
    GlobalShortcutPlugin(std::vector<Shortcut> shortcuts, ShortcutHandler handler)
        : shortcuts_(std::move(shortcuts)), handler_(std::move(handler)) {}

    std::string_view name() const override { return "global-shortcut"; }

    // Takes a grab for each program shortcut. On the first failure it drops the grabs already
    // taken and returns that error.
    Result<void> setup(const AppHandle& app) override {
        std::lock_guard lock(mutex_);
        auto& platform = *app.state()->platform;
        for (const auto& shortcut : shortcuts_) {
            auto grab = platform.grab_shortcut(shortcut);
            if (!grab) {
                grabs_.clear();
                return std::unexpected(grab.error());
            }
            grabs_.push_back(std::move(*grab));
        }
        return {};
    }

    void shortcut_event(const AppHandle& app, std::uint32_t shortcut_id,
                        ShortcutState state) override {
        // Page callbacks are gathered under the lock and called after it is released. The
        // program's handler, however, runs with mutex_ held.
        std::vector<std::pair<PageCallback, std::string>> pages;
        {
            std::lock_guard lock(mutex_);
            for (const auto& shortcut : shortcuts_)
                if (shortcut.id() == shortcut_id && handler_)
                    handler_(app, shortcut, ShortcutEvent{shortcut_id, state});
            // A page's shortcut reaches the program's handler too, which decides by the key.
            for (const auto& registered : page_shortcuts_)
                if (registered.shortcut.id() == shortcut_id) {
                    if (handler_)
                        handler_(app, registered.shortcut, ShortcutEvent{shortcut_id, state});
                    pages.emplace_back(registered.callback, registered.text);
                }
        }
        for (const auto& [callback, text] : pages)
            call_back(app, callback,
                      {{"shortcut", text},
                       {"id", shortcut_id},
                       {"state", state == ShortcutState::pressed ? "Pressed" : "Released"}});
    }

    // answer_with turns each Result<Json> into the invocation's reply.
    bool handle_command(const AppHandle& app, std::string_view command, Invocation& invocation,
                        std::span<const acl::CommandGrant>) override {
        const CommandEntry table[] = {
            {"register", answer_with([this](const AppHandle& app, const Invocation& i) {
                 return register_for_page(app, i);
             })},
            {"unregister", answer_with([this](const AppHandle&, const Invocation& i) {
                 return unregister_for_page(i);
             })},
            {"is_registered", answer_with([this](const AppHandle&, const Invocation& i) {
                 return is_registered(i);
             })},
        };
        return serve(table, command, app, invocation);
    }

    // Acts only on the started phase. Erasing the window's entries also destroys their grab
    // objects.
    void on_page_load(const WebviewWindow& window, const PageLoadInfo& info) override {
        if (info.phase != PageLoadPhase::started)
            return;
        std::lock_guard lock(mutex_);
        std::erase_if(page_shortcuts_, [&](const PageShortcut& registered) {
            return registered.callback.window_label == window.label();
        });
    }

    // The program's shortcut list stays, but its grabs are dropped with the page registrations.
    void on_exit(const AppHandle&) override {
        std::lock_guard lock(mutex_);
        grabs_.clear();
        page_shortcuts_.clear();
    }

  private:
    // The grab is owned by the entry, so erasing the entry drops the grab.
    struct PageShortcut {
        Shortcut shortcut;
        std::string text; // as the page wrote it, for its events
        PageCallback callback;
        std::unique_ptr<detail::ShortcutGrab> grab;
    };

    // Checks the program's list and every page's, whatever the window, so no two pages can hold
    // one shortcut.
    bool taken(const Shortcut& shortcut) const {
        return std::ranges::find(shortcuts_, shortcut) != shortcuts_.end() ||
               std::ranges::any_of(page_shortcuts_, [&](const PageShortcut& registered) {
                   return registered.shortcut == shortcut;
               });
    }

    // {shortcuts, handler}: all of them or none.
    Result<Json> register_for_page(const AppHandle& app, const Invocation& invocation) {
        // Grabs are taken into added first. Any failure returns before page_shortcuts_ changes,
        // and the grabs taken so far die with added. Duplicates within one request are caught by
        // the repeated check.
        SKIFF_TRY(shortcuts, shortcuts_arg(invocation, "shortcuts"));
        SKIFF_TRY(callback, read_page_callback(invocation));
        std::lock_guard lock(mutex_);
        std::vector<PageShortcut> added;
        for (auto& [shortcut, text] : *shortcuts) {
            const bool repeated = std::ranges::any_of(
                added, [&](const PageShortcut& other) { return other.shortcut == shortcut; });
            if (repeated || taken(shortcut))
                return fail(fmt::format("shortcut `{}` is already registered", text));
            if (auto allowed = page_may_register(shortcut); !allowed)
                return fail(
                    fmt::format("shortcut `{}` is refused: {}", text, allowed.error().text()));
            auto grab = app.state()->platform->grab_shortcut(shortcut);
            if (!grab)
                return std::unexpected(grab.error());
            added.push_back({shortcut, std::move(text), *callback, std::move(*grab)});
        }
        for (auto& registered : added)
            page_shortcuts_.push_back(std::move(registered));
        return nullptr;
    }

    // {shortcuts}: releases the calling window's registrations, all of them or none.
    Result<Json> unregister_for_page(const Invocation& invocation) {
        // A first pass checks that every shortcut belongs to the calling window, and only then
        // does a second pass erase. A failure therefore changes nothing. Program shortcuts are
        // never in page_shortcuts_, so they always fail here.
        SKIFF_TRY(shortcuts, shortcuts_arg(invocation, "shortcuts"));
        std::lock_guard lock(mutex_);
        const auto& window = invocation.caller().window_label;
        auto owned_by_caller = [&](const Shortcut& shortcut) {
            return [&window, shortcut](const PageShortcut& registered) {
                return registered.shortcut == shortcut &&
                       registered.callback.window_label == window;
            };
        };
        for (const auto& [shortcut, text] : *shortcuts)
            if (std::ranges::none_of(page_shortcuts_, owned_by_caller(shortcut)))
                return fail(fmt::format("shortcut `{}` is not registered by this page", text));
        for (const auto& [shortcut, text] : *shortcuts)
            std::erase_if(page_shortcuts_, owned_by_caller(shortcut));
        return nullptr;
    }

    // True for a program shortcut or for any page's, not only the caller's. Bad text is reported
    // against the shortcut argument.
    Result<Json> is_registered(const Invocation& invocation) {
        SKIFF_TRY(text, invocation.string_arg("shortcut"));
        auto shortcut = Shortcut::parse(*text);
        if (!shortcut)
            return std::unexpected(arg_error(invocation, "shortcut", shortcut.error().text()));
        std::lock_guard lock(mutex_);
        return taken(*shortcut);
    }

    // Guards every member below, and it is taken by setup, the events, the commands, page load and
    // exit.
    std::mutex mutex_;
    std::vector<Shortcut> shortcuts_;
    ShortcutHandler handler_;
    // Holds grabs for shortcuts_ only; page grabs live in their PageShortcut.
    std::vector<std::unique_ptr<detail::ShortcutGrab>> grabs_;
    std::vector<PageShortcut> page_shortcuts_;
};

// Stops at the first invalid text, and shortcuts parsed before it stay added. Duplicates are not
// checked.
Result<void> Builder::with_shortcuts(std::initializer_list<std::string_view> texts) {
    for (auto text : texts) {
        auto shortcut = Shortcut::parse(text);
        if (!shortcut)
            return std::unexpected(shortcut.error());
        shortcuts_.push_back(*shortcut);
    }
    return {};
}

void Builder::with_handler(ShortcutHandler handler) {
    handler_ = std::move(handler);
}

std::unique_ptr<Plugin> Builder::build() {
    // The lists are moved out, so the Builder is left empty after building.
    return std::make_unique<GlobalShortcutPlugin>(std::move(shortcuts_), std::move(handler_));
}

} // namespace skiff::global_shortcut
