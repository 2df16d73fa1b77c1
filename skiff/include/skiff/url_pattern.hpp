#pragma once

#include "skiff/error.hpp"
#include "skiff/url.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace skiff {

// The members of a URL pattern (or of a URL to match) given one by one. An absent member is not
// the same as an empty one.
struct UrlPatternInit {
    std::optional<std::string> protocol;
    std::optional<std::string> username;
    std::optional<std::string> password;
    std::optional<std::string> hostname;
    std::optional<std::string> port;
    std::optional<std::string> pathname;
    std::optional<std::string> search;
    std::optional<std::string> hash;
    std::optional<std::string> base_url;

    friend bool operator==(const UrlPatternInit&, const UrlPatternInit&) = default;
};

struct UrlPatternOptions {
    bool ignore_case = false;
};

// A URL string or an init record, as the standard's constructor, test() and exec() take them.
using UrlPatternInput = std::variant<std::string_view, UrlPatternInit>;

struct UrlPatternComponentResult {
    std::string input;
    // Group name -> the matched text; nullopt for a group that did not take part in the match.
    std::map<std::string, std::optional<std::string>> groups;
};

struct UrlPatternResult {
    // What was matched: the input and, for a URL string, the base URL string when one was given.
    std::vector<std::variant<std::string, UrlPatternInit>> inputs;
    UrlPatternComponentResult protocol;
    UrlPatternComponentResult username;
    UrlPatternComponentResult password;
    UrlPatternComponentResult hostname;
    UrlPatternComponentResult port;
    UrlPatternComponentResult pathname;
    UrlPatternComponentResult search;
    UrlPatternComponentResult hash;
};

// A compiled pattern of the WHATWG URL Pattern standard. A value type: copies share the compiled
// form, which is immutable, so matching from several threads at once is safe and compiles nothing.
class UrlPattern {
  public:
    struct Compiled;

    // From a constructor string such as "https://example.com/*", relative to `base_url` if given.
    static Result<UrlPattern> compile(std::string_view pattern,
                                      std::optional<std::string_view> base_url = std::nullopt,
                                      UrlPatternOptions options = {});
    static Result<UrlPattern> compile(const UrlPatternInit& init, UrlPatternOptions options = {});
    // The standard's create(): a base URL string next to an init record is an error.
    static Result<UrlPattern> compile(const UrlPatternInput& input,
                                      std::optional<std::string_view> base_url,
                                      UrlPatternOptions options);

    // The standard's test() and exec(): a URL string that does not parse is no match; an init
    // record together with a base URL string is an error.
    Result<bool> test(const UrlPatternInput& input,
                      std::optional<std::string_view> base_url = std::nullopt) const;
    Result<std::optional<UrlPatternResult>>
    exec(const UrlPatternInput& input,
         std::optional<std::string_view> base_url = std::nullopt) const;

    // Matching an already parsed URL, as the access check does: test() parses and compiles
    // nothing, and allocates nothing once the calling thread's match data exists.
    //
    // The error of these and of the forms above: a regular expression of the pattern gave up on
    // the input (an engine limit), so the pattern can say neither yes nor no.
    Result<bool> test(const Url& url) const;
    Result<std::optional<UrlPatternResult>> exec(const Url& url) const;

    // The same value for all copies of one compilation, which always give the same answers; for
    // keying tables of patterns.
    const void* compiled_identity() const noexcept;

    // The text the pattern was compiled from: the constructor string, or for an init record its
    // given members as a JSON object.
    const std::string& text() const noexcept;

    // Each component's normalised pattern string, as the standard's getters return them.
    const std::string& protocol() const noexcept;
    const std::string& username() const noexcept;
    const std::string& password() const noexcept;
    const std::string& hostname() const noexcept;
    const std::string& port() const noexcept;
    const std::string& pathname() const noexcept;
    const std::string& search() const noexcept;
    const std::string& hash() const noexcept;
    bool has_regexp_groups() const noexcept;

  private:
    explicit UrlPattern(std::shared_ptr<const Compiled> compiled)
        : compiled_(std::move(compiled)) {}
    std::shared_ptr<const Compiled> compiled_;
};

} // namespace skiff
