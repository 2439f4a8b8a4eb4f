# The Debian packages, made by CPack from the install's two components:
#   herdan      (runtime) the programs, the module tools, their manual pages
#               and the demo main-menu modules
#   herdan-dev  (dev)     the module kit; it needs herdan for herd-modpack
# Their file lists are kept in packaging/ and checked by the tests.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME herdan)
set(CPACK_PACKAGE_VENDOR "HERDAN")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "HERDAN maintainers <herdan@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The programs go out stripped, as `make install` puts them down.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev)
set(CPACK_COMPONENT_DEV_DEPENDS runtime)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME herdan)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
    "HERDAN and HERDNOTE start-up programs\nThe front-ends herdan and herdnote show their information pages and hand over\nto the package's main-menu module; herd-modpack and herd-modcheck pack and check\nmodule files. Includes the demo main-menu modules in /usr/share/herdan.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME herdan-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_DESCRIPTION
    "Kit for writing HERDAN main-menu modules\nThe runtime library libherdrt.a, its C++ and C headers under herdan/, a CMake\npackage (find_package(Herdan), herdan_add_module) and a pkg-config file.")

include(CPack)
