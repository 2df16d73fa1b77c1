# The program's own code: the static library vantorra_native (all but main), the client
# executable vantorra (gtk builds only: it never ships on the test backend), and its unit tests
# on the headless backend.

get_filename_component(_vantorra_native_repo "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(_vantorra_native_src "${_vantorra_native_repo}/native/src")
set(_vantorra_native_generated "${CMAKE_CURRENT_BINARY_DIR}/vantorra_native_generated")

configure_file("${_vantorra_native_src}/build_settings.hpp.in"
               "${_vantorra_native_generated}/build_settings.hpp" @ONLY)

add_library(vantorra_native STATIC
    "${_vantorra_native_src}/configuration.cpp"
    "${_vantorra_native_src}/invoke.cpp"
    "${_vantorra_native_src}/lib.cpp"
    "${_vantorra_native_src}/package_metadata.cpp"
    "${_vantorra_native_src}/page_load.cpp"
    "${_vantorra_native_src}/setup.cpp"
    "${_vantorra_native_src}/tray.cpp"
    "${_vantorra_native_src}/window_event.cpp")
target_include_directories(vantorra_native PUBLIC
    "${_vantorra_native_src}" "${_vantorra_native_generated}")
target_compile_features(vantorra_native PUBLIC cxx_std_23)
target_link_libraries(vantorra_native PUBLIC
    skiff_core skiff_scripts vantorra_assets vantorra_access)

if(SKIFF_BACKEND_TARGET STREQUAL "skiff_gtk")
    add_executable(vantorra "${_vantorra_native_src}/main.cpp")
    target_link_libraries(vantorra PRIVATE vantorra_native ${SKIFF_BACKEND_TARGET})
endif()

if(NOT DEFINED BUILD_TESTING OR BUILD_TESTING)
    find_package(GTest REQUIRED)
    set(_vantorra_native_tests "${_vantorra_native_repo}/tests/unit/native")
    add_executable(vantorra_native_tests
        "${_vantorra_native_tests}/test_main.cpp"
        "${_vantorra_native_tests}/startup_test.cpp"
        "${_vantorra_native_tests}/setup_tray_test.cpp"
        "${_vantorra_native_tests}/tray_actions_test.cpp"
        "${_vantorra_native_tests}/page_load_test.cpp"
        "${_vantorra_native_tests}/global_shortcut_test.cpp"
        "${_vantorra_native_tests}/window_event_test.cpp"
        "${_vantorra_native_tests}/invoke_test.cpp")
    target_link_libraries(vantorra_native_tests PRIVATE
        vantorra_native skiff_headless GTest::gtest)
    add_test(NAME vantorra_native_tests COMMAND vantorra_native_tests)
endif()
