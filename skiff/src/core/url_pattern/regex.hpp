#pragma once

// A compiled regular expression of ECMAScript syntax, matched by PCRE2.

#include "skiff/error.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

struct pcre2_real_code_8;

namespace skiff::detail {

class Regex {
  public:
    static Result<Regex> compile(std::string_view ecmascript_source, bool ignore_case);

    // Whether the whole of `subject` matches (the expressions here are anchored at both ends).
    // A match that the engine gave up on (one of its resource limits hit) is an error, never a
    // plain "no match": whoever asks must not read it as an answer.
    Result<bool> test(std::string_view subject) const;
    // On a match, the text of capture groups 1..n (nullopt for a group that took no part).
    Result<std::optional<std::vector<std::optional<std::string_view>>>>
    exec(std::string_view subject) const;

  private:
    struct CodeFree {
        void operator()(pcre2_real_code_8* code) const noexcept;
    };
    std::unique_ptr<pcre2_real_code_8, CodeFree> code_;
    std::uint32_t capture_count_ = 0;
};

} // namespace skiff::detail
