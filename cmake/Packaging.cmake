# The Debian package, made by CPack from the install rules (cmake/Install.cmake):
#   cpack -G DEB   in a build folder, or scripts/package.sh for a Release one.
# dpkg-shlibdeps finds the libraries the program links: Qt 6 (Core, Gui,
# Widgets, Svg), the C++ and C runtimes. What Qt loads at run time comes with
# those on Debian 12: the X11 (xcb) platform plugin is in libqt6gui6, the SVG
# icon engine (for the window icon) and image plugins in libqt6svg6. Only the
# LCD face of the display, found through fontconfig, is declared by hand.
set(CALC_PACKAGE_MAINTAINER "Calcolatrice developers <calcolatrice@example.org>"
  CACHE STRING "Maintainer of the Debian package (\"Name <address>\")")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME calcolatrice)
set(CPACK_PACKAGE_VENDOR "Calcolatrice developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${CALC_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "exact pocket calculator with an Italian face")
set(CPACK_PACKAGE_INSTALL_DIRECTORY calcolatrice)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CALC_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The long description, under the summary as its synopsis; CPack indents it
# for the control file and turns the empty line into a paragraph break.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "\
Calcolatrice is a small pocket calculator for the desktop: one borderless
window drawn as a solar calculator, worked with the mouse. It adds,
subtracts, multiplies and divides strictly from left to right, chains
operations, works out percentages and keeps one memory register, and shows
numbers in the Italian format, with a decimal comma.

Every key has an Italian accessible name, and the display reads as a label,
so a screen reader can work the calculator.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dseg, fonts-dejavu-core")
# Qt's Wayland platform plugin: on a Wayland desktop the program runs natively.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")

include(CPack)
