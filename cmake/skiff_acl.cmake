# The access data records and the access authority that checks page commands.

include_guard(GLOBAL)

get_filename_component(_skiff_acl_repo "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

find_package(nlohmann_json 3 REQUIRED)

set(_skiff_acl_src "${_skiff_acl_repo}/skiff/src/core/acl")
add_library(skiff_acl STATIC
    "${_skiff_acl_src}/authority.cpp"
    "${_skiff_acl_src}/command_name.cpp"
    "${_skiff_acl_src}/glob_list.cpp"
    "${_skiff_acl_src}/grant_index.cpp"
    "${_skiff_acl_src}/matched_grants.cpp"
    "${_skiff_acl_src}/permission_rule.cpp"
)
target_include_directories(skiff_acl PUBLIC "${_skiff_acl_repo}/skiff/include")
target_link_libraries(skiff_acl PUBLIC skiff_url nlohmann_json::nlohmann_json)

if(NOT DEFINED BUILD_TESTING OR BUILD_TESTING)
    find_package(GTest REQUIRED)
    add_executable(skiff_acl_tests "${_skiff_acl_repo}/tests/unit/skiff/acl_check_test.cpp")
    target_link_libraries(skiff_acl_tests PRIVATE skiff_acl GTest::gtest_main)
    add_test(NAME skiff_acl_tests COMMAND skiff_acl_tests)
endif()
