// The constructor string parser: like the basic URL parser, but over lenient tokens, so that
// pattern syntax ("{...}", ":name", "(...)") never reads as a URL delimiter.

#include "url_pattern/constructor_string.hpp"

#include "url_pattern/canonicalize.hpp"
#include "url_pattern/component.hpp"
#include "url_pattern/tokenizer.hpp"

namespace skiff::detail {
namespace {

// init comes before any ":", authority waits to learn whether an "@" brings credentials, and done
// ends the walk; each of the other states names the component being read.
enum class State {
    init,
    protocol,
    authority,
    username,
    password,
    hostname,
    port,
    pathname,
    search,
    hash,
    done
};

// Walks the tokens once. component_start_ marks the first token of the component being read, and
// change_state copies the text from there up to the current token into the result. Rewinding
// returns to that mark so the same tokens can be reread under a new state.
class ConstructorStringParser {
  public:
    ConstructorStringParser(std::string_view input, std::vector<Token> tokens)
        : input_(input), tokens_(std::move(tokens)) {}

    Result<UrlPatternInit> run();

  private:
    // An index past the end reads the last token, so lookahead near the end needs no bounds check.
    const Token& safe_token(std::size_t index) const noexcept {
        return index < tokens_.size() ? tokens_[index] : tokens_.back();
    }
    // Only literal tokens count, so a name, regexp or group token whose text equals the delimiter
    // never ends a component.
    bool is_non_special_pattern_char(std::size_t index, std::string_view value) const noexcept {
        const Token& token = safe_token(index);
        return token.value == value &&
               (token.type == TokenType::character || token.type == TokenType::escaped_char ||
                token.type == TokenType::invalid_char);
    }
    bool is_char(std::string_view value) const noexcept {
        return is_non_special_pattern_char(token_index_, value);
    }
    bool is_search_prefix() const noexcept {
        if (is_char("?"))
            return true;
        // A "?" token of another type still starts the search when it comes at the very start or
        // after a token that is not a group.
        if (tokens_[token_index_].value != "?")
            return false;
        if (token_index_ == 0)
            return true;
        // A "?" after a group is a modifier, not the start of the search.
        TokenType previous = safe_token(token_index_ - 1).type;
        return previous != TokenType::name && previous != TokenType::regexp &&
               previous != TokenType::close && previous != TokenType::asterisk;
    }
    bool next_is_authority_slashes() const noexcept {
        return is_non_special_pattern_char(token_index_ + 1, "/") &&
               is_non_special_pattern_char(token_index_ + 2, "/");
    }
    std::string make_component_string() const {
        std::size_t start = safe_token(component_start_).index;
        std::size_t end = tokens_[token_index_].index;
        return std::string(input_.substr(start, end - start));
    }
    std::optional<std::string>& member(State state) noexcept;
    void change_state(State new_state, std::size_t skip);
    void rewind() noexcept {
        token_index_ = component_start_;
        // The increment is zero so that the loop's step leaves token_index_ on component_start_.
        token_increment_ = 0;
    }
    void rewind_and_set_state(State state) noexcept {
        rewind();
        state_ = state;
    }
    Result<void> compute_protocol_matches_special_scheme();

    std::string_view input_;
    std::vector<Token> tokens_;
    UrlPatternInit result_;
    std::size_t component_start_ = 0;
    std::size_t token_index_ = 0;
    std::size_t token_increment_ = 1;
    int group_depth_ = 0;
    int hostname_ipv6_bracket_depth_ = 0;
    bool protocol_matches_special_scheme_ = false;
    State state_ = State::init;
};

std::optional<std::string>& ConstructorStringParser::member(State state) noexcept {
    switch (state) {
    case State::protocol:
        return result_.protocol;
    case State::username:
        return result_.username;
    case State::password:
        return result_.password;
    case State::hostname:
        return result_.hostname;
    case State::port:
        return result_.port;
    case State::pathname:
        return result_.pathname;
    case State::search:
        return result_.search;
    default:
        return result_.hash;
    }
}

void ConstructorStringParser::change_state(State new_state, std::size_t skip) {
    // init, authority and done have no member of their own to fill.
    if (state_ != State::init && state_ != State::authority && state_ != State::done)
        member(state_) = make_component_string();
    if (state_ != State::init && new_state != State::done) {
        bool before_hostname = state_ == State::protocol || state_ == State::authority ||
                               state_ == State::username || state_ == State::password;
        bool before_pathname =
            before_hostname || state_ == State::hostname || state_ == State::port;
        if (before_hostname &&
            (new_state == State::port || new_state == State::pathname ||
             new_state == State::search || new_state == State::hash) &&
            !result_.hostname)
            result_.hostname = "";
        if (before_pathname && (new_state == State::search || new_state == State::hash) &&
            !result_.pathname)
            result_.pathname = protocol_matches_special_scheme_ ? "/" : "";
        if ((before_pathname || state_ == State::pathname) && new_state == State::hash &&
            !result_.search)
            result_.search = "";
    }
    state_ = new_state;
    // skip passes over delimiter tokens: 1 for ":", "?", "#" or "@", 3 for "://", and 0 for "/",
    // which stays the first character of the pathname.
    token_index_ += skip;
    component_start_ = token_index_;
    // The increment is zero so that the loop's step does not move past the token just landed on.
    token_increment_ = 0;
}

Result<void> ConstructorStringParser::compute_protocol_matches_special_scheme() {
    // The protocol text is compiled as a pattern, so "http{s}?" counts as special because it
    // matches "http".
    auto protocol =
        Component::compile(make_component_string(), canonicalize_protocol, default_options);
    if (!protocol)
        return std::unexpected(std::move(protocol.error()));
    auto special = matches_special_scheme(*protocol);
    if (!special)
        return std::unexpected(std::move(special.error()));
    protocol_matches_special_scheme_ = *special;
    return {};
}

Result<UrlPatternInit> ConstructorStringParser::run() {
    while (token_index_ < tokens_.size()) {
        token_increment_ = 1;
        const Token& token = tokens_[token_index_];
        if (token.type == TokenType::end) {
            // Reaching the end in init means no literal ":" was seen, so the string is reread from
            // the start to decide whether it begins with a pathname, search or hash.
            if (state_ == State::init) {
                // No protocol: the string is relative and starts with a path, search or hash.
                rewind();
                if (is_char("#"))
                    change_state(State::hash, 1);
                else if (is_search_prefix())
                    change_state(State::search, 1);
                else
                    change_state(State::pathname, 0);
                token_index_ += token_increment_;
                continue;
            }
            if (state_ == State::authority) {
                // No "@": there are no credentials.
                rewind_and_set_state(State::hostname);
                token_index_ += token_increment_;
                continue;
            }
            change_state(State::done, 0);
            break;
        }
        // Delimiters inside "{...}" belong to the group.
        if (token.type == TokenType::open) {
            ++group_depth_;
            token_index_ += token_increment_;
            continue;
        }
        if (group_depth_ > 0) {
            if (token.type == TokenType::close) {
                --group_depth_;
            } else {
                token_index_ += token_increment_;
                continue;
            }
        }
        switch (state_) {
        case State::init:
            // The first literal ":" makes everything before it the protocol. Rewinding rereads
            // that text in the protocol state, which stops at this same ":".
            if (is_char(":"))
                rewind_and_set_state(State::protocol);
            break;
        case State::protocol:
            if (is_char(":")) {
                if (auto computed = compute_protocol_matches_special_scheme(); !computed)
                    return std::unexpected(std::move(computed.error()));
                State next_state = State::pathname;
                std::size_t skip = 1;
                // "://" goes to authority and skips three tokens. A special protocol without
                // slashes, as in "https:x", also goes to authority but skips only the ":".
                // Otherwise, as in "data:x", a pathname follows.
                if (next_is_authority_slashes()) {
                    next_state = State::authority;
                    skip = 3;
                } else if (protocol_matches_special_scheme_) {
                    next_state = State::authority;
                }
                change_state(next_state, skip);
            }
            break;
        case State::authority:
            // The authority tokens are reread from the component start: as a username when an "@"
            // shows credentials, or as a hostname once a "/", "?" or "#" comes first.
            if (is_char("@"))
                rewind_and_set_state(State::username);
            else if (is_char("/") || is_search_prefix() || is_char("#"))
                rewind_and_set_state(State::hostname);
            break;
        case State::username:
            // "u:p@h" splits into username "u", password "p" and hostname "h", while "u@h" has no
            // password.
            if (is_char(":"))
                change_state(State::password, 1);
            else if (is_char("@"))
                change_state(State::hostname, 1);
            break;
        case State::password:
            if (is_char("@"))
                change_state(State::hostname, 1);
            break;
        case State::hostname:
            // Brackets keep the colons of an IPv6 literal such as "[::1]:8080" from starting the
            // port; only the ":" after "]" does.
            if (is_char("["))
                ++hostname_ipv6_bracket_depth_;
            else if (is_char("]"))
                --hostname_ipv6_bracket_depth_;
            else if (is_char(":") && hostname_ipv6_bracket_depth_ == 0)
                change_state(State::port, 1);
            else if (is_char("/"))
                change_state(State::pathname, 0);
            else if (is_search_prefix())
                change_state(State::search, 1);
            else if (is_char("#"))
                change_state(State::hash, 1);
            break;
        case State::port:
            if (is_char("/"))
                change_state(State::pathname, 0);
            else if (is_search_prefix())
                change_state(State::search, 1);
            else if (is_char("#"))
                change_state(State::hash, 1);
            break;
        // Once in the pathname, "/" no longer ends anything.
        case State::pathname:
            if (is_search_prefix())
                change_state(State::search, 1);
            else if (is_char("#"))
                change_state(State::hash, 1);
            break;
        case State::search:
            if (is_char("#"))
                change_state(State::hash, 1);
            break;
        case State::hash:
        // The hash runs to the end, and nothing inside it ends it.
        case State::done:
            break;
        }
        token_index_ += token_increment_;
    }
    // Without a port, a hostname means the default port; "*:*" has to be said.
    if (result_.hostname && !result_.port)
        result_.port = "";
    return std::move(result_);
}

} // namespace

Result<UrlPatternInit> parse_constructor_string(std::string_view input) {
    // The input is tokenized leniently, but a tokenizer error still ends the parse. invalid_char
    // tokens count as delimiters through is_non_special_pattern_char.
    auto tokens = tokenize(input, TokenizePolicy::lenient);
    if (!tokens)
        return std::unexpected(std::move(tokens.error()));
    return ConstructorStringParser(input, std::move(*tokens)).run();
}

} // namespace skiff::detail
