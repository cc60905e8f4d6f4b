# SPDX-License-Identifier: GPL-3.0-or-later
# `cpack -G DEB` in a build folder makes the Debian package of what
# `cmake --install` puts under the prefix; dpkg-shlibdeps finds the shared
# libraries the two programs need.
set(CPACK_PACKAGE_NAME quirlane)
set(CPACK_PACKAGE_VENDOR "Orvane")
set(CPACK_PACKAGE_CONTACT "Quirlane maintainers <quirlane@quirlane.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "catalogue of a personal comic-book collection")
# Lines of at most 80 characters, as lintian wants them.
set(CPACK_PACKAGE_DESCRIPTION
    "Quirlane keeps a comic-book collection in one file: it browses the entries by\n\
category, title or publisher, edits them with undo, finds any text, shows\n\
cover pictures, and prints sorted and custom reports and label sheets through\n\
a print preview. The qdz command converts a collection to and from\n\
comma-delimited files and prints its reports as PDF files.")
set(CPACK_PACKAGE_HOMEPAGE_URL ${QUIRLANE_HOMEPAGE})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the linker cannot see: the SVG plugins that draw the icons, and the
# fonts metric-compatible with the ones the reports name. The other plugins
# the program loads (xcb and offscreen platforms, GIF, JPEG and ICO pictures,
# printing) come with libqt6gui6 and libqt6printsupport6, which the
# libraries bring; check-package.sh starts the program in a minimal root.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-image-formats-plugins")
include(CPack)
