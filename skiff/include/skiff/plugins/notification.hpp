/*
 * Declares the plug-in named "notification", whose page commands come through handle_command.
 */
#pragma once

#include <memory>

#include "skiff/plugin.hpp"

namespace skiff::notification {

class NotificationPlugin final : public Plugin {
  public:
    std::string_view name() const override { return "notification"; }
    // False tells the caller the plug-in has no such command; only commands that passed the access
    // check arrive here.
    bool handle_command(const AppHandle& app, std::string_view command, Invocation& invocation,
                        std::span<const acl::CommandGrant> grants) override;
};

std::unique_ptr<Plugin> init();

} // namespace skiff::notification
