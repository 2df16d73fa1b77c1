#include "bridge.hpp"

#include <fmt/core.h>

namespace skiff::detail {
namespace {

Result<acl::Origin> caller_origin(std::string_view frame_url) {
    // Pages the shell serves itself are local; everything else is remote with its full URL.
    auto url = Url::parse(frame_url);
    if (!url)
        return fail(fmt::format("the calling page's address `{}` is not a URL", frame_url));
    if (url->scheme() == "skiff")
        return acl::Origin::local();
    return acl::Origin::remote(std::move(*url));
}

Result<InvokePayload> read_payload(const Json& request) {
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
    return *args;
}

void answer_not_found(const Invocation& invocation) {
    if (!invocation.reply().answered())
        invocation.reject(fmt::format("Command {} not found", invocation.command()));
}

} // namespace

Result<Invocation> parse_invocation(const CommandSource& source, std::string_view request,
                                    const InvokeReply& reply) {
    if (request.size() > max_request_bytes)
        return fail(fmt::format("command request of {} bytes exceeds the limit of {} bytes",
                                request.size(), max_request_bytes));
    auto json = Json::parse(request, nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return fail("command request is not a JSON object");
    auto cmd = json.find("cmd");
    if (cmd == json.end() || !cmd->is_string())
        return fail("command name must be a string");
    auto payload = read_payload(json);
    if (!payload)
        return std::unexpected(payload.error());
    auto origin = caller_origin(source.frame_url);
    if (!origin)
        return std::unexpected(origin.error());
    return Invocation(cmd->get<std::string>(), std::move(*payload),
                      Caller{source.window_label, source.window_label, std::move(*origin),
                             FrameRef{source.frame_id, source.frame_generation, source.main_frame}},
                      reply);
}

void dispatch_invocation(AppState& app, Invocation invocation) {
    const auto& caller = invocation.caller();
    acl::MatchedGrants grants;
    if (app.authority) {
        auto checked = acl::check_command(*app.authority, invocation.command(), caller.window_label,
                                          caller.webview_label, caller.origin);
        if (!checked) {
            invocation.reject(checked.error());
            return;
        }
        grants = std::move(*checked);
    } else if (invocation.command().starts_with("plugin:")) {
        // Without access data nothing may call a plug-in.
        invocation.reject(fmt::format("Command {} not allowed by ACL", invocation.command()));
        return;
    }

    if (invocation.command().starts_with("plugin:")) {
        auto target = acl::split_plugin_command(invocation.command());
        auto plugin = target ? app.command_target(target->first) : nullptr;
        if (!plugin || !plugin->handle_command(app.handle(), target->second, invocation, grants))
            answer_not_found(invocation);
        return;
    }

    auto reply = invocation.reply();
    auto command = invocation.command();
    if (!app.invoke_hook(std::move(invocation)) && !reply.answered())
        reply.reject(fmt::format("Command {} not found", command));
}

} // namespace skiff::detail
