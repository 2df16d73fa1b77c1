#pragma once

#include "skiff/json.hpp"
#include "skiff/url.hpp"

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace skiff {

enum class Theme { light, dark };
enum class TitleBarStyle { visible, transparent, overlay };

// Where a window's page comes from: a remote address, or a path the shell serves itself.
struct AppPath {
    std::string path;
};
using WindowUrl = std::variant<Url, AppPath>;

// One window record; the defaults are the shell's.
struct WindowDefinition {
    std::string label = "main";
    WindowUrl url = AppPath{"index.html"};
    std::string title = "skiff";
    double width = 800;
    double height = 600;
    std::optional<double> x, y, minWidth, minHeight, maxWidth, maxHeight;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    bool visible = true;
    bool center = false;
    bool decorations = true;
    bool focus = true;
    bool fullscreen = false;
    bool maximized = false;
    bool transparent = false;
    bool alwaysOnTop = false;
    bool alwaysOnBottom = false;
    bool visibleOnAllWorkspaces = false;
    bool contentProtected = false;
    bool skipTaskbar = false;
    bool hiddenTitle = false;
    bool acceptFirstMouse = false;
    bool shadow = true;
    bool dragDropEnabled = true;
    bool zoomHotkeysEnabled = false;
    bool incognito = false;
    std::optional<Theme> theme;
    TitleBarStyle titleBarStyle = TitleBarStyle::visible;
    std::optional<std::string> userAgent, additionalBrowserArgs, tabbingIdentifier, parent;
    std::optional<Url> proxyUrl;
};

// With no policy the shell adds no content-security header to the pages it serves.
struct SecuritySettings {
    std::optional<std::string> csp;
    std::optional<std::string> devCsp;
    bool freezePrototype = false;
};

struct AppSettings {
    std::vector<WindowDefinition> windows;
    SecuritySettings security;
    bool macOSPrivateApi = false;
    bool withGlobalApi = false;
    bool enableGtkAppId = false;
};

struct BuildSettings {
    std::optional<std::string> frontendDist;
};

struct BundleSettings {
    std::vector<std::string> icon;
    // A fixed engine folder would be joined to the resource folder at start; none means the
    // engine installed on the system serves.
    std::optional<std::string> fixedEngineFolder;
};

struct AppConfiguration {
    std::string identifier;
    std::optional<std::string> productName;
    std::optional<std::string> version;
    AppSettings app;
    BuildSettings build;
    BundleSettings bundle;
    std::map<std::string, Json, std::less<>> plugins;
};

} // namespace skiff
