# The program's compiled-in access table: the permission manifests and the command grants.

include_guard(GLOBAL)

get_filename_component(_vantorra_access_repo "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

set(_vantorra_access_src "${_vantorra_access_repo}/native/src/access")
add_library(vantorra_access STATIC
    "${_vantorra_access_src}/access_table.cpp"
    "${_vantorra_access_src}/grants.cpp"
    "${_vantorra_access_src}/manifest_builder.cpp"
    "${_vantorra_access_src}/manifest_window.cpp"
    "${_vantorra_access_src}/manifests_core.cpp"
    "${_vantorra_access_src}/manifests_plugins.cpp"
    "${_vantorra_access_src}/manifests_tray_webview.cpp"
    "${_vantorra_access_src}/shell_scope_schema.cpp"
)
target_include_directories(vantorra_access PUBLIC "${_vantorra_access_repo}/native/src")
target_link_libraries(vantorra_access PUBLIC skiff_acl)

if(NOT DEFINED BUILD_TESTING OR BUILD_TESTING)
    find_package(GTest REQUIRED)
    add_executable(vantorra_access_tests
        "${_vantorra_access_repo}/tests/unit/native/access_table_test.cpp")
    target_link_libraries(vantorra_access_tests PRIVATE vantorra_access GTest::gtest_main)
    add_test(NAME vantorra_access_tests COMMAND vantorra_access_tests)
endif()
