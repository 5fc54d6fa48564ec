# The icons, the install rules and the Debian package (make deb).
include(GNUInstallDirs)
set(NIMBET_PACKAGING ${CMAKE_CURRENT_LIST_DIR})
set(NIMBET_ID io.nimbet.nimbetnote)

target_compile_definitions(nimbet_forms PRIVATE NIMBET_VERSION="${PROJECT_VERSION}")

# The icon at the usual sizes, drawn from the SVG; the window icon takes them too.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(NIMBET_ICON_SIZES 16 22 24 32 48 64 128 256)
set(NIMBET_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(NIMBET_ICON_PNGS)
foreach(size ${NIMBET_ICON_SIZES})
  set(png ${NIMBET_ICON_DIR}/${size}x${size}/nimbet-note.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${NIMBET_ICON_DIR}/${size}x${size}
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${NIMBET_PACKAGING}/nimbet-note.svg
    DEPENDS ${NIMBET_PACKAGING}/nimbet-note.svg VERBATIM)
  list(APPEND NIMBET_ICON_PNGS ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_library(nimbet_icons STATIC)
set_target_properties(nimbet_icons PROPERTIES LINKER_LANGUAGE CXX)
# Format 1 carries no file times: the icons are drawn anew by each build.
qt_add_resources(nimbet_icons nimbet_icons PREFIX /icons BASE ${NIMBET_ICON_DIR} FILES ${NIMBET_ICON_PNGS}
                 OPTIONS --format-version 1)
target_link_libraries(nimbet_forms PRIVATE nimbet_icons)

install(TARGETS nimbet-note RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${NIMBET_PACKAGING}/${NIMBET_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${NIMBET_PACKAGING}/nimbet-note.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${NIMBET_PACKAGING}/${NIMBET_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Debian wants the changelog and the manual page compressed, without a name or time in the header.
find_program(GZIP gzip REQUIRED)
foreach(doc changelog nimbet-note.1)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${doc}.gz
    COMMAND ${GZIP} -9nc ${NIMBET_PACKAGING}/${doc} > ${CMAKE_BINARY_DIR}/${doc}.gz
    DEPENDS ${NIMBET_PACKAGING}/${doc})
endforeach()
add_custom_target(nimbet_docs ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.gz ${CMAKE_BINARY_DIR}/nimbet-note.1.gz)
install(FILES ${CMAKE_BINARY_DIR}/nimbet-note.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${NIMBET_PACKAGING}/copyright ${CMAKE_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/nimbet-note)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nimbet-note)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Nimbet Note ++ authors")
set(CPACK_PACKAGE_CONTACT "Nimbet Note ++ developers <maintainers@nimbet.io>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "translucent sticky notes with reminders")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# "Arial" and the default "MS Sans Serif" are drawn in Liberation Sans, which
# fontconfig offers for both; without it the captions come out in a wider face
# and are cut. dpkg-shlibdeps adds the libraries after these.
set(NIMBET_FONT_DEPENDS "fonts-liberation2 | fonts-liberation")
# Qt's private GUI interface (its accessibility bridge) holds for one Qt
# release only. Debian's Qt core library provides a name for that release,
# qt6-base-abi on Debian 12 and qt6-base-private-abi on 13: the package
# depends on the one the Qt it is built with provides.
execute_process(COMMAND dpkg-query -W "-f=\${Provides}\\n" libqt6core6t64 libqt6core6
                OUTPUT_VARIABLE NIMBET_QT_PROVIDES ERROR_QUIET)
string(REGEX MATCH "qt6-base(-private)?-abi \\(= [^)]+\\)" NIMBET_QT_ABI_DEPENDS "${NIMBET_QT_PROVIDES}")
if(NIMBET_QT_ABI_DEPENDS)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${NIMBET_FONT_DEPENDS}, ${NIMBET_QT_ABI_DEPENDS}")
else()
  message(WARNING "The installed Qt provides no ABI name (qt6-base-abi, qt6-base-private-abi); "
                  "the package will not be tied to Qt ${Qt6_VERSION}")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${NIMBET_FONT_DEPENDS}")
endif()
# The same bytes from the same commit: every time in the package is the last
# commit's (SOURCE_DATE_EPOCH, read when cpack runs), directories get one mode
# whatever the umask, and no build path reaches the program.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
configure_file(${NIMBET_PACKAGING}/SourceDate.cmake.in ${CMAKE_BINARY_DIR}/CPackSourceDate.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackSourceDate.cmake)
# CPack puts the summary first and indents these lines itself.
set(CPACK_PACKAGE_DESCRIPTION "Nimbet Note ++ puts small translucent notes on the desktop. A compact
launcher beside the panel picks the colours of new notes and whether they
stay on top of other windows; an icon in the notification area opens a menu
to create notes, restore the launcher or quit.

Each note can be dragged and resized, rolled up to its title strip, kept on
top, and hidden until its reminder, in a number of minutes or at a time of
day, brings it back. Notes live in memory only.")
include(CPack)

# The package built and checked as Debian checks it.
if(BUILD_TESTING AND NOT NIMBET_SANITIZE)
  add_test(NAME package COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/package/test_package.py ${CMAKE_BINARY_DIR})
  set_tests_properties(package PROPERTIES LABELS package TIMEOUT 900 ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1")
  # The captions drawn with no fonts but the ones the package depends on.
  add_executable(caption_fit ${CMAKE_SOURCE_DIR}/tests/package/caption_fit.cpp)
  target_link_libraries(caption_fit PRIVATE nimbet_parts)
  add_test(NAME package.caption_fonts COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/package/test_caption_fonts.py
           $<TARGET_FILE:caption_fit> "${NIMBET_FONT_DEPENDS}")
  set_tests_properties(package.caption_fonts PROPERTIES LABELS package TIMEOUT 300 ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1")
  # The package built twice elsewhere, as make deb builds it: the same bytes.
  add_test(NAME package.reproducible COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/package/test_reproducible.py
           ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/reproducible)
  set_tests_properties(package.reproducible PROPERTIES LABELS package TIMEOUT 3600 ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1")
endif()
