#pragma once

#include "skiff/error.hpp"
#include "url/record.hpp"

#include <optional>
#include <string_view>

namespace skiff::detail {

enum class ParserState {
    scheme_start,
    scheme,
    no_scheme,
    special_relative_or_authority,
    path_or_authority,
    relative,
    relative_slash,
    special_authority_slashes,
    special_authority_ignore_slashes,
    authority,
    host,
    hostname,
    port,
    file,
    file_slash,
    file_host,
    path_start,
    path,
    opaque_path,
    query,
    fragment,
};

// The basic URL parser on a fresh record.
Result<UrlRecord> parse_url_record(std::string_view input, const UrlRecord* base = nullptr);

// The basic URL parser given a record to change and a state override, as the URL Standard's
// setters (and the URL pattern canonicalisers) run it. Stopping early without failure is success.
Result<void> parse_into(std::string_view input, UrlRecord& url, ParserState state_override);

} // namespace skiff::detail
