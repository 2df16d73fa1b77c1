# The compiled-in front end (src/) and default window icon (native/icons/32x32.png): two host
# tools generate C++ sources at build time, compiled into the static library vantorra_assets.
# Needs: libbrotli-dev, libpng-dev, libglib2.0-dev; the tests also libgdk-pixbuf-2.0-dev, GTest.

get_filename_component(_vantorra_repo "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
find_package(PkgConfig REQUIRED)
pkg_check_modules(VANTORRA_BROTLIENC REQUIRED IMPORTED_TARGET libbrotlienc)
pkg_check_modules(VANTORRA_BROTLIDEC REQUIRED IMPORTED_TARGET libbrotlidec)
pkg_check_modules(VANTORRA_LIBPNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(VANTORRA_GLIB REQUIRED IMPORTED_TARGET glib-2.0)

add_executable(asset_table_gen "${_vantorra_repo}/tools/asset_table_gen.cpp")
target_include_directories(asset_table_gen PRIVATE
    "${_vantorra_repo}/native/src" "${_vantorra_repo}/skiff/include")
target_link_libraries(asset_table_gen PRIVATE
    PkgConfig::VANTORRA_BROTLIENC PkgConfig::VANTORRA_GLIB)

add_executable(icon_rgba_gen "${_vantorra_repo}/tools/icon_rgba_gen.cpp")
target_include_directories(icon_rgba_gen PRIVATE "${_vantorra_repo}/skiff/include")
target_link_libraries(icon_rgba_gen PRIVATE PkgConfig::VANTORRA_LIBPNG)

# Each table path is the file's path under src/; table order is the order of this list.
set(_vantorra_front_end_args)
set(_vantorra_front_end_files)
foreach(_path IN ITEMS /assets/skiff.svg /assets/javascript.svg /index.html /styles.css /main.js)
    list(APPEND _vantorra_front_end_args "${_path}" "${_vantorra_repo}/src${_path}")
    list(APPEND _vantorra_front_end_files "${_vantorra_repo}/src${_path}")
endforeach()

set(_vantorra_generated "${CMAKE_CURRENT_BINARY_DIR}/vantorra_generated")
add_custom_command(
    OUTPUT "${_vantorra_generated}/embedded_front_end.cpp"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${_vantorra_generated}"
    COMMAND asset_table_gen "${_vantorra_generated}/embedded_front_end.cpp"
            --script-hash /main.js ${_vantorra_front_end_args}
    DEPENDS asset_table_gen ${_vantorra_front_end_files}
    COMMENT "Compressing the front end into a perfect-hash table"
    VERBATIM)
add_custom_command(
    OUTPUT "${_vantorra_generated}/default_icon_pixels.cpp"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${_vantorra_generated}"
    COMMAND icon_rgba_gen "${_vantorra_repo}/native/icons/32x32.png"
            "${_vantorra_generated}/default_icon_pixels.cpp"
    DEPENDS icon_rgba_gen "${_vantorra_repo}/native/icons/32x32.png"
    COMMENT "Decoding the default window icon"
    VERBATIM)

add_library(vantorra_assets STATIC
    "${_vantorra_repo}/native/src/asset_table.cpp"
    "${_vantorra_repo}/native/src/brotli_decode.cpp"
    "${_vantorra_generated}/embedded_front_end.cpp"
    "${_vantorra_generated}/default_icon_pixels.cpp")
target_include_directories(vantorra_assets PUBLIC
    "${_vantorra_repo}/native/src" "${_vantorra_repo}/skiff/include")
target_link_libraries(vantorra_assets PUBLIC PkgConfig::VANTORRA_BROTLIDEC)

if(NOT DEFINED BUILD_TESTING OR BUILD_TESTING)
    find_package(GTest REQUIRED)
    pkg_check_modules(VANTORRA_GDK_PIXBUF REQUIRED IMPORTED_TARGET gdk-pixbuf-2.0)
    add_executable(vantorra_assets_tests
        "${_vantorra_repo}/tests/unit/native/asset_table_test.cpp"
        "${_vantorra_repo}/tests/unit/native/default_icon_test.cpp")
    target_compile_definitions(vantorra_assets_tests PRIVATE
        VANTORRA_REPO_DIR="${_vantorra_repo}")
    target_link_libraries(vantorra_assets_tests PRIVATE
        vantorra_assets PkgConfig::VANTORRA_GLIB PkgConfig::VANTORRA_GDK_PIXBUF
        GTest::gtest_main)
    add_test(NAME vantorra_assets_tests COMMAND vantorra_assets_tests)
endif()
