#pragma once

#include <expected>
#include <source_location>
#include <string>
#include <string_view>

namespace skiff {

// An expected failure: a text for people and the place that raised it.
class Error {
  public:
    explicit Error(std::string text, std::source_location where = std::source_location::current())
        : text_(std::move(text)), where_(where) {}

    const std::string& text() const noexcept { return text_; }
    const std::source_location& where() const noexcept { return where_; }

    // The debug form: the text with the place it came from.
    std::string debug() const;

  private:
    std::string text_;
    std::source_location where_;
};

template <class T = void>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> fail(std::string text,
                                   std::source_location where = std::source_location::current()) {
    return std::unexpected<Error>(std::in_place, std::move(text), where);
}

// An unexpected failure: writes "thread 'NAME' panicked at FILE:LINE:COLUMN:" and the message to
// standard error, then aborts the process.
[[noreturn]] void panic(std::string_view message,
                        std::source_location where = std::source_location::current());

// Unwraps a result, panicking with the error's text when there is none.
template <class T>
decltype(auto) expect_ok(std::expected<T, Error>&& result,
                         std::source_location where = std::source_location::current()) {
    if (!result)
        panic(result.error().text(), where);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

} // namespace skiff
