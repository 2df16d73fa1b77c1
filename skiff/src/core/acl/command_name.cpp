/*
 * Splits plug-in command names and words the error given when the access check refuses a command.
 */
#include "skiff/acl.hpp"

namespace skiff::acl {

std::optional<std::pair<std::string_view, std::string_view>>
split_plugin_command(std::string_view full_name) {
    if (!full_name.starts_with(plugin_command_prefix))
        return std::nullopt;
    const std::string_view rest = full_name.substr(plugin_command_prefix.size());
    const std::size_t bar = rest.find('|');
    if (bar == std::string_view::npos)
        return std::nullopt;
    // The split is at the first bar after the prefix: "dialog|open|x" gives "dialog" and "open|x".
    return std::pair{rest.substr(0, bar), rest.substr(bar + 1)};
}

std::string refusal_text(std::string_view full_name) {
    std::string text = "Command ";
    text += full_name;
    text += " not allowed by ACL";
    return text;
}

} // namespace skiff::acl
