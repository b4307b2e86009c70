# Installing (`cmake --install build --prefix P`) and the Debian package
# (`cmake --build --preset package`: the target `package` of a build without
# the tests). Included after the programs'
# folders, so a program that is not built yet is simply left out.
include(GNUInstallDirs)
# The same modes whatever the installer's umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# What an install holds, relative to the prefix, with each file's mode; the
# install test checks exactly this list.
set(ZAM_INSTALLED_FILES "")

set(zam_programs zamn zam-modem)
if(TARGET zamc)
  list(APPEND zam_programs zamc)
endif()
if(TARGET zam-convert)
  list(APPEND zam_programs zam-convert)
endif()
install(TARGETS ${zam_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(program IN LISTS zam_programs)
  list(APPEND ZAM_INSTALLED_FILES "755:${CMAKE_INSTALL_BINDIR}/${program}")
endforeach()

# The manual pages, compressed as Debian keeps them.
find_program(ZAM_GZIP gzip)
set(zam_pages "")
foreach(program IN LISTS zam_programs)
  set(page ${CMAKE_SOURCE_DIR}/man/${program}.1)
  if(ZAM_GZIP)
    set(packed ${CMAKE_BINARY_DIR}/man/${program}.1.gz)
    add_custom_command(OUTPUT ${packed}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND ${ZAM_GZIP} -9nc ${page} > ${packed}
      DEPENDS ${page}
      COMMENT "Compressing ${program}.1")
    list(APPEND zam_pages ${packed})
    list(APPEND ZAM_INSTALLED_FILES "644:${CMAKE_INSTALL_MANDIR}/man1/${program}.1.gz")
  else()
    list(APPEND zam_pages ${page})
    list(APPEND ZAM_INSTALLED_FILES "644:${CMAKE_INSTALL_MANDIR}/man1/${program}.1")
  endif()
endforeach()
add_custom_target(manual_pages ALL DEPENDS ${zam_pages})
install(FILES ${zam_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# A pristine default configuration, apart from the one beside the programs in
# the build tree that may have been changed. Not under the build's own share/,
# which would make bin/ look installed.
set(zam_default_config_dir ${CMAKE_BINARY_DIR}/install-default)
set(zam_default_config ${zam_default_config_dir}/ZAM.CNF)
add_custom_command(OUTPUT ${zam_default_config}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${zam_default_config_dir}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${zam_default_config}
  COMMAND zam_default_config ${zam_default_config_dir}/
  DEPENDS zam_default_config
  COMMENT "The default configuration an install copies to each user")
add_custom_target(install_default_config ALL DEPENDS ${zam_default_config})
# An installed program finds its default here (bin/'s sibling share/zam/).
install(FILES ${zam_default_config} DESTINATION ${CMAKE_INSTALL_DATADIR}/zam)
list(APPEND ZAM_INSTALLED_FILES "644:${CMAKE_INSTALL_DATADIR}/zam/ZAM.CNF")

# zamn as the desktop's handler of tel: and callto: links, run in a terminal.
install(FILES ${CMAKE_SOURCE_DIR}/share/applications/zamn.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
list(APPEND ZAM_INSTALLED_FILES "644:${CMAKE_INSTALL_DATADIR}/applications/zamn.desktop")

install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
list(APPEND ZAM_INSTALLED_FILES "644:${CMAKE_INSTALL_DOCDIR}/README.md")

# The licence in Debian's machine-readable form, and the package's changelog
# (a native package's is changelog.gz), whose newest entry is this version.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
list(APPEND ZAM_INSTALLED_FILES "644:${CMAKE_INSTALL_DOCDIR}/copyright")
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/changelog zam_changelog_top LIMIT_COUNT 1)
if(NOT zam_changelog_top MATCHES "^zam \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog begins with \"${zam_changelog_top}\": "
                      "give version ${PROJECT_VERSION} its entry")
endif()
set(zam_changelog ${CMAKE_SOURCE_DIR}/packaging/changelog)
if(ZAM_GZIP)
  set(zam_changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
  add_custom_command(OUTPUT ${zam_changelog}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
    COMMAND ${ZAM_GZIP} -9nc ${CMAKE_SOURCE_DIR}/packaging/changelog > ${zam_changelog}
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog
    COMMENT "Compressing the changelog")
  add_custom_target(changelog ALL DEPENDS ${zam_changelog})
endif()
install(FILES ${zam_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
get_filename_component(zam_changelog_name ${zam_changelog} NAME)
list(APPEND ZAM_INSTALLED_FILES "644:${CMAKE_INSTALL_DOCDIR}/${zam_changelog_name}")

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zam)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "telephone-directory dialer for Hayes-compatible modems")
set(CPACK_PACKAGE_DESCRIPTION
    "zamn keeps phone books of names, remarks and numbers, browses and searches\n"
    "them in a small panel at the bottom of the terminal, and dials the chosen\n"
    "number through a Hayes-compatible modem on a serial line. zamc sets its\n"
    "colours, port, speed and dialling codes, zam-convert turns vCard and CSV\n"
    "address books into phone books and back, and zam-modem stands in for a modem.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(ZAM_PACKAGE_MAINTAINER "The zam developers <zam-devel@zam.invalid>" CACHE STRING
    "Maintainer field of the Debian package")
# Build folders made before there was a real default still hold the old
# placeholder, which lintian rejects; a maintainer someone set stays.
if(ZAM_PACKAGE_MAINTAINER STREQUAL "zam developers <zam@localhost>")
  set_property(CACHE ZAM_PACKAGE_MAINTAINER PROPERTY VALUE "The zam developers <zam-devel@zam.invalid>")
endif()
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZAM_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Debian's own tool finds the libraries' packages; without it, the ones a
# Debian 12 build links.
find_program(ZAM_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(ZAM_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1, libtinfo6, libcsv3, libphonenumber8, libprotobuf32, libicu72")
endif()
include(CPack)
