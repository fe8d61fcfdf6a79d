# The Debian package: `cmake --build BUILD --target package` writes
# pelorinwebbuilder_<version>_<arch>.deb into BUILD.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelorinwebbuilder)
set(CPACK_PACKAGE_VERSION ${PWB_VERSION})
set(CPACK_PACKAGE_CONTACT "The Pelorin project <support@pelorin.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor and builder of libraries of web magazines")
# Lines under 80 characters, as Debian asks of descriptions.
set(CPACK_PACKAGE_DESCRIPTION
  "Keeps the settings of a library of web magazines at three levels (the\n\
library, its locations, each magazine), edits them in dialogs and runs the\n\
generating engine for one magazine or for the whole library, also from the\n\
command line with --build.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# The package always lives in /usr, whatever prefix a plain `cmake --install` uses.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://pelorin.example.org/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the program runs or shows beyond the libraries it links: the engine's interpreter, the
# desktop's openers, the file type databases, the Japanese font and the English one, and Qt's
# own translations.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "perl, xdg-utils, shared-mime-info, desktop-file-utils, fonts-ipafont-gothic, fonts-dejavu-core, \
qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The settings for every user are a conffile: an administrator's edit survives an upgrade, and
# dpkg asks before replacing it.
set(CPACK_PWB_ETC_SETTINGS ${PROJECT_BINARY_DIR}/dist/etc/PelorinWebBuilder.ini)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/dist/PackageEtc.cmake)
file(WRITE ${PROJECT_BINARY_DIR}/debian/conffiles "/etc/PelorinWebBuilder/PelorinWebBuilder.ini\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian/conffiles)
include(CPack)
