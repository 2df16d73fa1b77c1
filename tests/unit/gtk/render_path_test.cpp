/*
 * Checks the choice between GPU and software rendering: a GPU counts only through a render node in
 * a device directory, unless the environment forces software GL. It also checks the engine
 * features set for software rendering and that this WebKit build knows every one of them. The
 * fixture gives each test a fresh temporary device directory and restores the software-rendering
 * variable afterwards.
 */
#include "gtk/glib_ptr.hpp"
#include "gtk/render_path.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace skiff::gtk {
namespace {

namespace fs = std::filesystem;

class RenderPath : public ::testing::Test {
  protected:
    void SetUp() override {
        // g_dir_make_tmp fills the XXXXXX part to make a unique directory; GCharPtr frees the
        // returned name.
        const GCharPtr made(g_dir_make_tmp("render-path-XXXXXX", nullptr));
        ASSERT_NE(made, nullptr);
        dri_ = made.get();
        // The variable is saved and unset so the caller's environment cannot decide the outcome;
        // TearDown restores it.
        if (const char* value = g_getenv("LIBGL_ALWAYS_SOFTWARE"))
            saved_software_ = value;
        g_unsetenv("LIBGL_ALWAYS_SOFTWARE");
    }
    void TearDown() override {
        fs::remove_all(dri_);
        if (saved_software_)
            g_setenv("LIBGL_ALWAYS_SOFTWARE", saved_software_->c_str(), TRUE);
        else
            g_unsetenv("LIBGL_ALWAYS_SOFTWARE");
    }
    // A plain one-byte file under the given name is enough for these checks.
    void add_node(const char* name) { std::ofstream(dri_ / name).put('\0'); }

    fs::path dri_;
    std::optional<std::string> saved_software_;
};

// A missing directory, an empty one or a card node alone give false; a renderD node gives true. A
// value of "1" forces software, while "0" does not.
TEST_F(RenderPath, AGpuIsARenderNodeUnlessSoftwareRenderingIsForced) {
    EXPECT_FALSE(gpu_renders_gl(dri_ / "missing"));
    EXPECT_FALSE(gpu_renders_gl(dri_)); // no node at all
    add_node("card0");                  // a display controller alone draws no GL
    EXPECT_FALSE(gpu_renders_gl(dri_));
    add_node("renderD128");
    EXPECT_TRUE(gpu_renders_gl(dri_));

    g_setenv("LIBGL_ALWAYS_SOFTWARE", "1", TRUE);
    EXPECT_FALSE(gpu_renders_gl(dri_));
    g_setenv("LIBGL_ALWAYS_SOFTWARE", "0", TRUE);
    EXPECT_TRUE(gpu_renders_gl(dri_));
}

TEST(RenderFeatures, SoftwareGlDrawsCanvasesOnTheCpuAndKeepsCompositingForWebGl) {
    // Software GL turns off only accelerated canvas drawing.
    const auto software = render_features(false);
    ASSERT_EQ(software.size(), 1u);
    EXPECT_EQ(software[0].identifier, "CanvasUsesAcceleratedDrawing");
    EXPECT_FALSE(software[0].enabled);
    EXPECT_TRUE(render_features(true).empty()); // a GPU keeps the engine's defaults
}

TEST(RenderFeatures, ThisEngineHasEveryFeatureTheChoiceSets) {
    // A feature renamed or dropped by an engine update would silently leave the GPU path on.
    WebKitFeatureList* features = webkit_settings_get_all_features();
    for (const EngineFeature& wanted : render_features(false)) {
        bool found = false;
        // Linear search of WebKit's feature list; found stays true once any identifier matches.
        for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i)
            found |= wanted.identifier ==
                     webkit_feature_get_identifier(webkit_feature_list_get(features, i));
        EXPECT_TRUE(found) << wanted.identifier;
    }
    // The list from webkit_settings_get_all_features is released here.
    webkit_feature_list_unref(features);
}

} // namespace
} // namespace skiff::gtk
