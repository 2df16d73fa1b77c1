// Parsing a pattern string into a part list.

#include "url_pattern/parts.hpp"
#include "url_pattern/tokenizer.hpp"

#include <algorithm>

namespace skiff::detail {
namespace {

// Walks the token vector once, moving index_ forward through try_consume. Fixed text collects in
// pending_fixed_value_ and is flushed as an encoded fixed_text part just before each group part is
// added and again at the end token, so parts_ keeps source order. run moves parts_ out, so each
// parser runs once.
class PatternParser {
  public:
    PatternParser(std::vector<Token> tokens, const PatternOptions& options,
                  EncodingCallback encoding_callback)
        : tokens_(std::move(tokens)), options_(options), encode_(encoding_callback),
          segment_wildcard_(segment_wildcard_regexp(options)) {}

    Result<std::vector<Part>> run();

  private:
    // Advances only on a match; a mismatch leaves index_ where it was, so callers can try several
    // types in turn.
    const Token* try_consume(TokenType type) noexcept {
        if (tokens_[index_].type != type)
            return nullptr;
        return &tokens_[index_++];
    }
    // "*" after a group counts as its modifier, just like "?" and "+".
    const Token* try_consume_modifier() noexcept {
        if (const Token* token = try_consume(TokenType::other_modifier))
            return token;
        return try_consume(TokenType::asterisk);
    }
    // After a name only a regexp may follow: ":id*" reads "*" as a modifier, while a bare "*" is a
    // full wildcard.
    const Token* try_consume_regexp_or_wildcard(const Token* name_token) noexcept {
        const Token* token = try_consume(TokenType::regexp);
        if (!name_token && !token)
            token = try_consume(TokenType::asterisk);
        return token;
    }
    Result<void> consume_required(TokenType type) {
        if (!try_consume(type))
            return fail("invalid URL pattern: unexpected token at offset " +
                        std::to_string(tokens_[index_].index));
        return {};
    }
    // Joins plain and escaped characters until the first other token; with none, the result is
    // empty.
    std::string consume_text() {
        std::string result;
        while (true) {
            const Token* token = try_consume(TokenType::character);
            if (!token)
                token = try_consume(TokenType::escaped_char);
            if (!token)
                return result;
            result += token->value;
        }
    }
    Result<void> maybe_add_part_from_pending_fixed_value();
    Result<void> add_part(std::string prefix, const Token* name_token,
                          const Token* regexp_or_wildcard_token, std::string suffix,
                          const Token* modifier_token);
    // A linear scan over the parts already added, including fixed_text parts with empty names.
    bool is_duplicate_name(std::string_view name) const noexcept {
        return std::any_of(parts_.begin(), parts_.end(),
                           [&](const Part& part) { return part.name == name; });
    }

    std::vector<Token> tokens_;
    // A reference, so the options must outlive the parser; parse_pattern_string uses the parser
    // only within one expression.
    const PatternOptions& options_;
    EncodingCallback encode_;
    std::string segment_wildcard_;
    std::vector<Part> parts_;
    std::string pending_fixed_value_;
    std::size_t index_ = 0;
    // Unnamed groups are named "0", "1", … in the order they appear.
    unsigned next_numeric_name_ = 0;
};

Result<std::vector<Part>> PatternParser::run() {
    while (index_ < tokens_.size()) {
        // "<prefix char><name><regexp><modifier>", any of which may be missing.
        const Token* char_token = try_consume(TokenType::character);
        const Token* name_token = try_consume(TokenType::name);
        const Token* regexp_or_wildcard_token = try_consume_regexp_or_wildcard(name_token);
        if (name_token || regexp_or_wildcard_token) {
            std::string prefix = char_token ? std::string(char_token->value) : std::string();
            if (!prefix.empty() && prefix != options_.prefix_code_point) {
                pending_fixed_value_ += prefix;
                prefix.clear();
            }
            // Flushing here puts the text before this group ahead of it in parts_.
            if (auto added = maybe_add_part_from_pending_fixed_value(); !added)
                return std::unexpected(std::move(added.error()));
            const Token* modifier_token = try_consume_modifier();
            if (auto added = add_part(std::move(prefix), name_token, regexp_or_wildcard_token, {},
                                      modifier_token);
                !added)
                return std::unexpected(std::move(added.error()));
            continue;
        }
        // No group: gather fixed text.
        const Token* fixed_token = char_token;
        if (!fixed_token)
            fixed_token = try_consume(TokenType::escaped_char);
        if (fixed_token) {
            pending_fixed_value_ += fixed_token->value;
            continue;
        }
        // "{<prefix><name><regexp><suffix>}<modifier>"
        if (try_consume(TokenType::open)) {
            std::string prefix = consume_text();
            name_token = try_consume(TokenType::name);
            regexp_or_wildcard_token = try_consume_regexp_or_wildcard(name_token);
            std::string suffix = consume_text();
            if (auto closed = consume_required(TokenType::close); !closed)
                return std::unexpected(std::move(closed.error()));
            const Token* modifier_token = try_consume_modifier();
            if (auto added = add_part(std::move(prefix), name_token, regexp_or_wildcard_token,
                                      std::move(suffix), modifier_token);
                !added)
                return std::unexpected(std::move(added.error()));
            continue;
        }
        // Any token other than a group, text or "{" must be the end token; anything else reports
        // its offset as an error.
        if (auto added = maybe_add_part_from_pending_fixed_value(); !added)
            return std::unexpected(std::move(added.error()));
        if (auto ended = consume_required(TokenType::end); !ended)
            return std::unexpected(std::move(ended.error()));
    }
    return std::move(parts_);
}

// On an encoding error the pending text is kept and the error is returned.
Result<void> PatternParser::maybe_add_part_from_pending_fixed_value() {
    if (pending_fixed_value_.empty())
        return {};
    auto encoded = encode_(pending_fixed_value_);
    if (!encoded)
        return std::unexpected(std::move(encoded.error()));
    pending_fixed_value_.clear();
    parts_.push_back({PartType::fixed_text, std::move(*encoded), PartModifier::none, {}, {}, {}});
    return {};
}

Result<void> PatternParser::add_part(std::string prefix, const Token* name_token,
                                     const Token* regexp_or_wildcard_token, std::string suffix,
                                     const Token* modifier_token) {
    PartModifier modifier = PartModifier::none;
    if (modifier_token) {
        if (modifier_token->value == "?")
            modifier = PartModifier::optional;
        else if (modifier_token->value == "*")
            modifier = PartModifier::zero_or_more;
        else if (modifier_token->value == "+")
            modifier = PartModifier::one_or_more;
    }
    // Here the suffix is always empty, because with no name or regexp consume_text has already
    // taken all the text inside the braces as prefix.
    if (!name_token && !regexp_or_wildcard_token && modifier == PartModifier::none) {
        // A plain "{foo}" joins the surrounding fixed text.
        pending_fixed_value_ += prefix;
        return {};
    }
    if (auto added = maybe_add_part_from_pending_fixed_value(); !added)
        return added;
    // Reached only with a modifier; "{}?" adds nothing.
    if (!name_token && !regexp_or_wildcard_token) {
        // "{foo}?": fixed text with a modifier stands alone.
        if (prefix.empty())
            return {};
        auto encoded = encode_(prefix);
        if (!encoded)
            return std::unexpected(std::move(encoded.error()));
        parts_.push_back({PartType::fixed_text, std::move(*encoded), modifier, {}, {}, {}});
        return {};
    }
    // With pathname options ":id" gets the segment wildcard "[^\/]+?", "*" gets ".*", and "(.*)"
    // is written out and then recognised below as a full wildcard with an empty value.
    std::string regexp_value;
    if (!regexp_or_wildcard_token)
        regexp_value = segment_wildcard_;
    else if (regexp_or_wildcard_token->type == TokenType::asterisk)
        regexp_value = full_wildcard_regexp;
    else
        regexp_value = regexp_or_wildcard_token->value;
    // A regexp equal to one of the wildcards is that wildcard.
    PartType type = PartType::regexp;
    if (regexp_value == segment_wildcard_) {
        type = PartType::segment_wildcard;
        regexp_value.clear();
    } else if (regexp_value == full_wildcard_regexp) {
        type = PartType::full_wildcard;
        regexp_value.clear();
    }
    std::string name;
    // One of the two tokens is set here, so every group part has a name.
    if (name_token)
        name = name_token->value;
    else if (regexp_or_wildcard_token)
        name = std::to_string(next_numeric_name_++);
    if (is_duplicate_name(name))
        return fail("invalid URL pattern: the group name \"" + name + "\" is used twice");
    // Prefix and suffix are encoded separately, each with the component's callback.
    auto encoded_prefix = encode_(prefix);
    if (!encoded_prefix)
        return std::unexpected(std::move(encoded_prefix.error()));
    auto encoded_suffix = encode_(suffix);
    if (!encoded_suffix)
        return std::unexpected(std::move(encoded_suffix.error()));
    parts_.push_back({type, std::move(regexp_value), modifier, std::move(name),
                      std::move(*encoded_prefix), std::move(*encoded_suffix)});
    return {};
}

} // namespace

// The delimiter is regexp-escaped: "/" gives "[^\/]+?" and "." gives "[^\.]+?". The quantifier is
// lazy.
std::string segment_wildcard_regexp(const PatternOptions& options) {
    return "[^" + escape_regexp_string(options.delimiter_code_point) + "]+?";
}

Result<std::vector<Part>> parse_pattern_string(std::string_view input,
                                               const PatternOptions& options,
                                               EncodingCallback encoding_callback) {
    // A strict tokenisation error is returned before any parsing starts.
    auto tokens = tokenize(input, TokenizePolicy::strict);
    if (!tokens)
        return std::unexpected(std::move(tokens.error()));
    return PatternParser(std::move(*tokens), options, encoding_callback).run();
}

} // namespace skiff::detail
