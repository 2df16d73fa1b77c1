// The URL Standard's basic URL parser, a state machine over the input's code points. It walks
// bytes: every delimiter it looks at is ASCII, and a non-ASCII code point is only ever copied or
// percent-encoded whole, which byte by byte gives the same result.

#include "url/parser.hpp"

#include "skiff/url.hpp"
#include "url/encoding.hpp"
#include "url/host.hpp"

#include <cstddef>
#include <string>

namespace skiff::detail {
namespace {

// -1 cannot clash with a real byte, because c() returns bytes as 0 to 255.
constexpr int eof = -1;

// Accepts both "C:" and "C|" forms.
bool is_windows_drive_letter(std::string_view s) noexcept {
    return s.size() == 2 && is_ascii_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view s) noexcept {
    return s.size() == 2 && is_ascii_alpha(s[0]) && s[1] == ':';
}

// A drive letter counts at the start only when the input ends there or the next byte is '/', '\\',
// '?' or '#', so "c:/x" counts and "c:x" does not.
bool starts_with_windows_drive_letter(std::string_view s) noexcept {
    if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2)))
        return false;
    return s.size() == 2 || s[2] == '/' || s[2] == '\\' || s[2] == '?' || s[2] == '#';
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i]))
            return false;
    }
    return true;
}

bool is_single_dot_segment(std::string_view s) noexcept {
    return s == "." || equals_ignoring_ascii_case(s, "%2e");
}

// Dot segments also match their percent-encoded forms in any case, so "%2E" and ".%2e" count.
bool is_double_dot_segment(std::string_view s) noexcept {
    return s == ".." || equals_ignoring_ascii_case(s, ".%2e") ||
           equals_ignoring_ascii_case(s, "%2e.") || equals_ignoring_ascii_case(s, "%2e%2e");
}

void shorten_path(UrlRecord& url) {
    if (url.scheme == "file" && url.path.size() == 1 &&
        is_normalized_windows_drive_letter(url.path[0]))
        return;
    if (!url.path.empty())
        url.path.pop_back();
}

// Input as the parser reads it: well-formed UTF-8, without tab or newline, and trimmed of C0
// controls and spaces when the parse starts from nothing.
std::string clean_input(std::string_view raw, bool trim) {
    // to_valid_utf8 runs first. valid owns the replaced bytes, so raw stays valid through the
    // trimming below.
    std::string valid;
    if (!is_valid_utf8(raw)) {
        valid = to_valid_utf8(raw);
        raw = valid;
    }
    // parse_url_record trims and parse_into does not.
    if (trim) {
        while (!raw.empty() && static_cast<unsigned char>(raw.front()) <= 0x20)
            raw.remove_prefix(1);
        while (!raw.empty() && static_cast<unsigned char>(raw.back()) <= 0x20)
            raw.remove_suffix(1);
    }
    std::string out;
    out.reserve(raw.size());
    // Tab and newline bytes are removed everywhere, not only at the ends.
    for (char c : raw) {
        if (c != '\t' && c != '\n' && c != '\r')
            out += c;
    }
    return out;
}

// Runs the state machine over one cleaned input, writing into a UrlRecord owned by the caller.
// With an override it starts in that state, and several states then stop early with Step::done.
class BasicParser {
  public:
    BasicParser(std::string input, const UrlRecord* base, UrlRecord& url,
                std::optional<ParserState> state_override)
        : input_(std::move(input)), base_(base), url_(url), override_(state_override),
          state_(state_override.value_or(ParserState::scheme_start)) {}

    Result<void> run();

  private:
    // The outcome of one step: keep going, stop with success, or stop with failure.
    enum class Step { next, done };
    using StepResult = Result<Step>;

    // Positions outside the input, including the one just past the end, read as eof.
    int c() const noexcept {
        return p_ >= 0 && std::size_t(p_) < input_.size()
                   ? static_cast<unsigned char>(input_[std::size_t(p_)])
                   : eof;
    }
    // The bytes after the current one; empty when the pointer is at or past the last byte.
    std::string_view remaining() const noexcept {
        std::size_t from = std::size_t(p_ + 1);
        return from <= input_.size() ? std::string_view(input_).substr(from) : std::string_view{};
    }
    std::string_view from_pointer() const noexcept {
        return std::string_view(input_).substr(std::size_t(p_));
    }
    bool special() const noexcept { return url_.is_special(); }
    // A backslash acts as a slash only in special URLs.
    bool is_slash_like(int ch) const noexcept { return ch == '/' || (special() && ch == '\\'); }

    StepResult scheme_start();
    StepResult scheme();
    StepResult no_scheme();
    StepResult relative();
    StepResult relative_slash();
    StepResult authority();
    StepResult host();
    StepResult port();
    StepResult file();
    StepResult file_slash();
    StepResult file_host();
    StepResult path_start();
    StepResult path();
    StepResult opaque_path();
    StepResult query();
    StepResult fragment();

    std::string input_;
    const UrlRecord* base_;
    UrlRecord& url_;
    std::optional<ParserState> override_;
    ParserState state_;
    // Holds whatever is being collected in the current state: scheme, credentials, host, port or
    // path segment. States clear it when they hand off.
    std::string buffer_;
    // Set by the first '@' of the authority; a later '@' makes the earlier one part of the
    // credentials.
    bool at_sign_seen_ = false;
    // True between '[' and ']', so a ':' inside an IPv6 literal is not taken as the port
    // separator.
    bool inside_brackets_ = false;
    // After the first ':' of the credentials, all later bytes go to the password, across several
    // '@' passes.
    bool password_token_seen_ = false;
    // Signed so states can step it back before the loop's increment; -1 restarts at byte 0.
    std::ptrdiff_t p_ = 0;
};

// Each pass handles the byte at p_ before the for statement increments p_. A state that wants the
// same byte handled in its next state decrements p_ first. The position just past the end is
// processed as eof, and again each time a state steps back from it, so states can flush their
// buffers. The loop stops on an error, on Step::done, or once p_ has reached the end.
Result<void> BasicParser::run() {
    for (;; ++p_) {
        StepResult step = Step::next;
        switch (state_) {
        case ParserState::scheme_start:
            step = scheme_start();
            break;
        case ParserState::scheme:
            step = scheme();
            break;
        case ParserState::no_scheme:
            step = no_scheme();
            break;
        case ParserState::special_relative_or_authority:
            // Two slashes go straight to the authority; otherwise the byte is reread as a
            // reference relative to the base.
            if (c() == '/' && remaining().starts_with('/')) {
                state_ = ParserState::special_authority_ignore_slashes;
                ++p_;
            } else {
                state_ = ParserState::relative;
                --p_;
            }
            break;
        case ParserState::path_or_authority:
            // The scheme state already stepped over the first '/', so a '/' here is the second one
            // and starts an authority; anything else is reread as path.
            if (c() == '/') {
                state_ = ParserState::authority;
            } else {
                state_ = ParserState::path;
                --p_;
            }
            break;
        case ParserState::relative:
            step = relative();
            break;
        case ParserState::relative_slash:
            step = relative_slash();
            break;
        case ParserState::special_authority_slashes:
            state_ = ParserState::special_authority_ignore_slashes;
            if (c() == '/' && remaining().starts_with('/'))
                ++p_;
            else
                --p_;
            break;
        case ParserState::special_authority_ignore_slashes:
            // Backslashes are skipped too; only special URLs reach this state.
            if (c() != '/' && c() != '\\') {
                state_ = ParserState::authority;
                --p_;
            }
            break;
        case ParserState::authority:
            step = authority();
            break;
        case ParserState::host:
        // Both states share one handler; hostname differs only in rejecting a port under an
        // override.
        case ParserState::hostname:
            step = host();
            break;
        case ParserState::port:
            step = port();
            break;
        case ParserState::file:
            step = file();
            break;
        case ParserState::file_slash:
            step = file_slash();
            break;
        case ParserState::file_host:
            step = file_host();
            break;
        case ParserState::path_start:
            step = path_start();
            break;
        case ParserState::path:
            step = path();
            break;
        case ParserState::opaque_path:
            step = opaque_path();
            break;
        case ParserState::query:
            step = query();
            break;
        case ParserState::fragment:
            step = fragment();
            break;
        }
        if (!step)
            return std::unexpected(std::move(step.error()));
        if (*step == Step::done)
            return {};
        if (p_ >= std::ptrdiff_t(input_.size()))
            return {};
    }
}

BasicParser::StepResult BasicParser::scheme_start() {
    if (c() != eof && is_ascii_alpha(char(c()))) {
        buffer_ += ascii_lower(char(c()));
        state_ = ParserState::scheme;
    } else if (!override_) {
        state_ = ParserState::no_scheme;
        --p_;
    } else {
        return fail("invalid URL: the scheme does not start with a letter");
    }
    return Step::next;
}

BasicParser::StepResult BasicParser::scheme() {
    int ch = c();
    if (ch != eof && (is_ascii_alphanumeric(char(ch)) || ch == '+' || ch == '-' || ch == '.')) {
        buffer_ += ascii_lower(char(ch));
        return Step::next;
    }
    if (ch == ':') {
        // Under an override the change is refused with Step::done, leaving the URL untouched. This
        // happens when it would switch between special and non-special, give file a URL with
        // credentials or a port, or change a file URL whose host is empty.
        if (override_) {
            if (url_.is_special() != is_special_scheme(buffer_))
                return Step::done;
            if ((url_.includes_credentials() || url_.port) && buffer_ == "file")
                return Step::done;
            if (url_.scheme == "file" && url_.host && url_.host->empty())
                return Step::done;
        }
        url_.scheme = buffer_;
        if (override_) {
            // A port equal to the new scheme's default is dropped, as when port 443 stays and the
            // scheme becomes "https".
            if (url_.port && url_.port == default_port(url_.scheme))
                url_.port.reset();
            return Step::done;
        }
        buffer_.clear();
        if (url_.scheme == "file") {
            state_ = ParserState::file;
        } else if (url_.is_special() && base_ && base_->scheme == url_.scheme) {
            state_ = ParserState::special_relative_or_authority;
        } else if (url_.is_special()) {
            state_ = ParserState::special_authority_slashes;
        } else if (remaining().starts_with('/')) {
            state_ = ParserState::path_or_authority;
            ++p_;
        } else {
            // Any other scheme, such as "mailto:x", gets an opaque path held as one string in
            // path[0].
            url_.opaque_path = true;
            url_.path.assign(1, std::string());
            state_ = ParserState::opaque_path;
        }
        return Step::next;
    }
    // Not a scheme after all, as in "foo/bar". The buffer is dropped and the whole input is reread
    // from byte 0: p_ = -1, then the loop's increment.
    if (!override_) {
        buffer_.clear();
        state_ = ParserState::no_scheme;
        p_ = -1;
        return Step::next;
    }
    return fail("invalid URL: the scheme contains an invalid code point");
}

BasicParser::StepResult BasicParser::no_scheme() {
    // Against a base with an opaque path, only an input starting with '#' works. It copies the
    // scheme, path and query and starts a new fragment.
    if (!base_ || (base_->opaque_path && c() != '#'))
        return fail("invalid URL: a relative URL needs a base URL");
    if (base_->opaque_path && c() == '#') {
        url_.scheme = base_->scheme;
        url_.path = base_->path;
        url_.opaque_path = true;
        url_.query = base_->query;
        url_.fragment.emplace();
        state_ = ParserState::fragment;
    } else if (base_->scheme != "file") {
        state_ = ParserState::relative;
        --p_;
    } else {
        state_ = ParserState::file;
        --p_;
    }
    return Step::next;
}

BasicParser::StepResult BasicParser::relative() {
    url_.scheme = base_->scheme;
    int ch = c();
    if (is_slash_like(ch)) {
        state_ = ParserState::relative_slash;
        return Step::next;
    }
    url_.username = base_->username;
    url_.password = base_->password;
    url_.host = base_->host;
    url_.port = base_->port;
    url_.path = base_->path;
    url_.query = base_->query;
    if (ch == '?') {
        url_.query.emplace();
        state_ = ParserState::query;
    } else if (ch == '#') {
        url_.fragment.emplace();
        state_ = ParserState::fragment;
    } else if (ch != eof) {
        url_.query.reset();
        shorten_path(url_);
        state_ = ParserState::path;
        --p_;
    }
    return Step::next;
}

BasicParser::StepResult BasicParser::relative_slash() {
    int ch = c();
    if (special() && (ch == '/' || ch == '\\')) {
        state_ = ParserState::special_authority_ignore_slashes;
    } else if (ch == '/') {
        state_ = ParserState::authority;
    } else {
        url_.username = base_->username;
        url_.password = base_->password;
        url_.host = base_->host;
        url_.port = base_->port;
        state_ = ParserState::path;
        --p_;
    }
    return Step::next;
}

BasicParser::StepResult BasicParser::authority() {
    int ch = c();
    // Credentials are split on the first ':' of the userinfo, and each byte is percent-encoded
    // with the userinfo set.
    if (ch == '@') {
        if (at_sign_seen_)
            buffer_.insert(0, "%40");
        at_sign_seen_ = true;
        for (std::size_t i = 0; i < buffer_.size(); ++i) {
            char b = buffer_[i];
            if (b == ':' && !password_token_seen_) {
                password_token_seen_ = true;
                continue;
            }
            std::string& target = password_token_seen_ ? url_.password : url_.username;
            if (in_encode_set(static_cast<unsigned char>(b), EncodeSet::userinfo))
                append_percent_encoded_byte(target, static_cast<unsigned char>(b));
            else
                target += b;
        }
        buffer_.clear();
    } else if (ch == eof || ch == '?' || ch == '#' || is_slash_like(ch)) {
        if (at_sign_seen_ && buffer_.empty())
            return fail("invalid URL: credentials without a host");
        // Rewinds to the first byte the buffer holds: minus its length, minus one for the loop's
        // increment. With credentials, the buffer holds only what followed the last '@'.
        p_ -= std::ptrdiff_t(buffer_.size()) + 1;
        buffer_.clear();
        state_ = ParserState::host;
    } else {
        buffer_ += char(ch);
    }
    return Step::next;
}

BasicParser::StepResult BasicParser::host() {
    int ch = c();
    // Under an override, a file URL's host goes through file_host, which handles empty hosts and
    // "localhost".
    if (override_ && url_.scheme == "file") {
        --p_;
        state_ = ParserState::file_host;
    } else if (ch == ':' && !inside_brackets_) {
        if (buffer_.empty())
            return fail("invalid URL: a port without a host");
        if (override_ == ParserState::hostname)
            return fail("invalid URL: a hostname cannot carry a port");
        auto parsed = parse_host(buffer_, !special());
        if (!parsed)
            return std::unexpected(std::move(parsed.error()));
        url_.host = std::move(*parsed);
        buffer_.clear();
        state_ = ParserState::port;
    } else if (ch == eof || ch == '?' || ch == '#' || is_slash_like(ch)) {
        --p_;
        if (special() && buffer_.empty())
            return fail("invalid URL: the host is missing");
        // An override may not clear the host while credentials or a port remain, so the URL is
        // left unchanged.
        if (override_ && buffer_.empty() && (url_.includes_credentials() || url_.port))
            return Step::done;
        auto parsed = parse_host(buffer_, !special());
        if (!parsed)
            return std::unexpected(std::move(parsed.error()));
        url_.host = std::move(*parsed);
        buffer_.clear();
        state_ = ParserState::path_start;
        if (override_)
            return Step::done;
    } else {
        if (ch == '[')
            inside_brackets_ = true;
        if (ch == ']')
            inside_brackets_ = false;
        buffer_ += char(ch);
    }
    return Step::next;
}

BasicParser::StepResult BasicParser::port() {
    int ch = c();
    if (ch != eof && is_ascii_digit(char(ch))) {
        buffer_ += char(ch);
        return Step::next;
    }
    if (ch == eof || ch == '?' || ch == '#' || is_slash_like(ch) || override_) {
        if (!buffer_.empty()) {
            unsigned long value = 0;
            for (char digit : buffer_) {
                value = value * 10 + unsigned(digit - '0');
                if (value > 65535)
                    return fail("invalid URL: the port is out of range");
            }
            // A port equal to the scheme's default is stored as none.
            if (default_port(url_.scheme) == value)
                url_.port.reset();
            else
                url_.port = std::uint16_t(value);
            buffer_.clear();
            if (override_)
                return Step::done;
        }
        if (override_)
            return fail("invalid URL: the port is not a number");
        state_ = ParserState::path_start;
        --p_;
        return Step::next;
    }
    return fail("invalid URL: the port is not a number");
}

// The host starts empty. A relative form against a file base copies its host, path and query.
BasicParser::StepResult BasicParser::file() {
    url_.scheme = "file";
    url_.host.emplace();
    int ch = c();
    if (ch == '/' || ch == '\\') {
        state_ = ParserState::file_slash;
    } else if (base_ && base_->scheme == "file") {
        url_.host = base_->host;
        url_.path = base_->path;
        url_.query = base_->query;
        if (ch == '?') {
            url_.query.emplace();
            state_ = ParserState::query;
        } else if (ch == '#') {
            url_.fragment.emplace();
            state_ = ParserState::fragment;
        } else if (ch != eof) {
            url_.query.reset();
            if (!starts_with_windows_drive_letter(from_pointer()))
                shorten_path(url_);
            else
                url_.path.clear();
            state_ = ParserState::path;
            --p_;
        }
    } else {
        state_ = ParserState::path;
        --p_;
    }
    return Step::next;
}

BasicParser::StepResult BasicParser::file_slash() {
    int ch = c();
    if (ch == '/' || ch == '\\') {
        state_ = ParserState::file_host;
        return Step::next;
    }
    if (base_ && base_->scheme == "file") {
        url_.host = base_->host;
        if (!starts_with_windows_drive_letter(from_pointer()) && !base_->path.empty() &&
            is_normalized_windows_drive_letter(base_->path[0]))
            url_.path.push_back(base_->path[0]);
    }
    state_ = ParserState::path;
    --p_;
    return Step::next;
}

BasicParser::StepResult BasicParser::file_host() {
    int ch = c();
    if (ch != eof && ch != '/' && ch != '\\' && ch != '?' && ch != '#') {
        buffer_ += char(ch);
        return Step::next;
    }
    --p_;
    if (!override_ && is_windows_drive_letter(buffer_)) {
        // The buffer is kept: the path state takes it as the drive letter.
        state_ = ParserState::path;
    } else if (buffer_.empty()) {
        url_.host.emplace();
        if (override_)
            return Step::done;
        state_ = ParserState::path_start;
    } else {
        auto parsed = parse_host(buffer_, !special());
        if (!parsed)
            return std::unexpected(std::move(parsed.error()));
        // Compared after parsing, and domain_to_ascii lowercases ASCII, so "LOCALHOST" also
        // becomes the empty host.
        if (*parsed == "localhost")
            parsed->clear();
        url_.host = std::move(*parsed);
        if (override_)
            return Step::done;
        buffer_.clear();
        state_ = ParserState::path_start;
    }
    return Step::next;
}

BasicParser::StepResult BasicParser::path_start() {
    int ch = c();
    // For special URLs a leading '/' or '\\' is consumed here, so the path state does not start
    // with an empty segment; non-special URLs consume only '/'.
    if (special()) {
        state_ = ParserState::path;
        if (ch != '/' && ch != '\\')
            --p_;
    } else if (!override_ && ch == '?') {
        url_.query.emplace();
        state_ = ParserState::query;
    } else if (!override_ && ch == '#') {
        url_.fragment.emplace();
        state_ = ParserState::fragment;
    } else if (ch != eof) {
        state_ = ParserState::path;
        if (ch != '/')
            --p_;
    } else if (override_ && !url_.host) {
        url_.path.emplace_back();
    }
    return Step::next;
}

BasicParser::StepResult BasicParser::path() {
    int ch = c();
    // A segment ends at a slash, at eof, or, without an override, at '?' or '#'. ".." pops the
    // last segment and "." is dropped. If either ends the path, an empty segment is added so the
    // path ends in a slash: "/a/b/.." gives a and an empty segment.
    if (ch == eof || is_slash_like(ch) || (!override_ && (ch == '?' || ch == '#'))) {
        bool slash = is_slash_like(ch);
        if (is_double_dot_segment(buffer_)) {
            shorten_path(url_);
            if (!slash)
                url_.path.emplace_back();
        } else if (is_single_dot_segment(buffer_) && !slash) {
            url_.path.emplace_back();
        } else if (!is_single_dot_segment(buffer_)) {
            // The first segment of a file URL has '|' normalised to ':', so "C|" becomes "C:".
            if (url_.scheme == "file" && url_.path.empty() && is_windows_drive_letter(buffer_))
                buffer_[1] = ':';
            url_.path.push_back(std::move(buffer_));
        }
        buffer_.clear();
        if (ch == '?') {
            url_.query.emplace();
            state_ = ParserState::query;
        } else if (ch == '#') {
            url_.fragment.emplace();
            state_ = ParserState::fragment;
        }
        return Step::next;
    }
    if (in_encode_set(static_cast<unsigned char>(ch), EncodeSet::path))
        append_percent_encoded_byte(buffer_, static_cast<unsigned char>(ch));
    else
        buffer_ += char(ch);
    return Step::next;
}

BasicParser::StepResult BasicParser::opaque_path() {
    int ch = c();
    // The opaque path is extended byte by byte in path[0] and is never split into segments.
    if (ch == '?') {
        url_.query.emplace();
        state_ = ParserState::query;
    } else if (ch == '#') {
        url_.fragment.emplace();
        state_ = ParserState::fragment;
    } else if (ch == ' ') {
        // A space right before the query or fragment would be lost if they were removed later.
        std::string_view rest = remaining();
        if (rest.starts_with('?') || rest.starts_with('#'))
            url_.path[0] += "%20";
        else
            url_.path[0] += ' ';
    } else if (ch != eof) {
        if (in_encode_set(static_cast<unsigned char>(ch), EncodeSet::c0_control))
            append_percent_encoded_byte(url_.path[0], static_cast<unsigned char>(ch));
        else
            url_.path[0] += char(ch);
    }
    return Step::next;
}

BasicParser::StepResult BasicParser::query() {
    int ch = c();
    // The query is collected raw and encoded once at its end, with the special-query set for
    // special schemes. Under an override, '#' is kept as query data.
    if ((!override_ && ch == '#') || ch == eof) {
        EncodeSet set = special() ? EncodeSet::special_query : EncodeSet::query;
        append_utf8_percent_encoded(*url_.query, buffer_, set);
        buffer_.clear();
        if (ch == '#') {
            url_.fragment.emplace();
            state_ = ParserState::fragment;
        }
    } else {
        buffer_ += char(ch);
    }
    return Step::next;
}

BasicParser::StepResult BasicParser::fragment() {
    int ch = c();
    // The fragment needs no flush; each byte is encoded as it arrives.
    if (ch == eof)
        return Step::next;
    if (in_encode_set(static_cast<unsigned char>(ch), EncodeSet::fragment))
        append_percent_encoded_byte(*url_.fragment, static_cast<unsigned char>(ch));
    else
        *url_.fragment += char(ch);
    return Step::next;
}

} // namespace

// Parses a whole URL, optionally against base; the record is returned only on success.
Result<UrlRecord> parse_url_record(std::string_view input, const UrlRecord* base) {
    UrlRecord url;
    BasicParser parser(clean_input(input, true), base, url, std::nullopt);
    auto result = parser.run();
    if (!result)
        return std::unexpected(std::move(result.error()));
    return url;
}

// Reparses one part of an existing url starting at state_override, with untrimmed input and no
// base. Changes are written straight into url.
Result<void> parse_into(std::string_view input, UrlRecord& url, ParserState state_override) {
    BasicParser parser(clean_input(input, false), nullptr, url, state_override);
    return parser.run();
}

} // namespace skiff::detail
