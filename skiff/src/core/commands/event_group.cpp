// Page events: listeners registered by pages, events emitted by pages to every listener or to the
// listeners of one target.

#include "args.hpp"
#include "command_table.hpp"
#include "core_groups.hpp"
#include "page_callback.hpp"

#include <algorithm>
#include <fmt/core.h>

namespace skiff::detail::commands {
namespace {

// A page that keeps listening gets an error, not the process's memory.
constexpr std::size_t max_listeners_per_window = 4096;

struct EventTarget {
    enum class Kind { any, any_label, app, window, webview, webview_window };
    Kind kind = Kind::any;
    std::string label;

    bool labelled() const { return kind != Kind::any && kind != Kind::app; }
};

struct Listener {
    std::uint64_t id;
    std::string event;
    EventTarget target;
    PageCallback callback;
};

// Letters, digits, '-', '/', ':' and '_': names stay plain text in every script they reach.
bool valid_event_name(std::string_view name) {
    return !name.empty() && std::ranges::all_of(name, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '/' || c == ':' || c == '_';
    });
}

Result<std::string> event_name_arg(const Invocation& invocation) {
    SKIFF_TRY(name, invocation.string_arg("event"));
    if (!valid_event_name(*name))
        return std::unexpected(arg_error(
            invocation, "event",
            "event names must not be empty and hold only letters, digits, '-', '/', ':' and '_'"));
    return *name;
}

Result<EventTarget> read_target(const Json& value) {
    static constexpr std::pair<std::string_view, EventTarget::Kind> kinds[] = {
        {"Any", EventTarget::Kind::any},
        {"AnyLabel", EventTarget::Kind::any_label},
        {"App", EventTarget::Kind::app},
        {"Window", EventTarget::Kind::window},
        {"Webview", EventTarget::Kind::webview},
        {"WebviewWindow", EventTarget::Kind::webview_window},
    };
    SKIFF_TRY(kind_name, string_field(value, "kind"));
    if (!value.is_object() || !*kind_name)
        return fail("a target is an object with a `kind`");
    EventTarget target;
    auto kind = std::ranges::find(kinds, **kind_name,
                                  &std::pair<std::string_view, EventTarget::Kind>::first);
    if (kind == std::end(kinds))
        return fail(fmt::format("unknown target kind `{}`", **kind_name));
    target.kind = kind->second;
    if (target.labelled()) {
        SKIFF_TRY(label, string_field(value, "label"));
        if (!*label)
            return fail(fmt::format("a target of kind `{}` needs a `label`", **kind_name));
        target.label = std::move(**label);
    }
    return target;
}

Result<EventTarget> target_arg(const Invocation& invocation, bool required) {
    SKIFF_TRY(value, optional_arg(invocation, "target"));
    if (!*value) {
        if (required)
            return std::unexpected(invocation.json_arg("target").error());
        return EventTarget{};
    }
    return within(invocation, "target", read_target(**value));
}

Result<Json> payload_arg(const Invocation& invocation) {
    SKIFF_TRY(value, optional_arg(invocation, "payload"));
    return *value ? **value : Json(nullptr);
}

// Whether an event sent to `target` reaches `listener`: every listener for Any (all that `emit`
// sends), the listeners that asked for App for App, and for a labelled target the listeners in the
// window of that label and those that asked for that label.
bool reaches(const Listener& listener, const EventTarget& target) {
    switch (target.kind) {
    case EventTarget::Kind::any:
        return true;
    case EventTarget::Kind::app:
        return listener.target.kind == EventTarget::Kind::app;
    default:
        return listener.callback.window_label == target.label ||
               (listener.target.labelled() && listener.target.label == target.label);
    }
}

class EventGroup final : public CommandGroup {
  public:
    EventGroup()
        : CommandGroup(
              "event",
              {
                  {"listen", answer_with([this](const AppHandle&, const Invocation& i) {
                       return listen(i);
                   })},
                  {"unlisten", answer_with([this](const AppHandle&, const Invocation& i) {
                       return unlisten(i);
                   })},
                  {"emit", answer_with([this](const AppHandle& app, const Invocation& i) {
                       return emit(app, i, false);
                   })},
                  {"emit_to", answer_with([this](const AppHandle& app, const Invocation& i) {
                       return emit(app, i, true);
                   })},
              }) {}

    // A new document in a window ends the listeners of the one before.
    void on_page_load(const WebviewWindow& window, const PageLoadInfo& info) override {
        if (info.phase == PageLoadPhase::started)
            std::erase_if(listeners_, [&](const Listener& listener) {
                return listener.callback.window_label == window.label();
            });
    }

  private:
    Result<Json> listen(const Invocation& invocation) {
        SKIFF_TRY(event, event_name_arg(invocation));
        SKIFF_TRY(target, target_arg(invocation, false));
        SKIFF_TRY(callback, read_page_callback(invocation));
        const auto held = std::ranges::count_if(listeners_, [&](const Listener& listener) {
            return listener.callback.window_label == callback->window_label;
        });
        if (static_cast<std::size_t>(held) >= max_listeners_per_window)
            return fail(fmt::format("the page has {} listeners already", max_listeners_per_window));
        auto id = next_id_++;
        listeners_.push_back({id, std::move(*event), std::move(*target), std::move(*callback)});
        return id;
    }

    // An id that is not (or no longer) listening is no error: unlistening twice is harmless.
    Result<Json> unlisten(const Invocation& invocation) {
        SKIFF_TRY(event, event_name_arg(invocation));
        SKIFF_TRY(id, id_arg(invocation, "eventId"));
        std::erase_if(listeners_, [&](const Listener& listener) {
            return listener.id == *id && listener.event == *event &&
                   listener.callback.window_label == invocation.caller().window_label;
        });
        return nullptr;
    }

    Result<Json> emit(const AppHandle& app, const Invocation& invocation, bool targeted) {
        SKIFF_TRY(event, event_name_arg(invocation));
        SKIFF_TRY(target, target_arg(invocation, targeted));
        SKIFF_TRY(payload, payload_arg(invocation));
        // A listener may unlisten while its event is delivered: deliver to a copy.
        std::vector<Listener> reached;
        for (const auto& listener : listeners_)
            if (listener.event == *event && reaches(listener, *target))
                reached.push_back(listener);
        for (const auto& listener : reached)
            call_back(app, listener.callback,
                      {{"event", *event}, {"id", listener.id}, {"payload", *payload}});
        return nullptr;
    }

    std::vector<Listener> listeners_;
    std::uint64_t next_id_ = 1;
};

} // namespace

std::shared_ptr<Plugin> make_event_group() {
    return std::make_shared<EventGroup>();
}

} // namespace skiff::detail::commands
