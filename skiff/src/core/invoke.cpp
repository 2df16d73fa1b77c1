/*
 * Implements the one-shot reply channel for page commands and argument lookup on an Invocation.
 * Copies of an InvokeReply share one Channel, so whichever copy answers first reaches the sink,
 * and later resolve or reject calls are dropped. Invocation reads named keys from a JSON payload;
 * its typed getters check the JSON type before converting, and each failure becomes an "invalid
 * args" error naming the key and the command.
 */
#include "skiff/invoke.hpp"

#include <atomic>
#include <fmt/core.h>

namespace skiff {

// Held through a shared_ptr so every copy of an InvokeReply sees the same answered flag.
struct InvokeReply::Channel {
    Sink sink;
    std::atomic<bool> answered = false;
};

InvokeReply::InvokeReply(Sink sink) : channel_(std::make_shared<Channel>()) {
    channel_->sink = std::move(sink);
}

void InvokeReply::resolve(Json value) const {
    // exchange sets the flag and returns its old value in one atomic step, so two threads
    // answering at once cannot both reach the sink.
    if (!channel_->answered.exchange(true))
        channel_->sink(std::move(value));
}

void InvokeReply::reject(std::string text) const {
    if (!channel_->answered.exchange(true))
        channel_->sink(std::unexpected(Error(std::move(text))));
}

bool InvokeReply::answered() const {
    return channel_->answered;
}

// Key "title", command "set_title" and cause C give "invalid args `title` for command `set_title`:
// C".
std::string invalid_args_text(std::string_view key, std::string_view command,
                              std::string_view cause) {
    return fmt::format("invalid args `{}` for command `{}`: {}", key, command, cause);
}

Invocation::Invocation(std::string command, InvokePayload payload, Caller caller, InvokeReply reply)
    : command_(std::move(command)), payload_(std::move(payload)), caller_(std::move(caller)),
      reply_(std::move(reply)) {}

Error Invocation::arg_error(std::string_view key, std::string_view cause) const {
    return Error(invalid_args_text(key, command_, cause));
}

// The pointer points into the payload; a raw-byte payload or an absent key is an error instead.
Result<const Json*> Invocation::find_arg(std::string_view key) const {
    const auto* args = std::get_if<Json>(&payload_);
    if (!args)
        return std::unexpected(arg_error(
            key, fmt::format("command {} expected JSON arguments, got raw bytes", command_)));
    auto found = args->find(key);
    if (found == args->end())
        return std::unexpected(
            arg_error(key, fmt::format("command {} missing required key {}", command_, key)));
    return &*found;
}

namespace {

// Describes the JSON value actually found. A number 3 where a string was wanted gives "invalid
// type: integer `3`, expected a string".
std::string unexpected_type(const Json& value, std::string_view expected) {
    std::string found;
    switch (value.type()) {
    case Json::value_t::null:
        found = "null";
        break;
    case Json::value_t::boolean:
        found = fmt::format("boolean `{}`", value.dump());
        break;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        found = fmt::format("integer `{}`", value.dump());
        break;
    case Json::value_t::number_float:
        found = fmt::format("floating point `{}`", value.dump());
        break;
    case Json::value_t::string:
        // dump keeps the quotes, so a string shows as "abc" inside the message.
        found = fmt::format("string {}", value.dump());
        break;
    case Json::value_t::array:
        found = "sequence";
        break;
    case Json::value_t::object:
        found = "map";
        break;
    default:
        found = "value";
        break;
    }
    return fmt::format("invalid type: {}, expected {}", found, expected);
}

} // namespace

// The type predicate runs before get<T>, so get only ever sees a value of the checked type.
template <class T>
Result<T> Invocation::typed_arg(std::string_view key, bool (Json::*is_type)() const noexcept,
                                std::string_view expected) const {
    auto value = find_arg(key);
    if (!value)
        return std::unexpected(value.error());
    if (!((**value).*is_type)())
        return std::unexpected(arg_error(key, unexpected_type(**value, expected)));
    return (*value)->get<T>();
}

Result<std::string> Invocation::string_arg(std::string_view key) const {
    return typed_arg<std::string>(key, &Json::is_string, "a string");
}

Result<bool> Invocation::bool_arg(std::string_view key) const {
    return typed_arg<bool>(key, &Json::is_boolean, "a boolean");
}

// is_number accepts integers and floats, so 3 and 3.5 both read as a double.
Result<double> Invocation::number_arg(std::string_view key) const {
    return typed_arg<double>(key, &Json::is_number, "a number");
}

// Accepts any JSON type; only a missing key or a raw-byte payload fails.
Result<Json> Invocation::json_arg(std::string_view key) const {
    auto value = find_arg(key);
    if (!value)
        return std::unexpected(value.error());
    return **value;
}

} // namespace skiff
