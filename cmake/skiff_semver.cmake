# Semantic-version parsing, on its own so that the program's metadata can use it without the rest
# of the shell.

get_filename_component(_skiff_semver_repo "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

add_library(skiff_semver STATIC "${_skiff_semver_repo}/skiff/src/core/semver.cpp")
target_include_directories(skiff_semver PUBLIC "${_skiff_semver_repo}/skiff/include")

if(NOT DEFINED BUILD_TESTING OR BUILD_TESTING)
    find_package(GTest REQUIRED)
    add_executable(skiff_semver_tests "${_skiff_semver_repo}/tests/unit/skiff/semver_test.cpp")
    target_link_libraries(skiff_semver_tests PRIVATE skiff_semver GTest::gtest_main)
    add_test(NAME skiff_semver_tests COMMAND skiff_semver_tests)
endif()
