/*
 * Checks where the bridge's web extension module is looked for relative to the binary directory,
 * using a scratch tree with a bin directory. Each test writes the module into the build-tree
 * layout, the installed layout or both, whose relative paths come from compile-time macros, and
 * then asks which directory is found.
 */
#include "gtk/bridge_protocol.hpp"
#include "gtk/extension_location.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace skiff::gtk {
namespace {

namespace fs = std::filesystem;

class ExtensionLocation : public testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps parallel test processes from sharing one tree.
        root_ = fs::temp_directory_path() / ("extension-location-" + std::to_string(getpid()));
        // Clears leftovers from an earlier run with the same process id.
        fs::remove_all(root_);
        fs::create_directories(root_ / "bin");
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path put_extension(const fs::path& directory) {
        fs::create_directories(directory);
        std::ofstream(directory / bridge::extension_file) << "module";
        // Normalised, so it compares equal to the directory the lookup returns.
        return directory.lexically_normal();
    }

    fs::path bin() const { return root_ / "bin"; }
    fs::path build_layout() const { return bin() / SKIFF_BRIDGE_EXTENSION_BUILD_SUBDIR; }
    fs::path installed_layout() const {
        return (bin() / SKIFF_BRIDGE_EXTENSION_INSTALL_RELATIVE_DIR).lexically_normal();
    }

    fs::path root_;
};

TEST_F(ExtensionLocation, InstalledLayoutIsFoundBesideTheBinaryDirectoryUnderAnyPrefix) {
    // The installed directory lies outside the binary directory, under the same prefix.
    const auto expected = put_extension(installed_layout());
    // rfind from position 0 succeeds only at the start, so this is a prefix test: the installed
    // directory is under root_.
    ASSERT_EQ(expected.string().rfind(root_.string(), 0), 0u) << expected;
    ASSERT_FALSE(expected.string().starts_with(bin().string())) << expected;

    const auto found = find_bridge_extension_directory(bin());
    ASSERT_TRUE(found) << found.error().text();
    EXPECT_EQ(*found, expected);
}

// With the module in both places, the build tree wins.
TEST_F(ExtensionLocation, BuildTreeLayoutComesFirst) {
    put_extension(installed_layout());
    const auto expected = put_extension(build_layout());
    const auto found = find_bridge_extension_directory(bin());
    ASSERT_TRUE(found) << found.error().text();
    EXPECT_EQ(*found, expected);
}

// The error must name the module file and both searched directories, so a user can see where it
// was expected.
TEST_F(ExtensionLocation, MissingOrNotAFileIsAnErrorNamingBothPlaces) {
    // A directory by the module's name is not the module.
    fs::create_directories(installed_layout() / bridge::extension_file);
    const auto found = find_bridge_extension_directory(bin());
    ASSERT_FALSE(found);
    EXPECT_NE(found.error().text().find(bridge::extension_file), std::string::npos);
    EXPECT_NE(found.error().text().find(build_layout().string()), std::string::npos);
    EXPECT_NE(found.error().text().find(installed_layout().string()), std::string::npos);
}

} // namespace
} // namespace skiff::gtk
