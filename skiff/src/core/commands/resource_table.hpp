#pragma once

// The resources pages create (images, menus and their items, tray icons), each under a numeric id
// that the page holds. A resource belongs to the window whose page made it: an id that was never
// given out, was closed, or belongs to another window is not found.

#include "app_state.hpp"
#include "page_callback.hpp"
#include "skiff/image.hpp"
#include "skiff/menu.hpp"
#include "skiff/tray.hpp"

#include <cstdint>
#include <fmt/core.h>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace skiff::detail::commands {

using Rid = std::uint64_t;

struct ImageResource {
    Image image;
};

struct MenuItemResource {
    MenuItem item;       // its native id is the shell's, never the page's
    std::string page_id; // the id the page knows it by
    std::optional<PageCallback> handler;
};

struct MenuResource {
    Menu menu;
    std::string page_id;
};

struct TrayResource {
    std::shared_ptr<TrayIconState> state; // in the application's tray list while it lives
    TrayIconSpec spec;                    // what the icon shows; rebuilt from it on each change
    std::string owner;                    // the window whose page made it
    std::string page_id;
    std::optional<std::string> title; // kept for pages; the tray shows no title on this platform
    bool visible = true;
    std::optional<PageCallback> handler;
};

using Resource = std::variant<std::shared_ptr<ImageResource>, std::shared_ptr<MenuResource>,
                              std::shared_ptr<MenuItemResource>, std::shared_ptr<TrayResource>>;

// A page that keeps making resources gets an error, not the process's memory.
inline constexpr std::size_t max_resources_per_window = 1024;

// Used on the event-loop thread only, like the commands that reach it.
class ResourceTable {
  public:
    // An error when `owner` holds max_resources_per_window already.
    Result<Rid> add(std::string owner, Resource resource);
    Result<void> has_room(std::string_view owner) const;

    // The resource `rid` of `owner`, as type T.
    template <class T>
    Result<std::shared_ptr<T>> get(Rid rid, std::string_view owner) const {
        auto found = find(rid, owner);
        if (!found)
            return std::unexpected(found.error());
        if (auto* typed = std::get_if<std::shared_ptr<T>>(*found))
            return *typed;
        return fail(fmt::format("resource id {} is not {}", rid, kind_name<T>()));
    }

    // Removes and returns the resource `rid` of `owner`.
    Result<Resource> take(Rid rid, std::string_view owner);
    // Removes and returns every resource of `owner`.
    std::vector<Resource> take_all(std::string_view owner);

    // Every resource of type T of `owner`, with its id.
    template <class T>
    std::vector<std::pair<Rid, std::shared_ptr<T>>> all(std::string_view owner) const {
        std::vector<std::pair<Rid, std::shared_ptr<T>>> result;
        for (const auto& [rid, entry] : entries_)
            if (auto* typed = std::get_if<std::shared_ptr<T>>(&entry.resource);
                typed && entry.owner == owner)
                result.emplace_back(rid, *typed);
        return result;
    }

  private:
    struct Entry {
        std::string owner;
        Resource resource;
    };

    Result<const Resource*> find(Rid rid, std::string_view owner) const;

    template <class T>
    static std::string_view kind_name() {
        if constexpr (std::is_same_v<T, ImageResource>)
            return "an image";
        else if constexpr (std::is_same_v<T, MenuResource>)
            return "a menu";
        else if constexpr (std::is_same_v<T, MenuItemResource>)
            return "a menu item";
        else
            return "a tray icon";
    }

    // Ids are never reused, so a closed id stays stale.
    Rid next_ = 1;
    std::map<Rid, Entry> entries_;
};

} // namespace skiff::detail::commands
