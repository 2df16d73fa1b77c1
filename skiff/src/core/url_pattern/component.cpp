#include "url_pattern/component.hpp"

namespace skiff::detail {
namespace {

// "*" compiles to ".*", and ECMAScript's "." does not match a line terminator.
bool has_line_terminator(std::string_view s) noexcept {
    return s.find_first_of("\n\r") != std::string_view::npos ||
           s.find("\xE2\x80\xA8") != std::string_view::npos ||
           s.find("\xE2\x80\xA9") != std::string_view::npos;
}

} // namespace

Result<Component> Component::compile(std::string_view input, EncodingCallback encoding_callback,
                                     const PatternOptions& options) {
    auto parts = parse_pattern_string(input, options, encoding_callback);
    if (!parts)
        return std::unexpected(std::move(parts.error()));
    RegexAndNames generated = generate_regexp_and_names(*parts, options);
    // The expression is compiled even where a shortcut serves, so that it is checked.
    auto regex = Regex::compile(generated.regexp, options.ignore_case);
    if (!regex)
        return std::unexpected(std::move(regex.error()));
    Component component;
    component.pattern_string_ = generate_pattern_string(*parts, options);
    component.group_names_ = std::move(generated.names);
    component.regex_ = std::move(*regex);
    for (const Part& part : *parts) {
        if (part.type == PartType::regexp)
            component.has_regexp_groups_ = true;
    }
    if (parts->size() == 1) {
        const Part& part = parts->front();
        if (part.type == PartType::full_wildcard && part.prefix.empty() && part.suffix.empty() &&
            part.modifier == PartModifier::none)
            component.shortcut_ = Shortcut::anything;
        if (part.type == PartType::fixed_text && part.modifier == PartModifier::none &&
            !options.ignore_case) {
            component.shortcut_ = Shortcut::exact;
            component.exact_text_ = part.value;
        }
    } else if (parts->empty()) {
        component.shortcut_ = Shortcut::exact;
    }
    return component;
}

bool Component::test(std::string_view input) const {
    switch (shortcut_) {
    case Shortcut::anything:
        if (!has_line_terminator(input))
            return true;
        break;
    case Shortcut::exact:
        return input == exact_text_;
    case Shortcut::none:
        break;
    }
    return regex_.test(input);
}

bool Component::exec(std::string_view input, UrlPatternComponentResult& result) const {
    result.input = input;
    result.groups.clear();
    if (shortcut_ == Shortcut::exact)
        return input == exact_text_;
    if (shortcut_ == Shortcut::anything && !has_line_terminator(input)) {
        result.groups.emplace(group_names_.front(), std::string(input));
        return true;
    }
    auto captures = regex_.exec(input);
    if (!captures)
        return false;
    // Groups are named by position; groups of a regexp of the pattern itself have no name.
    std::size_t count = std::min(captures->size(), group_names_.size());
    for (std::size_t i = 0; i < count; ++i) {
        std::optional<std::string> value;
        if ((*captures)[i])
            value = std::string(*(*captures)[i]);
        result.groups.insert_or_assign(group_names_[i], std::move(value));
    }
    return true;
}

bool matches_special_scheme(const Component& protocol) {
    for (std::string_view scheme : {"ftp", "file", "http", "https", "ws", "wss"}) {
        if (protocol.test(scheme))
            return true;
    }
    return false;
}

} // namespace skiff::detail
