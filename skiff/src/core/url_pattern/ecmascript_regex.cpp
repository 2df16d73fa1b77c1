// Reading an ECMAScript regular expression outside classes, and the escapes both halves share.

#include "url_pattern/ecmascript_regex.hpp"

#include "url/encoding.hpp"
#include "url_pattern/ecmascript_translator.hpp"
#include "url_pattern/identifier.hpp"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>

namespace skiff::detail {
namespace {

// Characters that an identity escape may name outside the class-only list. A backslash before any
// of them, or before "/", yields the character itself.
constexpr std::string_view syntax_characters = "^$\\.*+?()[]{}|";
// Outside a class "." matches anything but a line terminator.
constexpr std::string_view dot = "[^\\x{a}\\x{d}\\x{2028}\\x{2029}]";

// Characters that begin a quantifier. Used to reject a quantifier after an assertion or directly
// after another quantifier.
bool is_quantifier_start(char c) noexcept {
    return c == '*' || c == '+' || c == '?' || c == '{';
}

struct PropertyAlias {
    std::string_view long_name;
    std::string_view short_name;
};

// General_Category values by their long names; PCRE2 knows the short ones only.
constexpr std::array<PropertyAlias, 38> general_categories{{
    {"Cased_Letter", "L&"},
    {"Close_Punctuation", "Pe"},
    {"Connector_Punctuation", "Pc"},
    {"Control", "Cc"},
    {"Currency_Symbol", "Sc"},
    {"Dash_Punctuation", "Pd"},
    {"Decimal_Number", "Nd"},
    {"Enclosing_Mark", "Me"},
    {"Final_Punctuation", "Pf"},
    {"Format", "Cf"},
    {"Initial_Punctuation", "Pi"},
    {"Letter", "L"},
    {"Letter_Number", "Nl"},
    {"Line_Separator", "Zl"},
    {"Lowercase_Letter", "Ll"},
    {"Mark", "M"},
    {"Math_Symbol", "Sm"},
    {"Modifier_Letter", "Lm"},
    {"Modifier_Symbol", "Sk"},
    {"Nonspacing_Mark", "Mn"},
    {"Number", "N"},
    {"Open_Punctuation", "Ps"},
    {"Other", "C"},
    {"Other_Letter", "Lo"},
    {"Other_Number", "No"},
    {"Other_Punctuation", "Po"},
    {"Other_Symbol", "So"},
    {"Paragraph_Separator", "Zp"},
    {"Private_Use", "Co"},
    {"Punctuation", "P"},
    {"Separator", "Z"},
    {"Space_Separator", "Zs"},
    {"Spacing_Mark", "Mc"},
    {"Surrogate", "Cs"},
    {"Symbol", "S"},
    {"Titlecase_Letter", "Lt"},
    {"Unassigned", "Cn"},
    {"Uppercase_Letter", "Lu"},
}};

// Maps a General_Category value to the name PCRE2 takes. "LC" and the long names go through the
// table, so "Uppercase_Letter" becomes "Lu". Any other value, short names included, is passed on
// unchanged.
std::string_view general_category(std::string_view value) noexcept {
    if (value == "LC")
        return "L&";
    for (const PropertyAlias& alias : general_categories) {
        if (alias.long_name == value)
            return alias.short_name;
    }
    return value;
}

// Accepts only a non-empty run of ASCII letters, digits and "_". This keeps braces and other
// syntax out of the text later placed inside "\p{...}".
bool is_property_name(std::string_view s) noexcept {
    if (s.empty())
        return false;
    for (char c : s) {
        if (!is_ascii_alphanumeric(c) && c != '_')
            return false;
    }
    return true;
}

ClassSet ranges_of(std::initializer_list<CodePointRange> ranges) {
    ClassSet set;
    set.ranges.assign(ranges);
    return set;
}

// Complement over 0 to 0x10FFFF. After sorting, next is the first code point not yet covered, and
// every gap before a range's start is emitted. Digits {0x30,0x39} give {0,0x2F} and
// {0x3A,0x10FFFF}. Overlapping input is handled because next never moves backwards.
ClassSet complement(const ClassSet& set) {
    std::vector<CodePointRange> sorted = set.ranges;
    std::sort(sorted.begin(), sorted.end());
    ClassSet out;
    char32_t next = 0;
    for (auto [lo, hi] : sorted) {
        if (lo > next)
            out.ranges.emplace_back(next, lo - 1);
        if (hi + 1 > next)
            next = hi + 1;
    }
    if (next <= 0x10FFFF)
        out.ranges.emplace_back(next, 0x10FFFF);
    return out;
}

ClassSet digits() {
    return ranges_of({{'0', '9'}});
}
// The ASCII-only set used for \w and, through complement, for \W.
ClassSet word_characters() {
    return ranges_of({{'0', '9'}, {'A', 'Z'}, {'_', '_'}, {'a', 'z'}});
}
// The set used for \s: tab through carriage return, space, no-break space, and the listed Unicode
// spaces, line terminators and 0xFEFF.
ClassSet white_space() {
    return ranges_of({{0x09, 0x0D},
                      {0x20, 0x20},
                      {0xA0, 0xA0},
                      {0x1680, 0x1680},
                      {0x2000, 0x200A},
                      {0x2028, 0x2029},
                      {0x202F, 0x202F},
                      {0x205F, 0x205F},
                      {0x3000, 0x3000},
                      {0xFEFF, 0xFEFF}});
}

} // namespace

// Every error quotes the whole source, with the specific reason in parentheses.
std::unexpected<Error> EcmaTranslator::error(std::string_view what) const {
    return fail("invalid URL pattern: bad regular expression \"" + std::string(src_) + "\" (" +
                std::string(what) + ")");
}

// Decodes the UTF-8 sequence at pos_ and steps over it. run has already checked the whole input
// before any parsing starts.
char32_t EcmaTranslator::next_code_point() noexcept {
    CodePoint cp = decode_utf8_at(src_, pos_);
    pos_ += cp.length;
    return cp.value;
}

// The order matters. UTF-8 validity is checked first, then scan_groups numbers every group so
// backreferences can be checked, and then the parse proper starts again from position 0. A ")"
// with no opening group stops disjunction early, and the leftover input reports it.
Result<std::string> EcmaTranslator::run() {
    if (!is_valid_utf8(src_))
        return error("not valid UTF-8");
    if (auto scanned = scan_groups(); !scanned)
        return std::unexpected(std::move(scanned.error()));
    if (auto parsed = disjunction(); !parsed)
        return std::unexpected(std::move(parsed.error()));
    if (!at_end())
        return error("unmatched \")\"");
    return std::move(out_);
}

// Numbers every capturing group up front, so that a backreference may point forwards.
Result<void> EcmaTranslator::scan_groups() {
    // class_depth stops "(" inside a class from being counted. Every backslash skips itself and
    // the next byte, so "\(" and "\[" never count either.
    int class_depth = 0;
    while (!at_end()) {
        char c = peek();
        if (c == '\\') {
            pos_ += 2;
            continue;
        }
        if (class_depth > 0) {
            if (c == '[')
                ++class_depth;
            else if (c == ']')
                --class_depth;
            ++pos_;
            continue;
        }
        if (c == '[') {
            class_depth = 1;
            ++pos_;
            continue;
        }
        // A "(" without "?" is a plain capturing group. "(?<" followed by neither "=" nor "!" is a
        // named one, while the lookbehinds are skipped. Numbers follow the order of the "(", so in
        // "(a)(?<x>b)" the name x gets 2.
        if (c == '(' && peek(1) != '?') {
            ++group_count_;
        } else if (c == '(' && peek(2) == '<' && peek(3) != '=' && peek(3) != '!') {
            pos_ += 3;
            auto name = group_name();
            if (!name)
                return std::unexpected(std::move(name.error()));
            if (!group_numbers_.emplace(std::move(*name), ++group_count_).second)
                return error("a group name is used twice");
            continue;
        }
        ++pos_;
    }
    // Rewinds so the parse proper starts at the beginning of the source.
    pos_ = 0;
    return {};
}

// A group name up to and including its ">"; \u escapes may spell its code points.
Result<std::string> EcmaTranslator::group_name() {
    std::string name;
    bool first = true;
    while (!at_end() && peek() != '>') {
        char32_t cp;
        if (peek() == '\\') {
            ++pos_;
            if (peek() != 'u')
                return error("bad escape in a group name");
            auto escaped = character_escape(false);
            if (!escaped)
                return std::unexpected(std::move(escaped.error()));
            cp = *escaped;
        } else {
            cp = next_code_point();
        }
        if (!is_valid_name_code_point(cp, first))
            return error("bad group name");
        append_utf8(name, cp);
        first = false;
    }
    // Both an empty name and input that ends before ">" fail.
    if (name.empty() || !consume(">"))
        return error("bad group name");
    return name;
}

// Writes alternatives separated by "|" to out_. It stops before ")" or at the end and leaves
// consuming the ")" to the caller.
Result<void> EcmaTranslator::disjunction() {
    while (true) {
        while (!at_end() && peek() != '|' && peek() != ')') {
            if (auto parsed = term(); !parsed)
                return parsed;
        }
        if (peek() != '|' || at_end())
            return {};
        ++pos_;
        out_ += '|';
    }
}

Result<void> EcmaTranslator::term() {
    // Parses a group's inner disjunction and its ")", writing the ")"; the opening text is written
    // by the caller.
    auto group_body = [this]() -> Result<void> {
        if (auto inner = disjunction(); !inner)
            return inner;
        if (!consume(")"))
            return error("unclosed group");
        out_ += ')';
        return {};
    };
    // In this dialect an assertion takes no quantifier, so one right after it is an error.
    auto assertion_end = [this]() -> Result<void> {
        if (is_quantifier_start(peek()))
            return error("an assertion cannot be repeated");
        return {};
    };
    char c = peek();
    switch (c) {
    case '^':
        ++pos_;
        out_ += '^';
        return assertion_end();
    case '$':
        ++pos_;
        // "$" becomes "\z", the very end of the subject, so a trailing newline is not skipped the
        // way PCRE2's default "$" would skip it.
        out_ += "\\z";
        return assertion_end();
    case '(':
        // Lookarounds are copied unchanged and, as assertions, refuse a following quantifier.
        for (std::string_view lookaround : {"(?=", "(?!", "(?<=", "(?<!"}) {
            if (consume(lookaround)) {
                out_ += lookaround;
                if (auto body = group_body(); !body)
                    return body;
                return assertion_end();
            }
        }
        if (consume("(?:")) {
            out_ += "(?:";
            if (auto body = group_body(); !body)
                return body;
            return quantifier();
        }
        // The name was already numbered by scan_groups. Here it is only read past, and the group
        // is written as a plain "(" so PCRE2 numbers it in the same order.
        if (consume("(?<")) {
            if (auto name = group_name(); !name)
                return std::unexpected(std::move(name.error()));
        } else if (peek(1) == '?') {
            return error("unsupported group");
        } else {
            ++pos_;
        }
        return capturing_group();
    case '[': {
        ++pos_;
        auto cls = character_class();
        if (!cls)
            return std::unexpected(std::move(cls.error()));
        out_ += *cls;
        return quantifier();
    }
    case '.':
        ++pos_;
        out_ += dot;
        return quantifier();
    case '\\':
        // "\b" and "\B" pass through unchanged as word-boundary assertions.
        if (peek(1) == 'b' || peek(1) == 'B') {
            out_ += src_.substr(pos_, 2);
            pos_ += 2;
            return assertion_end();
        }
        ++pos_;
        if (auto escaped = atom_escape(); !escaped)
            return escaped;
        return quantifier();
    case '*':
    case '+':
    case '?':
    case '{':
        return error("nothing to repeat");
    case ']':
    case '}':
        return error("lone \"" + std::string(1, c) + "\"");
    default:
        // Any other character is a literal, written through append_literal.
        append_literal(out_, next_code_point());
        return quantifier();
    }
}

// ECMAScript rejects an iteration of a quantified group that matches the empty string once the
// quantifier's minimum is met, so "(a*)?" leaves its group undefined where PCRE2 would capture ""
// from an empty iteration. With a minimum of zero every iteration is past the minimum: a callout
// right after the group fails any iteration in which it captured nothing.
Result<void> EcmaTranslator::capturing_group() {
    // Counted in the same order as scan_groups, so number equals the PCRE2 group number named in
    // the callout.
    unsigned number = ++captures_opened_;
    std::size_t start = out_.size();
    out_ += '(';
    if (auto inner = disjunction(); !inner)
        return inner;
    if (!consume(")"))
        return error("unclosed group");
    out_ += ')';
    // The minimum is zero for "*", "?", "{0}" and "{0,...}", while "+" or "{2,3}" leave the group
    // untouched. For example, "(a*)?" is written as "(?:(a*)(?C{1}))?", with the quantifier
    // appended afterwards.
    bool minimum_zero = peek() == '*' || peek() == '?' ||
                        (peek() == '{' && peek(1) == '0' && (peek(2) == ',' || peek(2) == '}'));
    if (minimum_zero) {
        out_.insert(start, "(?:");
        out_ += "(?C{" + std::to_string(number) + "}))";
    }
    return quantifier();
}

Result<void> EcmaTranslator::quantifier() {
    char c = peek();
    if (c == '*' || c == '+' || c == '?') {
        ++pos_;
        out_ += c;
    } else if (c == '{') {
        // Reads a decimal number, saturating at 0xFFFFFFFF so long digit strings cannot overflow;
        // "{99999999999}" gives 4294967295.
        auto number = [this]() -> std::optional<unsigned long> {
            if (!is_ascii_digit(peek()))
                return std::nullopt;
            unsigned long value = 0;
            while (is_ascii_digit(peek())) {
                value = std::min(value * 10 + unsigned(peek() - '0'), 0xFFFFFFFFul);
                ++pos_;
            }
            return value;
        };
        ++pos_;
        auto min = number();
        if (!min)
            return error("bad quantifier");
        // "{n}" keeps max equal to min, "{n,}" leaves max empty and open-ended, and "{n,m}" reads
        // both. The output is rewritten compactly, so "{3,3}" becomes "{3}".
        std::optional<unsigned long> max = min;
        bool open_ended = false;
        if (consume(",")) {
            max = number();
            open_ended = !max;
        }
        if (!consume("}"))
            return error("bad quantifier");
        if (max && *max < *min)
            return error("quantifier range out of order");
        out_ += '{' + std::to_string(*min);
        if (open_ended)
            out_ += ',';
        else if (*max != *min)
            out_ += ',' + std::to_string(*max);
        out_ += '}';
    } else {
        return {};
    }
    // A trailing "?" makes the quantifier lazy. Any further quantifier, as in "a**", is an error.
    if (consume("?"))
        out_ += '?';
    if (is_quantifier_start(peek()))
        return error("nothing to repeat");
    return {};
}

Result<void> EcmaTranslator::atom_escape() {
    char c = peek();
    // Class escapes such as \d or \p{L} are emitted as a class expression on their own.
    if (is_class_escape_next()) {
        auto set = class_escape();
        if (!set)
            return std::unexpected(std::move(set.error()));
        out_ += emit_class_set(*set, false);
        return {};
    }
    // "\k<name>" is resolved through the table from scan_groups to a numbered "\g{n}", so the
    // output uses no names.
    if (c == 'k') {
        ++pos_;
        if (!consume("<"))
            return error("bad named backreference");
        auto name = group_name();
        if (!name)
            return std::unexpected(std::move(name.error()));
        auto found = group_numbers_.find(*name);
        if (found == group_numbers_.end())
            return error("backreference to an unknown group");
        out_ += "\\g{" + std::to_string(found->second) + "}";
        return {};
    }
    // A decimal backreference is checked against the total group count, so a forward reference
    // like "\2(a)(b)" is accepted. Large numbers saturate as in quantifier.
    if (c >= '1' && c <= '9') {
        unsigned long number = 0;
        while (is_ascii_digit(peek())) {
            number = std::min(number * 10 + unsigned(peek() - '0'), 0xFFFFFFFFul);
            ++pos_;
        }
        if (number > group_count_)
            return error("backreference to an unknown group");
        out_ += "\\g{" + std::to_string(number) + "}";
        return {};
    }
    auto cp = character_escape(false);
    if (!cp)
        return std::unexpected(std::move(cp.error()));
    append_literal(out_, *cp);
    return {};
}

// Reads one escape after "\" and returns its code point. With in_class set, it also allows "\b" as
// backspace and the punctuation escapes of the class syntax.
Result<char32_t> EcmaTranslator::character_escape(bool in_class) {
    if (at_end())
        return error("\"\\\" at the end");
    char c = peek();
    ++pos_;
    auto hex_digits = [this](std::size_t count) -> std::optional<char32_t> {
        char32_t value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (!is_ascii_hex_digit(peek(i)))
                return std::nullopt;
            value = value * 16 + char32_t(hex_value(peek(i)));
        }
        pos_ += count;
        return value;
    };
    switch (c) {
    case 'f':
        return U'\f';
    case 'n':
        return U'\n';
    case 'r':
        return U'\r';
    case 't':
        return U'\t';
    case 'v':
        return U'\v';
    // "\cJ" gives 'J' % 32 = 10, a line feed. Lowercase gives the same, since 'j' is 106 and 106 %
    // 32 = 10.
    case 'c':
        if (!is_ascii_alpha(peek()))
            return error("bad control escape");
        return char32_t(src_[pos_++] % 32);
    // "\0" stands for NUL only when no digit follows.
    case '0':
        if (is_ascii_digit(peek()))
            return error("octal escapes are not allowed");
        return U'\0';
    case 'x':
        if (auto value = hex_digits(2))
            return *value;
        return error("bad \\x escape");
    case 'u': {
        if (consume("{")) {
            char32_t value = 0;
            std::size_t count = 0;
            while (is_ascii_hex_digit(peek())) {
                value = value * 16 + char32_t(hex_value(peek()));
                if (value > 0x10FFFF)
                    return error("bad \\u escape");
                ++pos_;
                ++count;
            }
            if (count == 0 || !consume("}"))
                return error("bad \\u escape");
            return value;
        }
        auto value = hex_digits(4);
        if (!value)
            return error("bad \\u escape");
        // A surrogate pair written as two escapes is one code point.
        if (*value >= 0xD800 && *value <= 0xDBFF && peek() == '\\' && peek(1) == 'u') {
            std::size_t saved = pos_;
            pos_ += 2;
            auto trail = hex_digits(4);
            if (trail && *trail >= 0xDC00 && *trail <= 0xDFFF)
                return 0x10000 + ((*value - 0xD800) << 10) + (*trail - 0xDC00);
            pos_ = saved;
        }
        return *value;
    }
    default:
        break;
    }
    // Identity escapes: a syntax character or "/" stands for itself.
    if (syntax_characters.find(c) != std::string_view::npos || c == '/')
        return char32_t(c);
    if (in_class && c == 'b')
        return U'\b';
    if (in_class && std::string_view("&-!#%,:;<=>@`~").find(c) != std::string_view::npos)
        return char32_t(c);
    return error("bad escape \"\\" + std::string(1, c) + "\"");
}

// True when the character after "\" starts \d, \D, \s, \S, \w, \W, \p or \P.
bool EcmaTranslator::is_class_escape_next() const noexcept {
    return std::string_view("dDsSwWpP").find(peek()) != std::string_view::npos && !at_end();
}

// \D, \W and \S are built as complements of explicit ranges, so they are emitted as bracket ranges
// rather than PCRE2 escapes.
Result<ClassSet> EcmaTranslator::class_escape() {
    char c = peek();
    ++pos_;
    switch (c) {
    case 'd':
        return digits();
    case 'D':
        return complement(digits());
    case 'w':
        return word_characters();
    case 'W':
        return complement(word_characters());
    case 's':
        return white_space();
    case 'S':
        return complement(white_space());
    default:
        return property_escape(c == 'P');
    }
}

// Takes the body up to the first "}". "Any" and "ASCII" become ranges, and a negated "Any" is the
// empty set. "Assigned" is rewritten as "Cn" with the negation flipped. Any other lone name goes
// through general_category.
Result<ClassSet> EcmaTranslator::property_escape(bool negated) {
    if (!consume("{"))
        return error("bad property escape");
    std::size_t close = src_.find('}', pos_);
    if (close == std::string_view::npos)
        return error("bad property escape");
    std::string_view body = src_.substr(pos_, close - pos_);
    pos_ = close + 1;
    std::size_t eq = body.find('=');
    std::string item;
    if (eq == std::string_view::npos) {
        if (!is_property_name(body))
            return error("bad property escape");
        if (body == "Any")
            return negated ? ClassSet{} : ranges_of({{0, 0x10FFFF}});
        if (body == "ASCII")
            return ranges_of({negated ? CodePointRange{0x80, 0x10FFFF} : CodePointRange{0, 0x7F}});
        if (body == "Assigned") {
            body = "Cn";
            negated = !negated;
        }
        item = std::string(general_category(body));
    } else {
        // "name=value" accepts only General_Category, Script and Script_Extensions under their
        // long or short names. For example, "\p{sc=Greek}" becomes "\p{sc:Greek}".
        std::string_view name = body.substr(0, eq);
        std::string_view value = body.substr(eq + 1);
        if (!is_property_name(value))
            return error("bad property escape");
        if (name == "General_Category" || name == "gc")
            item = std::string(general_category(value));
        else if (name == "Script" || name == "sc")
            item = "sc:" + std::string(value);
        else if (name == "Script_Extensions" || name == "scx")
            item = "scx:" + std::string(value);
        else
            return error("unknown property");
    }
    ClassSet set;
    set.bracket_items.push_back((negated ? "\\P{" : "\\p{") + item + "}");
    return set;
}

// Each call builds a fresh translator over source, so no state carries over between calls.
Result<std::string> translate_ecmascript_regexp(std::string_view source) {
    return EcmaTranslator(source).run();
}

} // namespace skiff::detail
