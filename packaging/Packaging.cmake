# Install rules and the Debian package (cpack -G DEB). Included last, so that every target is known.
set(_share ${PROJECT_SOURCE_DIR}/Corvane/share)

if(TARGET Corvane)
  install(TARGETS Corvane RUNTIME DESTINATION bin)
  # The framework is a private shared library of the program: it goes beside it, found through the run path.
  install(TARGETS CVNKit LIBRARY DESTINATION lib/corvane NAMELINK_SKIP)
  set_target_properties(Corvane PROPERTIES INSTALL_RPATH "$ORIGIN/../lib/corvane")
endif()

install(FILES ${_share}/com.corvane.app.desktop DESTINATION share/applications)
install(FILES ${_share}/com.corvane.app.svg DESTINATION share/icons/hicolor/scalable/apps)

# A bitmap for the places that do not draw SVG icons, rendered from the scalable one.
find_program(CVN_RSVG_CONVERT rsvg-convert)
if(CVN_RSVG_CONVERT)
  set(_png ${CMAKE_BINARY_DIR}/icons/256x256/com.corvane.app.png)
  add_custom_command(OUTPUT ${_png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/256x256
    COMMAND ${CVN_RSVG_CONVERT} -w 256 -h 256 -o ${_png} ${_share}/com.corvane.app.svg
    DEPENDS ${_share}/com.corvane.app.svg
    COMMENT "Rendering the 256x256 icon")
  add_custom_target(CorvaneIcons ALL DEPENDS ${_png})
  install(FILES ${_png} DESTINATION share/icons/hicolor/256x256/apps)
else()
  message(WARNING "rsvg-convert not found (librsvg2-bin, scripts/setup): the package carries only the scalable icon")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VENDOR "Corvane developers")
set(CPACK_PACKAGE_CONTACT "Corvane developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Rules for keys, mouse, windows and text")
set(CPACK_PACKAGE_DESCRIPTION
  "Corvane runs rules on keys, chords, mouse gestures and spoken commands: it snaps windows, keeps a history of copied text and opens corvane:// links.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Corvane developers")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
if(TARGET Corvane)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # Beyond the linked libraries: the symbols' fallback icon theme, and Qt's SVG plugins that draw its symbolic icons
  # (loaded at run time, so no library dependency names them).
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "adwaita-icon-theme, libqt6svg6")
else()
  # Without the program the package holds only data files.
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE all)
endif()

configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/postinst.in ${CMAKE_BINARY_DIR}/packaging/postinst @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/postrm.in ${CMAKE_BINARY_DIR}/packaging/postrm @ONLY)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${CMAKE_BINARY_DIR}/packaging/postinst;${CMAKE_BINARY_DIR}/packaging/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)

if(CVN_BUILD_TESTS)
  add_test(NAME Packaging.Deb
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-package ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/packaging/check)
  set_tests_properties(Packaging.Deb PROPERTIES LABELS unit TIMEOUT 300)
endif()
