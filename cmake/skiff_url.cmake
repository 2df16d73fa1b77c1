# URL parsing, form-urlencoded pairs, URL patterns and glob patterns: the matching the access
# check relies on. IDNA and the regular-expression engine come from Debian's ICU and PCRE2.

include_guard(GLOBAL)

get_filename_component(_skiff_url_repo "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

find_package(PkgConfig REQUIRED)
pkg_check_modules(SKIFF_URL_ICU REQUIRED IMPORTED_TARGET icu-uc)
pkg_check_modules(SKIFF_URL_PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)

set(_skiff_url_src "${_skiff_url_repo}/skiff/src/core")
add_library(skiff_url STATIC
    "${_skiff_url_src}/url/encoding.cpp"
    "${_skiff_url_src}/url/form_urlencoded.cpp"
    "${_skiff_url_src}/url/host.cpp"
    "${_skiff_url_src}/url/idna.cpp"
    "${_skiff_url_src}/url/parser.cpp"
    "${_skiff_url_src}/url/record.cpp"
    "${_skiff_url_src}/url/url.cpp"
    "${_skiff_url_src}/url_pattern/canonicalize.cpp"
    "${_skiff_url_src}/url_pattern/component.cpp"
    "${_skiff_url_src}/url_pattern/constructor_string.cpp"
    "${_skiff_url_src}/url_pattern/ecmascript_class.cpp"
    "${_skiff_url_src}/url_pattern/ecmascript_regex.cpp"
    "${_skiff_url_src}/url_pattern/identifier.cpp"
    "${_skiff_url_src}/url_pattern/init.cpp"
    "${_skiff_url_src}/url_pattern/pattern_parser.cpp"
    "${_skiff_url_src}/url_pattern/pattern_string.cpp"
    "${_skiff_url_src}/url_pattern/regex.cpp"
    "${_skiff_url_src}/url_pattern/tokenizer.cpp"
    "${_skiff_url_src}/url_pattern/url_pattern.cpp"
    "${_skiff_url_src}/glob.cpp"
)
target_include_directories(skiff_url
    PUBLIC "${_skiff_url_repo}/skiff/include"
    PRIVATE "${_skiff_url_src}")
target_link_libraries(skiff_url PRIVATE PkgConfig::SKIFF_URL_ICU PkgConfig::SKIFF_URL_PCRE2)

if(NOT DEFINED BUILD_TESTING OR BUILD_TESTING)
    find_package(GTest REQUIRED)
    find_package(nlohmann_json 3 REQUIRED)
    find_package(Threads REQUIRED)
    set(_skiff_url_tests "${_skiff_url_repo}/tests/unit/skiff")
    add_executable(skiff_url_tests
        "${_skiff_url_tests}/url_test.cpp"
        "${_skiff_url_tests}/form_urlencoded_test.cpp"
        "${_skiff_url_tests}/glob_test.cpp"
        "${_skiff_url_tests}/url_pattern_test.cpp"
        "${_skiff_url_tests}/url_pattern_wpt_test.cpp"
    )
    target_link_libraries(skiff_url_tests
        PRIVATE skiff_url GTest::gtest_main nlohmann_json::nlohmann_json Threads::Threads)
    target_compile_definitions(skiff_url_tests
        PRIVATE SKIFF_URL_WPT_DATA="${_skiff_url_repo}/tests/data/wpt/urlpatterntestdata.json")
    add_test(NAME skiff_url_tests COMMAND skiff_url_tests)
endif()
