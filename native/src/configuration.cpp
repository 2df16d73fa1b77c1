/*
 * Builds the compiled-in application configuration around its one window, "main", and turns bad
 * compiled-in data or a missing window into panics. Each panic is reported at the caller's source
 * location, because `where` defaults to the call site. main_window_definition feeds
 * app_configuration, and require_main_window is how the page, shortcut and tray handlers reach the
 * window.
 */
#include "configuration.hpp"

#include "build_settings.hpp"

namespace vantorra {

std::string start_page_address() {
    return "https://" + std::string(settings::site_host) + "/vtra/client/login.php";
}

skiff::Url parse_compiled_in_url(std::string_view text, std::source_location where) {
    auto url = skiff::Url::parse(text);
    // The message carries both the offending text and the parser's own error text.
    if (!url)
        skiff::panic("compiled-in URL \"" + std::string(text) +
                         "\" does not parse: " + url.error().text(),
                     where);
    return std::move(*url);
}

skiff::WebviewWindow require_main_window(const skiff::AppHandle& app, std::source_location where) {
    auto window = app.find_webview_window(main_window_label);
    if (!window)
        skiff::panic("window \"main\" not found", where);
    return std::move(*window);
}

namespace {

// Only what differs from the shell's defaults is set here.
skiff::WindowDefinition main_window_definition() {
    skiff::WindowDefinition window;
    window.label = std::string(main_window_label);
    window.url = parse_compiled_in_url(start_page_address());
    window.title = std::string(product_name);
    window.width = 600;
    window.height = 430;
    window.resizable = false;
    window.maximizable = false;
    // Created hidden, because setup_app shows the window only after centring it.
    window.visible = false;
    window.theme = skiff::Theme::dark;
    return window;
}

} // namespace

// The configuration holds exactly one window, so every lookup by main_window_label refers to the
// window defined here.
skiff::AppConfiguration app_configuration() {
    skiff::AppConfiguration configuration;
    configuration.productName = std::string(product_name);
    configuration.version = std::string(version_text);
    // The identifier is the short name, a dot, then the maker domain from build settings, for
    // example "vtra." followed by that domain.
    configuration.identifier = std::string(short_name) + "." + std::string(settings::maker_domain);
    configuration.app.windows.reserve(1);
    configuration.app.windows.push_back(main_window_definition());
    configuration.app.macOSPrivateApi = false;
    configuration.app.withGlobalApi = true;
    configuration.app.enableGtkAppId = false;
    configuration.build.frontendDist = "../src";
    configuration.bundle.icon = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                 "icons/icon.icns", "icons/icon.ico"};
    return configuration;
}

} // namespace vantorra
