# The Debian packages, made by CPack from the install's two components:
#   herdan      (runtime) the programs, the module tools, their manual pages
#               and the demo main-menu modules
#   herdan-dev  (dev)     the module kit; it needs herdan for herd-modpack
# Their file lists are kept in packaging/ and checked by the tests, with
# lintian. Each package carries its copyright file and changelog in
# share/doc/<package>/; herdan carries the lintian overrides of
# packaging/herdan.lintian-overrides, each with its reason.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME herdan)
set(CPACK_PACKAGE_VENDOR "HERDAN team")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${HERD_PACKAGE_MAINTAINER}")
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
    "start-up programs of the HERDAN methods package and its guide\nThe front-ends herdan and herdnote show their information pages and hand\nover to the package's main-menu module; herd-modpack and herd-modcheck pack\nand check module files. Includes the demo main-menu modules in\n/usr/share/herdan.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME herdan-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_DESCRIPTION
    "kit for writing HERDAN main-menu modules\nThe runtime library libherdrt.a, its C++ and C headers under herdan/, a\nCMake package (find_package(Herdan), herdan_add_module) and a pkg-config\nfile.")

foreach(package runtime:herdan dev:herdan-dev)
  string(REPLACE ":" ";" package ${package})
  list(GET package 0 component)
  list(GET package 1 name)
  set(doc ${CMAKE_INSTALL_DATADIR}/doc/${name})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${doc} COMPONENT ${component})
  herd_document(${PROJECT_SOURCE_DIR}/packaging/changelog.in DESTINATION ${doc} NAME changelog.gz
                COMPONENT ${component})
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/packaging/herdan.lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME herdan COMPONENT runtime)

include(CPack)
