# The Debian package, built by "cpack -G DEB" in a Release build (scripts/package.sh).

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME norvaldi)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "norvaldi developers")
set(CPACK_PACKAGE_CONTACT "norvaldi developers <norvaldi@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "PNG tagger and icon tool for Japanese mobile handsets")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The programs are stripped in the staging folder, not on every install.
set(CPACK_NORVALDI_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/strip_programs.cmake)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${NORVALDI_HOMEPAGE})
# CPack puts the summary above this as the description's first line.
set(CPACK_PACKAGE_DESCRIPTION "norvaldi rewrites the text chunks of PNG files for a target kind of handset,
in a window with a file list and a log, or in batches with norvaldi-cli. It
also packs icon sheets into the handsets' .sli icon download files and
unpacks them again.")
# The libraries come from dpkg-shlibdeps on the binaries; the fonts are asked for by name
# at run time, so nothing links them and they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-ipafont-gothic)
# Qt's own texts (dialog buttons and labels) in Japanese beside the program's, which are built in.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
# No maintainer scripts: dpkg triggers of shared-mime-info, desktop-file-utils and man-db
# refresh their caches when files appear in or leave their folders.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
