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

// A web process of a runaway page is ended past this footprint, and its window loads the page
// again, rather than it eating the machine.
constexpr guint web_process_memory_limit_mib = 2048;

// Before any web process starts: the settings apply to processes started afterwards.
void limit_web_process_memory() {
    WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(settings, web_process_memory_limit_mib);
    // At the limit the process ends; caches are shed harder from three quarters of it, and from
    // half of it on. Set in that order: each threshold must stay below the one set before.
    webkit_memory_pressure_settings_set_kill_threshold(settings, 1.0);
    webkit_memory_pressure_settings_set_strict_threshold(settings, 0.75);
    webkit_memory_pressure_settings_set_conservative_threshold(settings, 0.5);
    webkit_website_data_manager_set_memory_pressure_settings(settings);
    webkit_memory_pressure_settings_free(settings);
}

// A download no window takes over (none of their pages started it) is not written anywhere.
void cancel_unowned_download(WebKitWebContext*, WebKitDownload* download, gpointer) {
    if (webkit_download_get_web_view(download) == nullptr)
        webkit_download_cancel(download);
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

    limit_web_process_memory();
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
    g_signal_connect(context.get(), "download-started", G_CALLBACK(cancel_unowned_download),
                     nullptr);
    if (trusted && trusted->certificate) {
        for (const std::string& host : trusted->hosts)
            webkit_web_context_allow_tls_certificate_for_host(
                context.get(), trusted->certificate.get(), host.c_str());
    }
    return std::make_unique<WebContext>(std::move(context));
}

} // namespace skiff::gtk
