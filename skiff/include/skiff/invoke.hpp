#pragma once

#include "skiff/acl.hpp"
#include "skiff/error.hpp"
#include "skiff/json.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace skiff {

// The document of a frame, as the engine numbers it: a frame's id stays while it loads other
// documents, the generation counts them.
struct FrameRef {
    std::uint64_t id = 0;
    std::uint32_t generation = 0;
    bool main = true;
};

// Who sent a page command, as the engine knows it: nothing page script can set decides this.
struct Caller {
    std::string window_label;
    std::string webview_label;
    acl::Origin origin;
    FrameRef frame;
};

using RawBytes = std::vector<std::uint8_t>;
using InvokePayload = std::variant<Json, RawBytes>;

// The one answer a page command gets. Copies share one channel; only the first answer counts.
class InvokeReply {
  public:
    using Sink = std::function<void(Result<Json>)>;
    explicit InvokeReply(Sink sink);

    void resolve(Json value) const;
    void reject(std::string text) const;
    bool answered() const;

  private:
    struct Channel;
    std::shared_ptr<Channel> channel_;
};

// One page command, moved into whoever handles it.
class Invocation {
  public:
    Invocation(std::string command, InvokePayload payload, Caller caller, InvokeReply reply);

    const std::string& command() const { return command_; }
    const InvokePayload& payload() const { return payload_; }
    const Caller& caller() const { return caller_; }
    const InvokeReply& reply() const { return reply_; }

    // Reads argument `key` of the command's JSON object. The error's text is the shell's argument
    // error: "invalid args `KEY` for command `COMMAND`: CAUSE".
    Result<std::string> string_arg(std::string_view key) const;
    Result<bool> bool_arg(std::string_view key) const;
    Result<double> number_arg(std::string_view key) const;
    Result<Json> json_arg(std::string_view key) const;

    void resolve(Json value) const { reply_.resolve(std::move(value)); }
    void reject(std::string text) const { reply_.reject(std::move(text)); }

  private:
    Result<const Json*> find_arg(std::string_view key) const;
    template <class T>
    Result<T> typed_arg(std::string_view key, bool (Json::*is_type)() const noexcept,
                        std::string_view expected) const;
    Error arg_error(std::string_view key, std::string_view cause) const;

    std::string command_;
    InvokePayload payload_;
    Caller caller_;
    InvokeReply reply_;
};

// "invalid args `KEY` for command `COMMAND`: CAUSE"
std::string invalid_args_text(std::string_view key, std::string_view command,
                              std::string_view cause);

} // namespace skiff
