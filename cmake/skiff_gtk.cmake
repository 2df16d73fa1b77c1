# skiff_gtk: the real backend (GTK 3 + WebKitGTK 4.1 on X11) and the command bridge's
# web-process extension, which the backend finds relative to the running executable: in the
# directory beside it in the build tree, or where `cmake --install` put it under any prefix.
include_guard(GLOBAL)
get_filename_component(_skiff_gtk_repo "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
include(GNUInstallDirs)

find_package(PkgConfig REQUIRED)
pkg_check_modules(SKIFF_GTK_DEPS REQUIRED IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.1 x11)
pkg_check_modules(SKIFF_WEB_EXTENSION_DEPS REQUIRED IMPORTED_TARGET webkit2gtk-web-extension-4.1)

if(NOT TARGET skiff_gtk_services)
    include("${CMAKE_CURRENT_LIST_DIR}/skiff_gtk_services.cmake")
endif()

# The extension directory must hold nothing but the extension: WebKit loads every module in it.
# Installed, it is a directory of the program's own (two programs on skiff never share one), found
# by its path relative to the installed executable's directory, so the prefix may still change at
# install time (`cmake --install --prefix`, cpack).
set(SKIFF_WEB_EXTENSION_BUILD_SUBDIR "skiff-web-extensions")
set(SKIFF_WEB_EXTENSION_BUILD_DIR "${CMAKE_BINARY_DIR}/${SKIFF_WEB_EXTENSION_BUILD_SUBDIR}")
set(SKIFF_WEB_EXTENSION_INSTALL_DIR "${CMAKE_INSTALL_LIBDIR}/${PROJECT_NAME}/web-extensions")
file(RELATIVE_PATH SKIFF_WEB_EXTENSION_INSTALL_RELATIVE_DIR "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_FULL_LIBDIR}/${PROJECT_NAME}/web-extensions")
set(_skiff_web_extension_dirs
    SKIFF_BRIDGE_EXTENSION_BUILD_SUBDIR="${SKIFF_WEB_EXTENSION_BUILD_SUBDIR}"
    SKIFF_BRIDGE_EXTENSION_INSTALL_RELATIVE_DIR="${SKIFF_WEB_EXTENSION_INSTALL_RELATIVE_DIR}")

add_library(skiff_bridge_extension MODULE
    "${_skiff_gtk_repo}/skiff/src/gtk/extension/bridge_extension.cpp")
set_target_properties(skiff_bridge_extension PROPERTIES
    OUTPUT_NAME skiff-bridge
    PREFIX lib
    LIBRARY_OUTPUT_DIRECTORY "${SKIFF_WEB_EXTENSION_BUILD_DIR}"
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
target_include_directories(skiff_bridge_extension PRIVATE "${_skiff_gtk_repo}/skiff/src")
target_compile_features(skiff_bridge_extension PRIVATE cxx_std_23)
target_link_libraries(skiff_bridge_extension PRIVATE PkgConfig::SKIFF_WEB_EXTENSION_DEPS)
install(TARGETS skiff_bridge_extension LIBRARY DESTINATION "${SKIFF_WEB_EXTENSION_INSTALL_DIR}")

add_library(skiff_gtk STATIC
    "${_skiff_gtk_repo}/skiff/src/gtk/command_bridge.cpp"
    "${_skiff_gtk_repo}/skiff/src/gtk/content_type.cpp"
    "${_skiff_gtk_repo}/skiff/src/gtk/desktop_theme.cpp"
    "${_skiff_gtk_repo}/skiff/src/gtk/downloads.cpp"
    "${_skiff_gtk_repo}/skiff/src/gtk/extension_location.cpp"
    "${_skiff_gtk_repo}/skiff/src/gtk/file_chooser_options.cpp"
    "${_skiff_gtk_repo}/skiff/src/gtk/file_dialog.cpp"
    "${_skiff_gtk_repo}/skiff/src/gtk/frame_extents.cpp"
    "${_skiff_gtk_repo}/skiff/src/gtk/gtk_platform.cpp"
    "${_skiff_gtk_repo}/skiff/src/gtk/local_pages.cpp"
    "${_skiff_gtk_repo}/skiff/src/gtk/loop_tasks.cpp"
    "${_skiff_gtk_repo}/skiff/src/gtk/native_webview.cpp"
    "${_skiff_gtk_repo}/skiff/src/gtk/process_recovery.cpp"
    "${_skiff_gtk_repo}/skiff/src/gtk/prompt_dialog.cpp"
    "${_skiff_gtk_repo}/skiff/src/gtk/render_path.cpp"
    "${_skiff_gtk_repo}/skiff/src/gtk/script_dialogs.cpp"
    "${_skiff_gtk_repo}/skiff/src/gtk/trusted_certificate.cpp"
    "${_skiff_gtk_repo}/skiff/src/gtk/view_holder.cpp"
    "${_skiff_gtk_repo}/skiff/src/gtk/web_context.cpp"
    "${_skiff_gtk_repo}/skiff/src/gtk/window_backend.cpp"
    "${_skiff_gtk_repo}/skiff/src/gtk/window_geometry.cpp"
    "${_skiff_gtk_repo}/skiff/src/gtk/wm_functions.cpp")
target_include_directories(skiff_gtk PUBLIC
    "${_skiff_gtk_repo}/skiff/include" "${_skiff_gtk_repo}/skiff/src")
target_compile_features(skiff_gtk PUBLIC cxx_std_23)
target_compile_definitions(skiff_gtk PRIVATE ${_skiff_web_extension_dirs})
target_link_libraries(skiff_gtk PUBLIC skiff_core skiff_gtk_services PkgConfig::SKIFF_GTK_DEPS)
# A program linked with the backend gets the extension built with it.
add_dependencies(skiff_gtk skiff_bridge_extension)

if(BUILD_TESTING)
    add_executable(skiff_gtk_tests
        "${_skiff_gtk_repo}/tests/unit/gtk/content_type_test.cpp"
        "${_skiff_gtk_repo}/tests/unit/gtk/desktop_theme_test.cpp"
        "${_skiff_gtk_repo}/tests/unit/gtk/extension_location_test.cpp"
        "${_skiff_gtk_repo}/tests/unit/gtk/file_chooser_options_test.cpp"
        "${_skiff_gtk_repo}/tests/unit/gtk/local_asset_path_test.cpp"
        "${_skiff_gtk_repo}/tests/unit/gtk/process_recovery_test.cpp"
        "${_skiff_gtk_repo}/tests/unit/gtk/render_path_test.cpp"
        "${_skiff_gtk_repo}/tests/unit/gtk/trusted_certificate_test.cpp"
        "${_skiff_gtk_repo}/tests/unit/gtk/waiting_budget_test.cpp")
    target_link_libraries(skiff_gtk_tests PRIVATE skiff_gtk GTest::gtest_main)
    target_compile_definitions(skiff_gtk_tests PRIVATE ${_skiff_web_extension_dirs})
    add_test(NAME skiff_gtk_tests COMMAND skiff_gtk_tests)
endif()
