# Install rules and the Debian package. Included after the programs' folders, so it sees which
# programs this tree builds; the package's version is the project's VERSION.
include(GNUInstallDirs)

set(KV_PACKAGE kalvera-update)
set(KV_MAINTAINER "Kalvera Update maintainers <maintainers@users.noreply.c-seed-1bbf6232.example>"
    CACHE STRING "The package's maintainer field")
set(KV_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${KV_PACKAGE})
set(KV_PACKAGING ${PROJECT_SOURCE_DIR}/packaging)
set(KV_GENERATED ${PROJECT_BINARY_DIR}/packaging)
# Independent of the umask of whoever builds the package.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Every installed program has a manual page of the same name; kalvera-gentextures is a
# developer's tool and stays out.
set(kv_programs kalvera-update kalvera-flash kalvera-remote kalvera-devsim kalvera-mkdat)
set(kv_manuals)
set(kv_installed)
foreach(program IN LISTS kv_programs)
  if(NOT TARGET ${program})
    continue()
  endif()
  install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  list(APPEND kv_installed ${program})
  set(page ${KV_GENERATED}/${program}.1.gz)
  add_custom_command(OUTPUT ${page}
    COMMAND gzip -9nc ${KV_PACKAGING}/man/${program}.1 > ${page}
    DEPENDS ${KV_PACKAGING}/man/${program}.1 VERBATIM)
  list(APPEND kv_manuals ${page})
endforeach()

# A native package's changelog, its top entry carrying the project's version.
configure_file(${KV_PACKAGING}/changelog.in ${KV_GENERATED}/changelog @ONLY)
set(kv_changelog ${KV_GENERATED}/changelog.gz)
add_custom_command(OUTPUT ${kv_changelog}
  COMMAND gzip -9nc ${KV_GENERATED}/changelog > ${kv_changelog}
  DEPENDS ${KV_GENERATED}/changelog VERBATIM)
add_custom_target(kv_packaging_files ALL DEPENDS ${kv_manuals} ${kv_changelog})
# What the package holds, so scripts/package.sh builds no benchmarks or tests.
add_custom_target(kv_package_contents DEPENDS kv_packaging_files ${kv_installed})

install(FILES ${kv_manuals} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${KV_PACKAGING}/${KV_PACKAGE}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 32 48 64 128 256)
  install(FILES ${KV_PACKAGING}/icons/hicolor/${size}x${size}/apps/${KV_PACKAGE}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${KV_PACKAGING}/icons/${KV_PACKAGE}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${KV_PACKAGING}/copyright ${kv_changelog}
        DESTINATION ${KV_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${KV_PACKAGE})
set(CPACK_PACKAGE_VENDOR "Kalvera")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${KV_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/StripPrograms.cmake)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "firmware updater for Kalvera security-alarm devices")
# The summary becomes the synopsis line, the file the extended description.
file(READ ${KV_PACKAGING}/description.txt CPACK_DEBIAN_PACKAGE_DESCRIPTION)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KV_PACKAGING}/description.txt)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KV_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so no library dependency names them: the window's font (else another
# sans-serif face) and Qt's Russian texts for its own dialogs (else they stay English).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
