#pragma once

// How the web view draws, chosen by what the machine offers.

#include <filesystem>
#include <string_view>
#include <vector>
#include <webkit2/webkit2.h>

namespace skiff::gtk {

// Whether GL is drawn by a GPU: a DRM render node exists and software rendering is not forced.
// Without one, Mesa draws GL on the CPU (llvmpipe), where the engine's GPU paths cost more than
// they save.
bool gpu_renders_gl(const std::filesystem::path& dri_directory = "/dev/dri");

struct EngineFeature {
    std::string_view identifier; // as the engine's feature list names it
    bool enabled;
};

// On software GL, 2D canvases are drawn on the CPU while compositing stays on, so WebGL keeps
// its accelerated path. With a GPU the engine's defaults stand.
std::vector<EngineFeature> render_features(bool gpu);

// Applies render_features(gpu) to a web view's settings.
void choose_render_path(WebKitSettings* settings, bool gpu);

// Sets the engine's feature of that identifier; false when this engine version has no such
// feature.
bool set_engine_feature(WebKitSettings* settings, std::string_view identifier, bool enabled);

} // namespace skiff::gtk
