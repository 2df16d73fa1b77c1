# skiff_gtk_services: the gtk backend's desktop services (tray icons and menus, message dialogs,
# global shortcuts, notifications), linked into skiff_gtk.

get_filename_component(_skiff_gtk_services_repo "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

find_package(PkgConfig REQUIRED)
pkg_check_modules(SKIFF_GTK_SERVICES_DEPS REQUIRED IMPORTED_TARGET gtk+-3.0 x11 libnotify)

add_library(skiff_gtk_services STATIC
    "${_skiff_gtk_services_repo}/skiff/src/gtk/dialog.cpp"
    "${_skiff_gtk_services_repo}/skiff/src/gtk/keysyms.cpp"
    "${_skiff_gtk_services_repo}/skiff/src/gtk/notify.cpp"
    "${_skiff_gtk_services_repo}/skiff/src/gtk/shortcuts.cpp"
    "${_skiff_gtk_services_repo}/skiff/src/gtk/tray.cpp"
)
target_include_directories(skiff_gtk_services PUBLIC
    "${_skiff_gtk_services_repo}/skiff/include"
    "${_skiff_gtk_services_repo}/skiff/src"
)
target_compile_features(skiff_gtk_services PUBLIC cxx_std_23)
target_link_libraries(skiff_gtk_services PUBLIC PkgConfig::SKIFF_GTK_SERVICES_DEPS)

if(NOT DEFINED BUILD_TESTING OR BUILD_TESTING)
    find_package(GTest REQUIRED)
    add_executable(skiff_gtk_services_tests
        "${_skiff_gtk_services_repo}/tests/unit/gtk/grabbed_keys_test.cpp"
        "${_skiff_gtk_services_repo}/tests/unit/gtk/keysyms_test.cpp"
    )
    target_link_libraries(skiff_gtk_services_tests PRIVATE skiff_gtk_services GTest::gtest_main)
    add_test(NAME skiff_gtk_services_tests COMMAND skiff_gtk_services_tests)
endif()
