/*
 * Turns a page's command request text into an invocation and routes it. read_request_head checks
 * size, nesting depth and the command name in a parse that builds nothing. check_access asks the
 * authority for grants. parse_invocation does the full parse and pulls out the payload.
 * dispatch_invocation sends "plugin:" commands to a command group or plug-in and others to the
 * invoke hook, answering "not found" when nobody has replied.
 */
#include "bridge.hpp"

#include <fmt/core.h>

namespace skiff::detail {
namespace {

// A SAX pass that builds nothing: it stops at the first level past the limit, and keeps the
// top-level "cmd" the way the full parse would see it (the last one wins).
class HeadReader final : public Json::json_sax_t {
  public:
    // Set when the parse stopped because of depth.
    bool too_deep = false;
    bool top_is_object = false;
    std::optional<std::string> command;
    // Set by a string value at the top-level cmd key, and cleared when an object or array is
    // opened there.
    bool command_is_string = false;

    // Scalar values end the pending key without recording anything.
    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool binary(binary_t&) override { return value(); }
    bool string(string_t& text) override {
        if (at_command()) {
            command = std::move(text);
            command_is_string = true;
        }
        return value();
    }
    bool start_object(std::size_t) override { return open(true); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(false); }
    bool end_array() override { return close(); }
    // Only keys directly inside the top-level container can be cmd.
    bool key(string_t& name) override {
        key_is_cmd_ = depth_ == 1 && name == "cmd";
        return true;
    }
    // Returning false stops the parse, and sax_parse then returns false.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

  private:
    bool at_command() const { return depth_ == 1 && key_is_cmd_; }

    bool value() {
        key_is_cmd_ = false;
        return true;
    }

    bool open(bool object) {
        // Depth 0 means this is the top-level container, so its kind is recorded.
        if (depth_ == 0)
            top_is_object = object;
        if (at_command()) {
            command = std::string();
            command_is_string = false;
        }
        key_is_cmd_ = false;
        // Depth is counted before the check, so the container that would reach max_request_depth +
        // 1 stops the parse.
        if (++depth_ > max_request_depth) {
            too_deep = true;
            return false;
        }
        return true;
    }

    bool close() {
        --depth_;
        return true;
    }

    std::size_t depth_ = 0;
    bool key_is_cmd_ = false;
};

// raw takes precedence over args. Example: [0, 255] is accepted; [256] or [-1] fails, since a
// negative number is not unsigned. A missing or null args gives an empty object.
Result<InvokePayload> read_payload(Json& request) {
    if (auto raw = request.find("raw"); raw != request.end()) {
        if (!raw->is_array())
            return fail("`raw` must be an array of bytes");
        RawBytes bytes;
        bytes.reserve(raw->size());
        for (const auto& byte : *raw) {
            if (!byte.is_number_unsigned() || byte.get<std::uint64_t>() > 255)
                return fail("`raw` must be an array of bytes");
            bytes.push_back(static_cast<std::uint8_t>(byte.get<std::uint64_t>()));
        }
        return bytes;
    }
    auto args = request.find("args");
    if (args == request.end() || args->is_null())
        return Json::object();
    if (!args->is_object())
        return fail("command arguments must be a JSON object");
    return std::move(*args);
}

// Rejects only if nothing has answered the invocation yet.
void answer_not_found(const Invocation& invocation) {
    if (!invocation.reply().answered())
        invocation.reject(fmt::format("Command {} not found", invocation.command()));
}

} // namespace

Result<RequestHead> read_request_head(std::string_view request) {
    // Size is checked before any parsing.
    if (request.size() > max_request_bytes)
        return fail(fmt::format("command request of {} bytes exceeds the limit of {} bytes",
                                request.size(), max_request_bytes));
    HeadReader reader;
    const bool parsed = Json::sax_parse(request, &reader);
    // Checked before parsed, because a depth stop also makes sax_parse fail and would otherwise be
    // reported as not being an object.
    if (reader.too_deep)
        return fail(fmt::format("command request nests deeper than {} levels", max_request_depth));
    if (!parsed || !reader.top_is_object)
        return fail("command request is not a JSON object");
    if (!reader.command || !reader.command_is_string)
        return fail("command name must be a string");
    return RequestHead{std::move(*reader.command)};
}

Result<Invocation> parse_invocation(RequestHead head, Caller caller, std::string_view request,
                                    const InvokeReply& reply) {
    // The head was read from the same text, so its size and depth are known to be within bounds.
    auto json = Json::parse(request, nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return fail("command request is not a JSON object");
    auto payload = read_payload(json);
    if (!payload)
        return std::unexpected(payload.error());
    return Invocation(std::move(head.command), std::move(*payload), std::move(caller), reply);
}

// With an authority, the check's result or error is passed on. Without one, commands outside
// "plugin:" pass with empty grants.
Result<acl::MatchedGrants> check_access(const AppState& app, std::string_view command,
                                                    const Caller& caller) {
    if (app.authority) {
        auto checked = acl::check_command(*app.authority, command, caller.window_label,
                                          caller.webview_label, caller.origin);
        if (!checked)
            return fail(std::move(checked.error()));
        return std::move(*checked);
    }
    // Without access data nothing may call a plug-in.
    if (command.starts_with("plugin:"))
        return fail(fmt::format("Command {} not allowed by ACL", command));
    return acl::MatchedGrants{};
}

void dispatch_invocation(AppState& app, Invocation invocation,
                         acl::MatchedGrants grants) {
    if (invocation.command().starts_with("plugin:")) {
        auto target = acl::split_plugin_command(invocation.command());
        // target->second is read only when plugin is non-null, which requires target to have a
        // value.
        auto plugin = target ? app.command_target(target->first) : nullptr;
        // Not found when the name does not split, no target exists, or handle_command returns
        // false, unless a reply was already given.
        if (!plugin || !plugin->handle_command(app.handle(), target->second, invocation, grants))
            answer_not_found(invocation);
        return;
    }

    // The reply and command name are taken before the invocation moves into the hook, so a
    // rejection can still be sent afterwards.
    auto reply = invocation.reply();
    auto command = invocation.command();
    if (!app.invoke_hook(std::move(invocation)) && !reply.answered())
        reply.reject(fmt::format("Command {} not found", command));
}

} // namespace skiff::detail
