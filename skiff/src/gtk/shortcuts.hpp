#pragma once

// System-wide shortcuts through X11 key grabs on the root window.

#include "core/platform.hpp"
#include "skiff/plugins/global_shortcut.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace skiff::gtk {

// The grabbed combinations and which of them is held down: turns the key events that the grabs
// bring into one press per physical press and one release when the key comes up. Pure
// bookkeeping, kept apart from X so that it can be tested without a display.
class GrabbedKeys {
  public:
    struct Combination {
        unsigned keycode = 0;
        unsigned mods = 0; // X modifier mask, lock bits excluded
        bool operator==(const Combination&) const = default;
    };

    // False when the combination is taken already.
    bool add(std::uint32_t shortcut_id, Combination combination) {
        if (find(combination) != entries_.end())
            return false;
        entries_.push_back({shortcut_id, combination, false});
        return true;
    }

    void remove(Combination combination) {
        if (auto entry = find(combination); entry != entries_.end())
            entries_.erase(entry);
    }

    bool is_held(unsigned keycode) const {
        return std::ranges::any_of(
            entries_, [&](const Entry& e) { return e.held && e.combination.keycode == keycode; });
    }

    // The shortcut that a key press starts; none for a repeat while the key is held (whatever
    // modifiers are down by then) and for a combination that is not grabbed.
    std::optional<std::uint32_t> press(unsigned keycode, unsigned mods) {
        if (is_held(keycode))
            return std::nullopt;
        auto entry = find({keycode, mods});
        if (entry == entries_.end())
            return std::nullopt;
        entry->held = true;
        return entry->shortcut_id;
    }

    // The shortcut that a key release ends; the modifiers may be up already, so only the key
    // counts.
    std::optional<std::uint32_t> release(unsigned keycode) {
        auto entry = std::ranges::find_if(
            entries_, [&](const Entry& e) { return e.held && e.combination.keycode == keycode; });
        if (entry == entries_.end())
            return std::nullopt;
        entry->held = false;
        return entry->shortcut_id;
    }

  private:
    struct Entry {
        std::uint32_t shortcut_id;
        Combination combination;
        bool held;
    };

    std::vector<Entry>::iterator find(Combination combination) {
        return std::ranges::find(entries_, combination, &Entry::combination);
    }

    std::vector<Entry> entries_;
};

// Grabs shortcuts on the default display and reports their presses and releases to the sink, on
// the GTK main thread. Must be created, used and destroyed on that thread.
class ShortcutGrabber {
  public:
    explicit ShortcutGrabber(detail::EventSink& sink);
    ~ShortcutGrabber();
    ShortcutGrabber(const ShortcutGrabber&) = delete;
    ShortcutGrabber& operator=(const ShortcutGrabber&) = delete;

    // Fails when the key is not on the keyboard, a modifier cannot be grabbed, or another
    // program holds the combination.
    Result<std::unique_ptr<detail::ShortcutGrab>> grab(const global_shortcut::Shortcut& shortcut);

    struct Shared;

  private:
    std::shared_ptr<Shared> shared_;
};

} // namespace skiff::gtk
