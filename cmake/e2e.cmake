# The end-to-end tests' fixture program skiff_fixture: a small application on skiff's gtk backend
# that prints what its hooks receive and takes commands (tests/e2e/fixture). The tests themselves
# run through tests/e2e/run.sh, outside ctest.
get_filename_component(_e2e_repo "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

if(NOT TARGET skiff_gtk)
    message(STATUS "skiff_fixture: no gtk backend in this build, the fixture is not built")
    return()
endif()

set(_e2e_fixture "${_e2e_repo}/tests/e2e/fixture")
add_executable(skiff_fixture
    "${_e2e_fixture}/event_log.cpp"
    "${_e2e_fixture}/fixture_app.cpp"
    "${_e2e_fixture}/fixture_commands.cpp"
    "${_e2e_fixture}/local_pages.cpp"
    "${_e2e_fixture}/stdin_commands.cpp")
target_compile_features(skiff_fixture PRIVATE cxx_std_23)
# The program's access table, for the runs that check plug-in commands against real grants.
target_link_libraries(skiff_fixture PRIVATE skiff_gtk skiff_scripts vantorra_access)
