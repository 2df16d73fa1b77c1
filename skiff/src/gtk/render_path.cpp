/*
 * Chooses web-view drawing features by whether a GPU draws GL, and sets engine features by their
 * identifier.
 */
#include "gtk/render_path.hpp"

#include <glib.h>
#include <string_view>
#include <system_error>

namespace skiff::gtk {

bool gpu_renders_gl(const std::filesystem::path& dri_directory) {
    // Mesa's own switch for software rendering.
    if (const char* forced = g_getenv("LIBGL_ALWAYS_SOFTWARE");
        forced != nullptr && *forced != '\0' && std::string_view(forced) != "0")
        return false;
    std::error_code error;
    // A missing or unreadable directory sets error, which ends the loop and answers false, as does
    // a directory with no renderD entry.
    for (std::filesystem::directory_iterator entry(dri_directory, error), end;
         !error && entry != end; entry.increment(error))
        if (entry->path().filename().string().starts_with("renderD"))
            return true;
    return false;
}

bool set_engine_feature(WebKitSettings* settings, std::string_view identifier, bool enabled) {
    WebKitFeatureList* features = webkit_settings_get_all_features();
    bool found = false;
    // The search stops at the first matching identifier, and the feature list is unreffed whether
    // or not one matched.
    for (gsize i = 0; i < webkit_feature_list_get_length(features) && !found; ++i) {
        WebKitFeature* feature = webkit_feature_list_get(features, i);
        if (identifier == webkit_feature_get_identifier(feature)) {
            webkit_settings_set_feature_enabled(settings, feature, enabled);
            found = true;
        }
    }
    webkit_feature_list_unref(features);
    return found;
}

// Example: render_features(false) gives one entry that turns CanvasUsesAcceleratedDrawing off;
// render_features(true) gives none, so choose_render_path changes nothing.
std::vector<EngineFeature> render_features(bool gpu) {
    if (gpu)
        return {};
    // Each canvas call drawn through GL on the CPU costs far more than drawing it directly.
    return {{"CanvasUsesAcceleratedDrawing", false}};
}

void choose_render_path(WebKitSettings* settings, bool gpu) {
    for (const EngineFeature& feature : render_features(gpu))
        set_engine_feature(settings, feature.identifier, feature.enabled);
}

} // namespace skiff::gtk
