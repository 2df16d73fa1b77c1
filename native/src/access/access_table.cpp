#include "access_table.hpp"

#include "grants.hpp"
#include "manifests.hpp"

namespace vantorra {

skiff::acl::AccessTable build_access_table(std::string_view site_host, std::source_location where) {
    skiff::acl::AccessTable table;
    // In ascending identifier order: core:app .. core:resources, core:tray, core:webview,
    // core:window, then the plug-ins.
    access::add_core_manifests(table.manifests);
    access::add_tray_webview_manifests(table.manifests);
    access::add_window_manifest(table.manifests);
    access::add_plugin_manifests(table.manifests);
    access::add_grants(table.resolved.allowed_commands, site_host, where);
    return table;
}

} // namespace vantorra
