// Reading ECMAScript classes in the syntax of the "v" flag, and writing sets of code points and
// strings as PCRE2 expressions. PCRE2 classes cannot nest or intersect, so whatever does not fit
// one "[...]" becomes an alternation, and && and -- become lookaheads.

#include "url/encoding.hpp"
#include "url_pattern/ecmascript_translator.hpp"

#include <algorithm>

namespace skiff::detail {
namespace {

// Matches one code point of any value. It is the whole output for an empty negated class, and the
// consuming step after the lookahead of a negated alternation.
constexpr std::string_view any_code_point = "[\\x{0}-\\x{10ffff}]";
// Characters that the "v" class syntax accepts only when escaped; class_set_character rejects any
// of them written bare.
constexpr std::string_view class_syntax_characters = "()[]{}/-\\|";
// A character from this list written twice in a row, such as "!!" or "##", is reserved inside a
// class and is rejected by class_set_character.
constexpr std::string_view double_punctuator_characters = "&!#$%*+,.:;<=>?@^`~";

// Writes value as a PCRE2 "\x{...}" escape in lowercase hex with no leading zeros: 0x2028 gives
// "\x{2028}". The do-while makes zero still produce one digit, giving "\x{0}".
void append_hex(std::string& out, char32_t value) {
    constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    do {
        hex.insert(hex.begin(), digits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    out += "\\x{" + hex + "}";
}

// Sorted, merged, and without surrogates, which no UTF-8 subject contains.
std::vector<CodePointRange> normalized(std::vector<CodePointRange> ranges) {
    // Sorting by (first, second) lets a single pass merge. A range that starts at or right after
    // the end of the last merged range extends it, so {5,9}, {1,3} and {4,4} become {1,9}.
    std::sort(ranges.begin(), ranges.end());
    std::vector<CodePointRange> merged;
    for (CodePointRange range : ranges) {
        if (!merged.empty() && range.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, range.second);
        else
            merged.push_back(range);
    }
    // The second pass cuts the block 0xD800-0xDFFF out of each merged range. For example,
    // {0xD000,0xE100} becomes {0xD000,0xD7FF} and {0xE000,0xE100}, and a range lying wholly inside
    // the block disappears.
    std::vector<CodePointRange> out;
    for (auto [lo, hi] : merged) {
        if (hi < 0xD800 || lo > 0xDFFF) {
            out.emplace_back(lo, hi);
            continue;
        }
        if (lo < 0xD800)
            out.emplace_back(lo, 0xD7FF);
        if (hi > 0xDFFF)
            out.emplace_back(0xE000, hi);
    }
    return out;
}

// Builds the inside of one "[...]": a single code point becomes one escape, a wider range becomes
// "lo-hi", and then property items such as "\p{Lu}" are copied verbatim. An empty result means the
// set has nothing that fits in brackets.
std::string bracket_contents(const ClassSet& set) {
    std::string out;
    for (auto [lo, hi] : normalized(set.ranges)) {
        append_hex(out, lo);
        if (hi != lo) {
            out += '-';
            append_hex(out, hi);
        }
    }
    for (const std::string& item : set.bracket_items)
        out += item;
    return out;
}

// Wraps a \q{} string in a non-capturing group of literals so it can stand as one alternative of
// an alternation.
std::string emit_string(const std::u32string& s) {
    std::string out = "(?:";
    for (char32_t cp : s)
        append_literal(out, cp);
    return out + ")";
}

} // namespace

// Union by appending every list and moving from other. Duplicates and overlaps are kept here;
// normalized merges the ranges only when the set is emitted. may_contain_strings becomes true if
// either side may hold strings.
void ClassSet::add(ClassSet&& other) {
    ranges.insert(ranges.end(), other.ranges.begin(), other.ranges.end());
    for (std::string& item : other.bracket_items)
        bracket_items.push_back(std::move(item));
    for (std::string& alternative : other.alternatives)
        alternatives.push_back(std::move(alternative));
    for (std::u32string& s : other.strings)
        strings.push_back(std::move(s));
    may_contain_strings = may_contain_strings || other.may_contain_strings;
}

// Writes one code point as a PCRE2 literal. ASCII letters and digits stay as themselves, and
// everything else becomes a hex escape, so no metacharacter needs a rule of its own.
void append_literal(std::string& out, char32_t cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) {
        out += "(?!)"; // a lone surrogate never occurs in UTF-8
    } else if (cp < 0x80 && is_ascii_alphanumeric(char(cp))) {
        out += char(cp);
    } else {
        append_hex(out, cp);
    }
}

// The form follows the content. Ranges and property items alone fit one bracket class, negated
// with "[^". Any string or alternative forces an alternation. A set with nothing in it becomes
// "(?!)", which never matches, or any code point when negated.
std::string emit_class_set(const ClassSet& set, bool negated) {
    std::string brackets = bracket_contents(set);
    if (set.alternatives.empty() && set.strings.empty()) {
        if (brackets.empty())
            return negated ? std::string(any_code_point) : std::string("(?!)");
        return (negated ? "[^" : "[") + brackets + "]";
    }
    // Longer strings first: a class matches the longest of its strings it can.
    std::vector<std::u32string> strings = set.strings;
    // stable_sort keeps strings of equal length in the order they were written.
    std::stable_sort(strings.begin(), strings.end(),
                     [](const auto& a, const auto& b) { return a.size() > b.size(); });
    std::string alternation = "(?:";
    bool first = true;
    // Appends one alternative, putting "|" before every one except the first.
    auto add = [&](const std::string& alternative) {
        if (!first)
            alternation += '|';
        alternation += alternative;
        first = false;
    };
    // Non-empty strings come before the bracket class, so \q{ab|a} style sets try "ab" before the
    // single "a".
    for (const std::u32string& s : strings) {
        if (!s.empty())
            add(emit_string(s));
    }
    if (!brackets.empty())
        add("[" + brackets + "]");
    for (const std::string& alternative : set.alternatives)
        add(alternative);
    for (const std::u32string& s : strings) {
        if (s.empty())
            add(""); // the empty string goes last: everything else is longer
    }
    if (first)
        add("(?!)");
    alternation += ')';
    // Negation is a lookahead: at a position where none of the alternatives matches, exactly one
    // code point is consumed.
    if (negated)
        return "(?:(?!" + alternation + ")" + std::string(any_code_point) + ")";
    return alternation;
}

// Called after "[" has been consumed. It reads through the closing "]" and returns the PCRE2 text
// for the class.
Result<std::string> EcmaTranslator::character_class() {
    bool negated = false;
    auto set = class_contents(negated);
    if (!set)
        return std::unexpected(std::move(set.error()));
    return emit_class_set(*set, negated);
}

// Reads a class body after its "[": an optional "^", then either a union of operands or a chain of
// one set operator. An immediate "]" gives the empty set, so "[]" matches nothing and "[^]"
// matches any code point.
Result<ClassSet> EcmaTranslator::class_contents(bool& negated) {
    negated = consume("^");
    ClassSet result;
    if (consume("]"))
        return result;
    bool first_was_range = false;
    auto first = class_operand(true, first_was_range);
    if (!first)
        return first;
    // The operator is fixed by what follows the first operand. After that only the same operator
    // may appear, and any other continuation is reported as mixing.
    bool intersection = src_.substr(pos_).starts_with("&&");
    bool subtraction = src_.substr(pos_).starts_with("--");
    if (intersection || subtraction) {
        // A range is not an operand of && or --.
        if (first_was_range)
            return error("a range cannot be an operand of a set operation");
        std::string_view op = intersection ? "&&" : "--";
        // base matches the first operand, and every further operand becomes a lookahead placed in
        // front of it: positive for && and negative for --. For example, "[\w--\d]" gives "(?:(?!"
        // digits ")" word-class ")".
        std::string base = emit_class_set(*first, false);
        std::string lookaheads;
        bool may_contain_strings = first->may_contain_strings;
        while (consume(op)) {
            // Another "&" right after "&&" would make "&&&", which is refused.
            if (intersection && peek() == '&')
                return error("\"&&&\" in a class");
            bool was_range = false;
            auto operand = class_operand(false, was_range);
            if (!operand)
                return operand;
            std::string expression = emit_class_set(*operand, false);
            lookaheads += (intersection ? "(?=" : "(?!") + expression + ")";
            // An intersection can hold strings only if every operand can, while a subtraction
            // keeps whatever the first operand allowed.
            if (intersection)
                may_contain_strings = may_contain_strings && operand->may_contain_strings;
        }
        if (!consume("]"))
            return error("a class mixes set operations");
        // The combined expression is stored as an alternative, not as ranges, so an enclosing
        // class or negation treats it as one opaque expression.
        result.alternatives.push_back("(?:" + lookaheads + base + ")");
        result.may_contain_strings = may_contain_strings;
    } else {
        result.add(std::move(*first));
        // Union: operands are added until "]". Reaching the end of input first is an error, and so
        // is an operator appearing here.
        while (!consume("]")) {
            if (at_end())
                return error("unclosed class");
            if (src_.substr(pos_).starts_with("&&") || src_.substr(pos_).starts_with("--"))
                return error("a class mixes set operations");
            bool was_range = false;
            auto operand = class_operand(true, was_range);
            if (!operand)
                return operand;
            result.add(std::move(*operand));
        }
    }
    // A negated class steps over a single code point only, so a set that may hold multi-code-point
    // or empty strings is refused.
    if (negated && result.may_contain_strings)
        return error("a negated class cannot contain strings");
    return result;
}

// One operand of a class: a nested class, an escape for a set, \q{...}, a character, or (in a
// union) a range of characters.
Result<ClassSet> EcmaTranslator::class_operand(bool allow_range, bool& was_range) {
    was_range = false;
    if (at_end())
        return error("unclosed class");
    // A nested class. A plain one is returned as its own set and merged into the enclosing union.
    // A negated one is emitted at once as an expression, because its complement is not kept as
    // ranges.
    if (consume("[")) {
        bool negated = false;
        auto nested = class_contents(negated);
        if (!nested || !negated)
            return nested;
        ClassSet set;
        set.alternatives.push_back(emit_class_set(*nested, true));
        return set;
    }
    // "\q{" is checked before the general escape path because "q" is not a class escape.
    if (peek() == '\\' && peek(1) == 'q' && peek(2) == '{') {
        pos_ += 3;
        return class_strings();
    }
    // Looks at the character after the backslash. If it does not begin \d, \p or a similar set,
    // the backslash is given back so class_set_character reads the whole escape as one character.
    if (peek() == '\\') {
        ++pos_;
        if (is_class_escape_next())
            return class_escape();
        --pos_;
    }
    auto lo = class_set_character();
    if (!lo)
        return std::unexpected(std::move(lo.error()));
    ClassSet set;
    // "a-z" is read as a range, but in "a--b" the "-" is left for the subtraction operator.
    // allow_range is false for operands inside && and -- chains.
    if (allow_range && peek() == '-' && peek(1) != '-') {
        ++pos_;
        auto hi = class_set_character();
        if (!hi)
            return std::unexpected(std::move(hi.error()));
        if (*hi < *lo)
            return error("class range out of order");
        set.ranges.emplace_back(*lo, *hi);
        was_range = true;
        return set;
    }
    set.ranges.emplace_back(*lo, *lo);
    return set;
}

// Reads one literal code point of a class, either raw or as an escape. Escapes here pass in_class,
// which allows class-only forms such as "\b".
Result<char32_t> EcmaTranslator::class_set_character() {
    if (at_end())
        return error("unclosed class");
    if (peek() == '\\') {
        ++pos_;
        return character_escape(true);
    }
    char c = peek();
    if (class_syntax_characters.find(c) != std::string_view::npos)
        return error(std::string("\"").append(1, c).append("\" must be escaped in a class"));
    if (peek(1) == c && double_punctuator_characters.find(c) != std::string_view::npos)
        return error("reserved double punctuator in a class");
    return next_code_point();
}

// The inside of \q{...}: strings separated by "|".
Result<ClassSet> EcmaTranslator::class_strings() {
    ClassSet set;
    std::u32string current;
    // A string of one code point is stored as a range so it can join the bracket class. Every
    // other length, including the empty string produced by "\q{}" or "a||b", is kept as a string
    // and marks the set as holding strings.
    auto finish = [&] {
        if (current.size() == 1) {
            set.ranges.emplace_back(current[0], current[0]);
        } else {
            set.strings.push_back(current);
            set.may_contain_strings = true;
        }
        current.clear();
    };
    // Strings end at "|" or "}". Each code point inside goes through class_set_character, so the
    // escaping rules are the same as elsewhere in a class.
    while (true) {
        if (at_end())
            return error("unclosed \\q{");
        if (consume("}")) {
            finish();
            return set;
        }
        if (consume("|")) {
            finish();
            continue;
        }
        auto cp = class_set_character();
        if (!cp)
            return std::unexpected(std::move(cp.error()));
        current += *cp;
    }
}

} // namespace skiff::detail
