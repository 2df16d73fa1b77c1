#pragma once

// The one WebKitWebContext of the application: persistent website data and cache named by the
// identifier, the command bridge's extension, the local pages and the trusted certificate.

#include "core/platform.hpp"
#include "gtk/glib_ptr.hpp"

#include <filesystem>
#include <memory>
#include <webkit2/webkit2.h>

namespace skiff::gtk {

class WebContext {
  public:
    static Result<std::unique_ptr<WebContext>>
    create(const detail::WebviewSetup& setup, const std::filesystem::path& extension_directory);

    explicit WebContext(GObjectRef<WebKitWebContext> context) : context_(std::move(context)) {}

    WebKitWebContext* get() const noexcept { return context_.get(); }

  private:
    GObjectRef<WebKitWebContext> context_;
};

} // namespace skiff::gtk
