# Installing the client like a desktop program: `cmake --install BUILD [--prefix P]` puts the
# executable, its web-process extension (cmake/skiff_gtk.cmake), a desktop entry, the icons in the
# hicolor theme and an AppStream metainfo file under the prefix; `cpack -G DEB` in the build tree
# makes a Debian package of the same files, its dependencies computed from the binaries.
# File names and texts come from the program's settings: the identifier is the short name, a dot
# and VANTORRA_MAKER_DOMAIN.

include_guard(GLOBAL)
include(GNUInstallDirs)
get_filename_component(_vantorra_install_repo "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

# The program's name, version and short name are compiled-in constants; read them from there so
# the installed files cannot drift from what the program says of itself.
set(_vantorra_configuration "${_vantorra_install_repo}/native/src/configuration.hpp")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_vantorra_configuration}")
file(STRINGS "${_vantorra_configuration}" _vantorra_constants
     REGEX "constexpr std::string_view [a-z_]+ = \"[^\"]*\";")
foreach(_line IN LISTS _vantorra_constants)
    if(_line MATCHES "constexpr std::string_view ([a-z_]+) = \"([^\"]*)\";")
        set("_vantorra_${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
    endif()
endforeach()
foreach(_name IN ITEMS product_name version_text short_name)
    if(NOT DEFINED "_vantorra_${_name}")
        message(FATAL_ERROR "${_vantorra_configuration} defines no ${_name}")
    endif()
endforeach()
if(NOT _vantorra_version_text STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "the program's version ${_vantorra_version_text} is not the project's "
                        "version ${PROJECT_VERSION}")
endif()

set(VANTORRA_PRODUCT_NAME "${_vantorra_product_name}")
# The package metadata's description is the product name.
set(VANTORRA_PACKAGE_DESCRIPTION "${_vantorra_product_name}")
set(VANTORRA_IDENTIFIER "${_vantorra_short_name}.${VANTORRA_MAKER_DOMAIN}")
# The gtk backend gives every window the identifier as its class (WM_CLASS), so the desktop
# groups the window under this entry.
set(VANTORRA_WINDOW_CLASS "${VANTORRA_IDENTIFIER}")
set(VANTORRA_EXECUTABLE_NAME "$<TARGET_FILE_NAME:vantorra>")
set(VANTORRA_HOMEPAGE "https://${VANTORRA_SITE_HOST}/${_vantorra_short_name}/")
# The build's date stands for the release's (SOURCE_DATE_EPOCH makes it reproducible).
string(TIMESTAMP VANTORRA_RELEASE_DATE "%Y-%m-%d" UTC)

set(_vantorra_packaging "${_vantorra_install_repo}/native/packaging")
set(_vantorra_staged "${CMAKE_CURRENT_BINARY_DIR}/vantorra_packaging")
# configure_file fills in the settings; file(GENERATE) then the executable's name.
configure_file("${_vantorra_packaging}/desktop-entry.desktop.in"
               "${_vantorra_staged}/desktop-entry.desktop.in" @ONLY)
configure_file("${_vantorra_packaging}/metainfo.xml.in"
               "${_vantorra_staged}/metainfo.xml.in" @ONLY)
file(GENERATE OUTPUT "${_vantorra_staged}/${VANTORRA_IDENTIFIER}.desktop"
     INPUT "${_vantorra_staged}/desktop-entry.desktop.in")
file(GENERATE OUTPUT "${_vantorra_staged}/${VANTORRA_IDENTIFIER}.metainfo.xml"
     INPUT "${_vantorra_staged}/metainfo.xml.in")

install(TARGETS vantorra RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES "${_vantorra_staged}/${VANTORRA_IDENTIFIER}.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${_vantorra_staged}/${VANTORRA_IDENTIFIER}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
# The PNG icons of the package's icon list, each under its size in the theme ("@2x" is the
# theme's doubled scale of the size).
foreach(_icon IN ITEMS 32x32 128x128 128x128@2x)
    string(REGEX REPLACE "@([0-9]+)x$" "@\\1" _icon_size "${_icon}")
    install(FILES "${_vantorra_install_repo}/native/icons/${_icon}.png"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_icon_size}/apps"
            RENAME "${VANTORRA_IDENTIFIER}.png")
endforeach()

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME "${PROJECT_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "${VANTORRA_MAKER_DOMAIN}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${VANTORRA_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VANTORRA_MAKER_DOMAIN}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VANTORRA_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
