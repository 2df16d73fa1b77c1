/*
 * Records which page function to call back, and later runs it in exactly that window, frame and
 * document. read_page_callback runs while a command is being handled. It takes the callback number
 * and optional document token from the arguments, and the window label and frame from the caller.
 * call_back later finds the window by label and runs the script from callback_script in the
 * recorded frame. That script calls __callback only if the page's document token still matches.
 */
#include "page_callback.hpp"

#include "args.hpp"

#include <algorithm>
#include <fmt/core.h>

namespace skiff::detail::commands {
namespace {

constexpr std::size_t max_document_token = 128;

bool is_token_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

} // namespace

Result<PageCallback> read_page_callback(const Invocation& invocation, std::string_view key) {
    SKIFF_TRY(id, id_arg(invocation, key));
    SKIFF_TRY(document, optional_string_arg(invocation, "document"));
    // An absent token is accepted. A present one must be 1 to 128 characters from the token set,
    // so an empty token, a 129-character one, or one holding a space or quote is refused.
    if (*document && (document->value().empty() || document->value().size() > max_document_token ||
                      !std::ranges::all_of(document->value(), is_token_character)))
        return std::unexpected(
            arg_error(invocation, "document",
                      fmt::format("a document token is 1 to {} letters, digits, '-' or '_'",
                                  max_document_token)));
    return PageCallback{invocation.caller().window_label, *id, std::move(*document),
                        invocation.caller().frame};
}

std::string script_literal(const Json& value) {
    return value.dump(-1, ' ', true, Json::error_handler_t::replace);
}

std::string callback_script(const PageCallback& callback, const Json& payload) {
    const std::string guard = callback.document ? fmt::format(" && s.__document === {}",
                                                              script_literal(*callback.document))
                                                : std::string();
    // The doubled braces are fmt escapes for literal braces. Example: id 7, token "d1" and payload
    // {"id":"x"} give (function (s) { if (s && s.__document === "d1") s.__callback(7, {"id":"x"});
    // })(window.__SKIFF__);
    return fmt::format("(function (s) {{ if (s{}) s.__callback({}, {}); }})(window.__SKIFF__);",
                       guard, callback.id, script_literal(payload));
}

void call_back(const AppHandle& app, const PageCallback& callback, const Json& payload) {
    auto window = app.find_webview_window(callback.window_label);
    // A window that has closed since the callback was registered is skipped silently, and the
    // script's result is ignored.
    if (!window)
        return;
    (void)window->run_script_in_frame(callback.frame, callback_script(callback, payload));
}

} // namespace skiff::detail::commands
