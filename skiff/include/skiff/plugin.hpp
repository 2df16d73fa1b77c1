#pragma once

#include "skiff/acl.hpp"
#include "skiff/error.hpp"
#include "skiff/window.hpp"

#include <span>
#include <string_view>

namespace skiff {

class AppHandle;
class Invocation;

// A plug-in adds commands ("plugin:NAME|command") and services to an application.
class Plugin {
  public:
    virtual ~Plugin() = default;

    virtual std::string_view name() const = 0;

    // Runs once when the plug-in joins the application, on the thread that adds it.
    virtual Result<void> setup(const AppHandle& app);

    // Serves one of the plug-in's commands that passed the access check, with the grants that
    // matched. False means the plug-in has no such command.
    virtual bool handle_command(const AppHandle& app, std::string_view command,
                                Invocation& invocation, std::span<const acl::CommandGrant> grants);

    virtual void on_page_load(const WebviewWindow& window, const PageLoadInfo& info);

    // Called on the event-loop thread when the application exits.
    virtual void on_exit(const AppHandle& app);
};

} // namespace skiff
