# The page-side scripts of skiff (skiff/js), compiled in as text.
include_guard(GLOBAL)
get_filename_component(_skiff_scripts_repo "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

set(_skiff_js "${_skiff_scripts_repo}/skiff/js")
# The global bundle: global.js, then the API modules in name order.
file(GLOB _skiff_api_modules CONFIGURE_DEPENDS "${_skiff_js}/api/*.js")
list(SORT _skiff_api_modules)
set(_skiff_global_parts "${_skiff_js}/global.js" ${_skiff_api_modules})
list(JOIN _skiff_global_parts "," _skiff_global_joined)
set(_skiff_script_entries "global=${_skiff_global_joined}")
set(_skiff_script_files ${_skiff_global_parts})
foreach(_name IN ITEMS dialog global-shortcut notification positioner shell)
    list(APPEND _skiff_script_entries "${_name}=${_skiff_js}/plugins/${_name}.js")
    list(APPEND _skiff_script_files "${_skiff_js}/plugins/${_name}.js")
endforeach()

set(_skiff_scripts_cpp "${CMAKE_CURRENT_BINARY_DIR}/skiff_generated/scripts.cpp")
add_custom_command(
    OUTPUT "${_skiff_scripts_cpp}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/skiff_generated"
    COMMAND "${CMAKE_COMMAND}" "-DOUTPUT=${_skiff_scripts_cpp}"
            "-DSCRIPTS=${_skiff_script_entries}" -P "${CMAKE_CURRENT_LIST_DIR}/embed_scripts.cmake"
    DEPENDS ${_skiff_script_files} "${CMAKE_CURRENT_LIST_DIR}/embed_scripts.cmake"
    COMMENT "Embedding skiff's page scripts"
    VERBATIM)

add_library(skiff_scripts STATIC "${_skiff_scripts_cpp}")
target_include_directories(skiff_scripts PUBLIC "${_skiff_scripts_repo}/skiff/include")
