/*
 * Splits a URL pattern string into a vector of tokens that always ends with an end token,
 * following the URL Pattern standard's tokenizer. The file-local Tokenizer keeps two byte cursors:
 * index_ marks where the current token starts, and next_index_ is the byte just past the last
 * decoded code point. Each add_token records a token at index_ and then moves index_ on. run()
 * dispatches on the first code point of each token and hands ":" to name() and "(" to regexp(),
 * which scan ahead and emit one token for the whole construct. An invalid construct stops
 * tokenizing under the strict policy; under the lenient policy it becomes an invalid_char token
 * and scanning goes on.
 */
#include "url_pattern/tokenizer.hpp"

#include "url/encoding.hpp"
#include "url_pattern/identifier.hpp"

namespace skiff::detail {
namespace {

class Tokenizer {
  public:
    Tokenizer(std::string_view input, TokenizePolicy policy) : input_(input), policy_(policy) {}

    Result<std::vector<Token>> run();

  private:
    // Moves next_index_ to `at` and decodes there, leaving code_point_ and next_index_ just past
    // it; index_ is left alone, so a scan can look ahead without ending the current token.
    void seek_and_get_next_code_point(std::size_t at) noexcept {
        next_index_ = at;
        get_next_code_point();
    }
    void get_next_code_point() noexcept {
        CodePoint cp = decode_utf8_at(input_, next_index_);
        code_point_ = cp.value;
        next_index_ += cp.length;
    }
    // The value is a view of input_ and may be shorter than the span the token consumes: regexp
    // tokens leave out the closing ")".
    void add_token(TokenType type, std::size_t next_position, std::size_t value_position,
                   std::size_t value_length) {
        tokens_.push_back({type, index_, input_.substr(value_position, value_length)});
        index_ = next_position;
    }
    void add_token(TokenType type, std::size_t next_position, std::size_t value_position) {
        add_token(type, next_position, value_position, next_position - value_position);
    }
    // A single-code-point token: its value is the bytes from index_ to next_index_.
    void add_token(TokenType type) { add_token(type, next_index_, index_); }
    // Under the lenient policy, the invalid_char token covers value_position up to next_position.
    // For example, a trailing "\" yields a one-byte token at the backslash, and index_ moves past
    // it.
    Result<void> tokenizing_error(std::size_t next_position, std::size_t value_position) {
        if (policy_ == TokenizePolicy::strict)
            return fail("invalid URL pattern: unexpected code point at offset " +
                        std::to_string(value_position));
        add_token(TokenType::invalid_char, next_position, value_position);
        return {};
    }
    Result<void> name();
    Result<void> regexp();

    std::string_view input_;
    TokenizePolicy policy_;
    std::vector<Token> tokens_;
    std::size_t index_ = 0;
    std::size_t next_index_ = 0;
    char32_t code_point_ = 0;
};

// Every branch, including a lenient error, moves index_ past the code point read at index_, so the
// loop makes progress toward the end of the input.
Result<std::vector<Token>> Tokenizer::run() {
    while (index_ < input_.size()) {
        seek_and_get_next_code_point(index_);
        Result<void> step;
        switch (code_point_) {
        case U'*':
            add_token(TokenType::asterisk);
            break;
        case U'+':
        case U'?':
            add_token(TokenType::other_modifier);
            break;
        case U'\\': {
            // A backslash as the last code point has nothing to escape.
            if (next_index_ == input_.size()) {
                step = tokenizing_error(next_index_, index_);
                break;
            }
            // The token's index stays at the backslash, but its value is only the escaped code
            // point. For example, "\:" gives an escaped_char token whose value is ":".
            std::size_t escaped_index = next_index_;
            get_next_code_point();
            add_token(TokenType::escaped_char, next_index_, escaped_index);
            break;
        }
        case U'{':
            add_token(TokenType::open);
            break;
        case U'}':
            add_token(TokenType::close);
            break;
        case U':':
            step = name();
            break;
        case U'(':
            step = regexp();
            break;
        default:
            add_token(TokenType::character);
            break;
        }
        if (!step)
            return std::unexpected(std::move(step.error()));
    }
    // The end token has an empty value at offset input_.size().
    add_token(TokenType::end, index_, index_);
    // Moving out is fine because the Tokenizer is a temporary inside tokenize().
    return std::move(tokens_);
}

// Example ":id/": name_start is just past ":", the loop accepts "i" and "d" and stops at "/", so
// the token's value is "id" and index_ moves to "/". The first code point is checked under the
// stricter first-position rule.
Result<void> Tokenizer::name() {
    std::size_t name_start = next_index_;
    std::size_t name_position = name_start;
    while (name_position < input_.size()) {
        seek_and_get_next_code_point(name_position);
        if (!is_valid_name_code_point(code_point_, name_position == name_start))
            break;
        // Only accepted code points advance name_position; on a break it stays at the rejected
        // one, which starts the next token.
        name_position = next_index_;
    }
    // Covers ":" followed by nothing or by a code point that cannot start a name.
    if (name_position <= name_start)
        return tokenizing_error(name_start, index_);
    add_token(TokenType::name, name_position, name_start);
    return {};
}

// depth counts open parentheses and the loop stops just past the ")" that closes the outer group.
// For "(\d+)x", the escape skips "d", ")" brings depth to 0, and the value is "\d+" without the
// ")". index_ then moves to "x".
Result<void> Tokenizer::regexp() {
    int depth = 1;
    std::size_t regexp_start = next_index_;
    std::size_t regexp_position = regexp_start;
    while (regexp_position < input_.size()) {
        seek_and_get_next_code_point(regexp_position);
        // Only ASCII may stand in a regular expression, and a group must not begin with "?".
        if (code_point_ > 0x7F || (regexp_position == regexp_start && code_point_ == U'?'))
            return tokenizing_error(regexp_start, index_);
        if (code_point_ == U'\\') {
            // A backslash as the last byte leaves nothing to escape.
            if (regexp_position == input_.size() - 1)
                return tokenizing_error(regexp_start, index_);
            get_next_code_point();
            if (code_point_ > 0x7F)
                return tokenizing_error(regexp_start, index_);
            regexp_position = next_index_;
            continue;
        }
        if (code_point_ == U')') {
            if (--depth == 0) {
                regexp_position = next_index_;
                break;
            }
        } else if (code_point_ == U'(') {
            ++depth;
            // A "(" as the last byte cannot be followed by the required "?".
            if (regexp_position == input_.size() - 1)
                return tokenizing_error(regexp_start, index_);
            // Nested groups must not capture: "(" has to open "(?".
            std::size_t temporary_position = next_index_;
            get_next_code_point();
            if (code_point_ != U'?')
                return tokenizing_error(regexp_start, index_);
            // Only a peek: rewinding next_index_ makes the next pass read the "?" as an ordinary
            // code point.
            next_index_ = temporary_position;
        }
        regexp_position = next_index_;
    }
    // The input ended inside a group, as in "(a".
    if (depth != 0)
        return tokenizing_error(regexp_start, index_);
    std::size_t regexp_length = regexp_position - regexp_start - 1;
    // "()" has nothing between the parentheses.
    if (regexp_length == 0)
        return tokenizing_error(regexp_start, index_);
    add_token(TokenType::regexp, regexp_position, regexp_start, regexp_length);
    return {};
}

} // namespace

// The tokens view into `input`, not into any copy of it.
Result<std::vector<Token>> tokenize(std::string_view input, TokenizePolicy policy) {
    return Tokenizer(input, policy).run();
}

} // namespace skiff::detail
