/*
 * Compiles URL patterns into eight per-component matchers and tests or executes them against URLs,
 * URL strings or init records. compile() makes its text valid UTF-8 first. It then either parses a
 * constructor string into an init record, or renders a given init record as JSON-like text.
 * create() processes that record, fills absent components with "*" and compiles each component
 * with its own canonicalizer and options into a shared Compiled object. At match time, prepare()
 * turns the input into a parsed Url or a processed init, components_of() pulls out the eight
 * strings, and test_components or exec_components walks them in the standard's order.
 */
#include "skiff/url_pattern.hpp"

#include "url/encoding.hpp"
#include "url/record.hpp"
#include "url_pattern/canonicalize.hpp"
#include "url_pattern/component.hpp"
#include "url_pattern/constructor_string.hpp"
#include "url_pattern/init.hpp"

#include <array>
#include <tuple>
#include <utility>

namespace skiff {

// text is the constructor string as given, or the init record rendered by init_text(); each
// Component is compiled from the processed init.
struct UrlPattern::Compiled {
    std::string text;
    detail::Component protocol;
    detail::Component username;
    detail::Component password;
    detail::Component hostname;
    detail::Component port;
    detail::Component pathname;
    detail::Component search;
    detail::Component hash;
};

namespace {

// The standard's text arrives as USVString: ill-formed UTF-8 reads as U+FFFD.
std::string valid_text(std::string_view text) {
    // The text is copied unchanged when it is already valid UTF-8.
    return detail::is_valid_utf8(text) ? std::string(text) : to_valid_utf8(text);
}

// Every present string member, base_url included, is made valid UTF-8; absent members stay absent.
UrlPatternInit valid_init(const UrlPatternInit& init) {
    UrlPatternInit out = init;
    for (std::optional<std::string>* member :
         {&out.protocol, &out.username, &out.password, &out.hostname, &out.port, &out.pathname,
          &out.search, &out.hash, &out.base_url}) {
        if (*member)
            **member = valid_text(**member);
    }
    return out;
}

void append_json_string(std::string& out, std::string_view s) {
    out += '"';
    for (char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            constexpr char digits[] = "0123456789abcdef";
            out += "\\u00";
            out += digits[(c >> 4) & 0xF];
            out += digits[c & 0xF];
        } else {
            out += c;
        }
    }
    out += '"';
}

// Only present members are written, in fixed order; out.size() > 1 tells whether anything follows
// "{". For example, pathname "/a" and hash "x" give {"pathname":"/a","hash":"x"}, and an empty
// init gives "{}".
std::string init_text(const UrlPatternInit& init) {
    std::string out = "{";
    auto member = [&](std::string_view name, const std::optional<std::string>& value) {
        if (!value)
            return;
        if (out.size() > 1)
            out += ',';
        append_json_string(out, name);
        out += ':';
        append_json_string(out, *value);
    };
    member("protocol", init.protocol);
    member("username", init.username);
    member("password", init.password);
    member("hostname", init.hostname);
    member("port", init.port);
    member("pathname", init.pathname);
    member("search", init.search);
    member("hash", init.hash);
    member("baseURL", init.base_url);
    return out + "}";
}

// This picks the IPv6 canonicalizer for patterns like "[::1]", "{[...]}" or "\[". A lone "[" is
// too short and returns false.
bool hostname_pattern_is_ipv6(std::string_view input) noexcept {
    if (input.size() < 2)
        return false;
    return input[0] == '[' || ((input[0] == '{' || input[0] == '\\') && input[1] == '[');
}

// target is only assigned on success; on failure it is left as it was and the error is passed on.
Result<void> compile_into(detail::Component& target, std::string_view input,
                          detail::EncodingCallback callback,
                          const detail::PatternOptions& options) {
    auto component = detail::Component::compile(input, callback, options);
    if (!component)
        return std::unexpected(std::move(component.error()));
    target = std::move(*component);
    return {};
}

// Components the init leaves out become "*" and so match anything. With a special scheme, a port
// equal to that scheme's default is blanked; for example, protocol "https" with port "443" becomes
// "".
Result<std::shared_ptr<UrlPattern::Compiled>> create(UrlPatternInit init, std::string text,
                                                     UrlPatternOptions options) {
    auto processed = detail::process_init(init, detail::InitType::pattern);
    if (!processed)
        return std::unexpected(std::move(processed.error()));
    UrlPatternInit& p = *processed;
    for (std::optional<std::string>* member : {&p.protocol, &p.username, &p.password, &p.hostname,
                                               &p.port, &p.pathname, &p.search, &p.hash}) {
        if (!*member)
            *member = "*";
    }
    if (detail::is_special_scheme(*p.protocol)) {
        auto port = detail::default_port(*p.protocol);
        if (port && *p.port == std::to_string(*port))
            p.port = "";
    }
    auto compiled = std::make_shared<UrlPattern::Compiled>();
    compiled->text = std::move(text);
    // The caller's ignore_case reaches only the pathname, search and hash. The authority
    // components below always use default_options or hostname_options.
    detail::PatternOptions with_case = detail::default_options;
    with_case.ignore_case = options.ignore_case;
    struct Step {
        detail::Component& target;
        const std::string& input;
        detail::EncodingCallback callback;
        detail::PatternOptions options;
    };
    // Protocol is compiled first because the choice of pathname canonicalizer depends on the
    // compiled protocol component. Each Step refers to strings in p, which outlives the loop.
    const std::array<Step, 5> authority_steps{{
        {compiled->protocol, *p.protocol, detail::canonicalize_protocol, detail::default_options},
        {compiled->username, *p.username, detail::canonicalize_username, detail::default_options},
        {compiled->password, *p.password, detail::canonicalize_password, detail::default_options},
        {compiled->hostname, *p.hostname,
         hostname_pattern_is_ipv6(*p.hostname) ? detail::canonicalize_ipv6_hostname
                                               : detail::canonicalize_hostname,
         detail::hostname_options},
        {compiled->port, *p.port, detail::canonicalize_port, detail::default_options},
    }};
    for (const Step& step : authority_steps) {
        if (auto done = compile_into(step.target, step.input, step.callback, step.options); !done)
            return std::unexpected(std::move(done.error()));
    }
    // Special schemes have hierarchical paths; any other scheme's path is opaque.
    auto special = detail::matches_special_scheme(compiled->protocol);
    if (!special)
        return std::unexpected(std::move(special.error()));
    Result<void> path_done;
    if (*special) {
        detail::PatternOptions path_options = detail::pathname_options;
        path_options.ignore_case = options.ignore_case;
        path_done = compile_into(compiled->pathname, *p.pathname, detail::canonicalize_pathname,
                                 path_options);
    } else {
        path_done = compile_into(compiled->pathname, *p.pathname,
                                 detail::canonicalize_opaque_pathname, with_case);
    }
    if (!path_done)
        return std::unexpected(std::move(path_done.error()));
    if (auto done =
            compile_into(compiled->search, *p.search, detail::canonicalize_search, with_case);
        !done)
        return std::unexpected(std::move(done.error()));
    if (auto done = compile_into(compiled->hash, *p.hash, detail::canonicalize_hash, with_case);
        !done)
        return std::unexpected(std::move(done.error()));
    return compiled;
}

// The eight component values of a URL to match.
struct MatchInput {
    // These are views, so a MatchInput must not outlive the Url or init record it was taken from.
    std::string_view protocol, username, password, hostname, port, pathname, search, hash;
};

// An absent query or fragment reads as empty, so "no query" and an empty query match alike.
MatchInput components_of(const Url& url) {
    return {url.scheme(),
            url.username(),
            url.password(),
            url.hostname(),
            url.port(),
            url.pathname(),
            url.query().value_or(std::string_view{}),
            url.fragment().value_or(std::string_view{})};
}

// Components in the standard's order; the first that does not match (or gives up) decides.
Result<bool> test_components(const UrlPattern::Compiled& c, const MatchInput& in,
                             bool free_of_line_terminators = false) {
    // The && chain stops at the first component whose test is false or fails, and verdict keeps
    // that result. If every earlier component matches, verdict ends as the hash test's result.
    // free_of_line_terminators is passed on to each component test unchanged.
    Result<bool> verdict = true;
    const auto matches = [&](const detail::Component& component, std::string_view input) {
        verdict = component.test(input, free_of_line_terminators);
        return verdict && *verdict;
    };
    if (matches(c.protocol, in.protocol) && matches(c.username, in.username) &&
        matches(c.password, in.password) && matches(c.hostname, in.hostname) &&
        matches(c.port, in.port) && matches(c.pathname, in.pathname) &&
        matches(c.search, in.search))
        matches(c.hash, in.hash);
    return verdict;
}

// Each component's exec writes its captures into its slot of result. The first non-match returns
// nullopt and the first failure returns the error, and the partly filled result is dropped. The
// inputs field is left for the callers to fill.
Result<std::optional<UrlPatternResult>> exec_components(const UrlPattern::Compiled& c,
                                                        const MatchInput& in) {
    UrlPatternResult result;
    const std::tuple<const detail::Component&, std::string_view, UrlPatternComponentResult&>
        steps[] = {
            {c.protocol, in.protocol, result.protocol},
            {c.username, in.username, result.username},
            {c.password, in.password, result.password},
            {c.hostname, in.hostname, result.hostname},
            {c.port, in.port, result.port},
            {c.pathname, in.pathname, result.pathname},
            {c.search, in.search, result.search},
            {c.hash, in.hash, result.hash},
        };
    for (const auto& [component, input, out] : steps) {
        auto matches = component.exec(input, out);
        if (!matches)
            return std::unexpected(std::move(matches.error()));
        if (!*matches)
            return std::nullopt;
    }
    return result;
}

// What test() and exec() match against: the parsed URL, or the processed init record.
struct PreparedInput {
    std::optional<Url> url;
    UrlPatternInit init; // processed; used when there is no URL
    // What the caller passed, in order: the input, then the base URL if one was given; it becomes
    // the match result's inputs.
    std::vector<std::variant<std::string, UrlPatternInit>> inputs;
};

// On the init path, all eight members are dereferenced, so a processed init must have every
// component set.
MatchInput components_of(const PreparedInput& prepared) {
    if (prepared.url)
        return components_of(*prepared.url);
    const UrlPatternInit& p = prepared.init;
    return {*p.protocol, *p.username, *p.password, *p.hostname,
            *p.port,     *p.pathname, *p.search,   *p.hash};
}

// nullopt: the input cannot match (a URL that does not parse, an init that does not process).
Result<std::optional<PreparedInput>> prepare(const UrlPatternInput& input,
                                             std::optional<std::string_view> base_url) {
    PreparedInput prepared;
    if (const auto* init = std::get_if<UrlPatternInit>(&input)) {
        if (base_url)
            return fail("invalid URL pattern input: a base URL next to an init record");
        // The init is recorded as given, before processing.
        prepared.inputs.emplace_back(*init);
        auto processed = detail::process_init(valid_init(*init), detail::InitType::url);
        if (!processed)
            return std::nullopt;
        prepared.init = std::move(*processed);
        return prepared;
    }
    std::string_view text = std::get<std::string_view>(input);
    prepared.inputs.emplace_back(std::string(text));
    std::optional<Url> base;
    if (base_url) {
        auto parsed_base = Url::parse(*base_url);
        if (!parsed_base)
            return std::nullopt;
        base = std::move(*parsed_base);
        prepared.inputs.emplace_back(std::string(*base_url));
    }
    // With a base URL, the text is resolved against it.
    auto url = Url::parse(text, base ? &*base : nullptr);
    if (!url)
        return std::nullopt;
    prepared.url = std::move(*url);
    return prepared;
}

} // namespace

Result<UrlPattern> UrlPattern::compile(std::string_view pattern,
                                       std::optional<std::string_view> base_url,
                                       UrlPatternOptions options) {
    return compile(UrlPatternInput(pattern), base_url, options);
}

Result<UrlPattern> UrlPattern::compile(const UrlPatternInit& init, UrlPatternOptions options) {
    return compile(UrlPatternInput(init), std::nullopt, options);
}

// For a string, a pattern without a protocol is rejected unless a base URL is given, and the base
// is stored as init.base_url for process_init to draw from. The text kept for text() is the
// UTF-8-valid pattern string itself.
Result<UrlPattern> UrlPattern::compile(const UrlPatternInput& input,
                                       std::optional<std::string_view> base_url,
                                       UrlPatternOptions options) {
    UrlPatternInit init;
    std::string text;
    if (const auto* pattern = std::get_if<std::string_view>(&input)) {
        text = valid_text(*pattern);
        auto parsed = detail::parse_constructor_string(text);
        if (!parsed)
            return std::unexpected(std::move(parsed.error()));
        init = std::move(*parsed);
        if (!base_url && !init.protocol)
            return fail("invalid URL pattern: a relative pattern needs a base URL");
        if (base_url)
            init.base_url = valid_text(*base_url);
    } else {
        // An init record cannot be combined with a separate base URL.
        if (base_url)
            return fail("invalid URL pattern: a base URL next to an init record");
        init = valid_init(std::get<UrlPatternInit>(input));
        text = init_text(init);
    }
    auto compiled = create(std::move(init), std::move(text), options);
    if (!compiled)
        return std::unexpected(std::move(compiled.error()));
    return UrlPattern(std::move(*compiled));
}

// An input that cannot be parsed or processed gives false, not an error.
Result<bool> UrlPattern::test(const UrlPatternInput& input,
                              std::optional<std::string_view> base_url) const {
    auto prepared = prepare(input, base_url);
    if (!prepared)
        return std::unexpected(std::move(prepared.error()));
    if (!prepared->has_value())
        return false;
    return test_components(*compiled_, components_of(**prepared));
}

Result<std::optional<UrlPatternResult>>
UrlPattern::exec(const UrlPatternInput& input, std::optional<std::string_view> base_url) const {
    auto prepared = prepare(input, base_url);
    if (!prepared)
        return std::unexpected(std::move(prepared.error()));
    // An unusable input gives an empty optional (no match), not an error.
    if (!prepared->has_value())
        return std::optional<UrlPatternResult>();
    auto result = exec_components(*compiled_, components_of(**prepared));
    // inputs is attached only when there is a match.
    if (result && *result)
        (*result)->inputs = std::move((*prepared)->inputs);
    return result;
}

// Passing true means the href has no line terminator.
Result<bool> UrlPattern::test(const Url& url) const {
    // Every component is a slice of the href, so one scan of it serves them all.
    return test_components(*compiled_, components_of(url),
                           !detail::has_line_terminator(url.href()));
}

// The match result's inputs hold the URL's href.
Result<std::optional<UrlPatternResult>> UrlPattern::exec(const Url& url) const {
    auto result = exec_components(*compiled_, components_of(url));
    if (result && *result)
        (*result)->inputs.emplace_back(url.href());
    return result;
}

// Returns the address of the compiled state, which lets callers tell whether two patterns share
// one compiled form.
const void* UrlPattern::compiled_identity() const noexcept {
    return compiled_.get();
}

const std::string& UrlPattern::text() const noexcept {
    return compiled_->text;
}
// Each accessor returns its component's pattern string, a reference into the compiled state.
const std::string& UrlPattern::protocol() const noexcept {
    return compiled_->protocol.pattern_string();
}
const std::string& UrlPattern::username() const noexcept {
    return compiled_->username.pattern_string();
}
const std::string& UrlPattern::password() const noexcept {
    return compiled_->password.pattern_string();
}
const std::string& UrlPattern::hostname() const noexcept {
    return compiled_->hostname.pattern_string();
}
const std::string& UrlPattern::port() const noexcept {
    return compiled_->port.pattern_string();
}
const std::string& UrlPattern::pathname() const noexcept {
    return compiled_->pathname.pattern_string();
}
const std::string& UrlPattern::search() const noexcept {
    return compiled_->search.pattern_string();
}
const std::string& UrlPattern::hash() const noexcept {
    return compiled_->hash.pattern_string();
}

// True when at least one of the eight components has a regexp group.
bool UrlPattern::has_regexp_groups() const noexcept {
    const Compiled& c = *compiled_;
    return c.protocol.has_regexp_groups() || c.username.has_regexp_groups() ||
           c.password.has_regexp_groups() || c.hostname.has_regexp_groups() ||
           c.port.has_regexp_groups() || c.pathname.has_regexp_groups() ||
           c.search.has_regexp_groups() || c.hash.has_regexp_groups();
}

} // namespace skiff
