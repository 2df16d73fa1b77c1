#pragma once

#include "skiff/acl.hpp"
#include "skiff/json.hpp"

namespace vantorra::access {

// Each inserts its manifests in ascending identifier order.
void add_core_manifests(
    skiff::acl::Manifests& manifests); // app, event, image, menu, path, resources
void add_tray_webview_manifests(skiff::acl::Manifests& manifests);
void add_window_manifest(skiff::acl::Manifests& manifests);
void add_plugin_manifests(skiff::acl::Manifests& manifests);

// The JSON Schema of one scope entry of the shell plug-in: one command a page may run.
skiff::Json shell_scope_schema();

} // namespace vantorra::access
