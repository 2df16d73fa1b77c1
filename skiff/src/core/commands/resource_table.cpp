/*
 * Stores resources per window: each entry sits in an ordered map under an ever-growing id, tagged
 * with its owner's window label. add enforces the per-owner quota through has_room. find, take and
 * take_all each act only on entries whose owner matches the caller.
 */
#include "resource_table.hpp"

#include <algorithm>

namespace skiff::detail::commands {

Result<void> ResourceTable::has_room(std::string_view owner) const {
    // Counting walks every entry, so the cost grows with the whole table and not just this owner's
    // share.
    auto held = std::ranges::count_if(
        entries_, [&](const auto& entry) { return entry.second.owner == owner; });
    if (static_cast<std::size_t>(held) >= max_resources_per_window)
        return fail(fmt::format("the page holds {} resources already: close some first",
                                max_resources_per_window));
    return {};
}

Result<Rid> ResourceTable::add(std::string owner, Resource resource) {
    if (auto room = has_room(owner); !room)
        return std::unexpected(room.error());
    // The id is taken only after the room check passes, so a refused add uses up no id.
    auto rid = next_++;
    entries_.emplace(rid, Entry{std::move(owner), std::move(resource)});
    return rid;
}

Result<const Resource*> ResourceTable::find(Rid rid, std::string_view owner) const {
    auto found = entries_.find(rid);
    // Another window's resource is reported like one that does not exist.
    if (found == entries_.end() || found->second.owner != owner)
        return fail(fmt::format("resource id {} not found", rid));
    return &found->second.resource;
}

Result<Resource> ResourceTable::take(Rid rid, std::string_view owner) {
    auto found = find(rid, owner);
    if (!found)
        return std::unexpected(found.error());
    // find has just succeeded for this rid, so at() cannot throw here.
    auto resource = std::move(entries_.at(rid).resource);
    entries_.erase(rid);
    return resource;
}

std::vector<Resource> ResourceTable::take_all(std::string_view owner) {
    std::vector<Resource> taken;
    for (auto entry = entries_.begin(); entry != entries_.end();) {
        if (entry->second.owner == owner) {
            taken.push_back(std::move(entry->second.resource));
            // erase returns the next iterator, which keeps the loop valid while it removes
            // entries.
            entry = entries_.erase(entry);
        } else {
            ++entry;
        }
    }
    return taken;
}

} // namespace skiff::detail::commands
