#pragma once

#include "skiff/key_codes.inc"
#include "skiff/plugin.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skiff::global_shortcut {

enum class Code : std::uint16_t {
#define SKIFF_KEY_CODE_ENUMERATOR(name) name,
    SKIFF_KEY_CODES(SKIFF_KEY_CODE_ENUMERATOR)
#undef SKIFF_KEY_CODE_ENUMERATOR
};

std::string_view code_name(Code code);
std::optional<Code> code_from_name(std::string_view name);

// Modifier bit flags; Alt is the bit of value 1.
enum Modifier : std::uint32_t {
    alt = 0x01,
    alt_graph = 0x02,
    caps_lock = 0x04,
    control = 0x08,
    fn = 0x10,
    fn_lock = 0x20,
    meta = 0x40,
    num_lock = 0x80,
    scroll_lock = 0x100,
    shift = 0x200,
    symbol = 0x400,
    symbol_lock = 0x800,
    hyper = 0x1000,
    super = 0x2000,
};
using Modifiers = std::uint32_t;

struct Shortcut {
    Modifiers mods = 0;
    Code key = Code::Unidentified;

    // "alt+a", "Ctrl+Shift+F11", "escape": modifiers and one key, joined by "+", case-insensitive.
    static Result<Shortcut> parse(std::string_view text);

    // Identifies the shortcut within the plug-in's table.
    std::uint32_t id() const;
    std::string to_string() const;
    bool operator==(const Shortcut&) const = default;
};

// Whether a page may make `shortcut` system-wide. A page's shortcut must hold Ctrl, Alt or Super,
// or be a function key F1-F24, and must not be a well-known system or editing combination:
// otherwise the page would receive keys the user types into other programs. The error says why.
Result<void> page_may_register(const Shortcut& shortcut);

enum class ShortcutState { pressed, released };

struct ShortcutEvent {
    std::uint32_t id;
    ShortcutState state;
};

using ShortcutHandler =
    std::function<void(const AppHandle&, const Shortcut&, const ShortcutEvent&)>;

class GlobalShortcutPlugin;

class Builder {
  public:
    // Taking the texts fails on the first one that does not parse.
    Result<void> with_shortcuts(std::initializer_list<std::string_view> texts);
    void with_handler(ShortcutHandler handler);
    std::unique_ptr<Plugin> build();

  private:
    std::vector<Shortcut> shortcuts_;
    ShortcutHandler handler_;
};

} // namespace skiff::global_shortcut
