# What `cmake --install` puts where, in the GNU directory layout, so that an
# install under /usr (as the Debian package has it) lands where the desktop
# looks: the program in bin, the desktop entry in share/applications, the
# AppStream metainfo in share/metainfo, the icons in the hicolor theme, the
# manual page in share/man/man1, the copyright and changelog in
# share/doc/calcolatrice.
# Included after data/, which names the files and draws the fixed-size icons.
include(GNUInstallDirs)

install(TARGETS calcolatrice RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${PROJECT_SOURCE_DIR}/data/${CALC_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/${CALC_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(CALC_ICON_THEME_DIR ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${CALC_ICON_SVG}
  DESTINATION ${CALC_ICON_THEME_DIR}/scalable/apps
  RENAME ${CALC_APP_ID}.svg)
foreach(size IN LISTS CALC_ICON_SIZES)
  install(FILES ${CALC_ICON_DIR}/${size}x${size}/${CALC_APP_ID}.png
    DESTINATION ${CALC_ICON_THEME_DIR}/${size}x${size}/apps)
endforeach()

install(FILES ${CALC_MANPAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/data/copyright ${CALC_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR})
