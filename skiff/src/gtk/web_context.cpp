#include "gtk/web_context.hpp"

#include "gtk/command_bridge.hpp"
#include "gtk/local_pages.hpp"
#include "gtk/trusted_certificate.hpp"

#include <string>

namespace skiff::gtk {
namespace {

Result<void> check_identifier(const std::string& identifier) {
    // It names folders under the user's data and cache folders, so it must stay inside them.
    if (identifier.empty() || identifier == "." || identifier == ".." ||
        identifier.find('/') != std::string::npos)
        return fail("the application identifier `" + identifier + "` cannot name a data folder");
    return {};
}

} // namespace

Result<std::unique_ptr<WebContext>>
WebContext::create(const detail::WebviewSetup& setup,
                   const std::filesystem::path& extension_directory) {
    if (auto checked = check_identifier(setup.identifier); !checked)
        return std::unexpected(checked.error());
    Result<TrustedCertificate> trusted;
    if (!setup.trusted_certificate_pem.empty()) {
        trusted = parse_trusted_certificate(setup.trusted_certificate_pem);
        if (!trusted)
            return std::unexpected(trusted.error());
    }

    const auto data = std::filesystem::path(g_get_user_data_dir()) / setup.identifier;
    const auto cache = std::filesystem::path(g_get_user_cache_dir()) / setup.identifier;
    auto manager = GObjectRef<WebKitWebsiteDataManager>::adopt(WEBKIT_WEBSITE_DATA_MANAGER(
        g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", data.c_str(),
                     "base-cache-directory", cache.c_str(), nullptr)));
    auto context = GObjectRef<WebKitWebContext>::adopt(
        webkit_web_context_new_with_website_data_manager(manager.get()));

    // Before anything can start a web process: a process started earlier (or inside a sandbox
    // set up earlier) would come up without the bridge.
    webkit_web_context_set_web_extensions_directory(context.get(), extension_directory.c_str());
    webkit_web_context_set_web_extensions_initialization_user_data(context.get(),
                                                                   bridge_initialization_data());

    register_local_pages(context.get());
    if (trusted && trusted->certificate) {
        for (const std::string& host : trusted->hosts)
            webkit_web_context_allow_tls_certificate_for_host(
                context.get(), trusted->certificate.get(), host.c_str());
    }
    return std::make_unique<WebContext>(std::move(context));
}

} // namespace skiff::gtk
