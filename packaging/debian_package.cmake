# The Debian package "zlv": the program, its manual page, bash completion, README, licence and
# a changelog, with the library dependencies computed by dpkg-shlibdeps; and for the desktop the
# .zlv type (shared MIME info, by name and by magic bytes) with a "Play with zlv" entry, which
# the system's triggers register.
set(doc share/doc/zlv)
install(TARGETS ${shipped} RUNTIME DESTINATION bin)
install(FILES zlv.bash-completion DESTINATION share/bash-completion/completions RENAME zlv)
install(FILES zlv-mime.xml DESTINATION share/mime/packages RENAME zlv.xml)
install(FILES zlv.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${doc})
# Debian keeps a package's licence in its copyright file.
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${doc} RENAME copyright)

# Manual page and changelog go compressed, as Debian wants them.
string(TIMESTAMP ZELVOR_RELEASE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(CPACK_PACKAGE_VERSION "${CMAKE_PROJECT_VERSION}")
configure_file(changelog.in ${CMAKE_CURRENT_BINARY_DIR}/changelog @ONLY)
set(compressed ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
  COMMAND gzip -9nc changelog > changelog.gz
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${doc})
set(man_page ${CMAKE_SOURCE_DIR}/cli/zlv.1)
if(EXISTS ${man_page})
  add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/zlv.1.gz
    COMMAND gzip -9nc ${man_page} > zlv.1.gz
    DEPENDS ${man_page}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  list(APPEND compressed ${CMAKE_CURRENT_BINARY_DIR}/zlv.1.gz)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/zlv.1.gz DESTINATION share/man/man1)
endif()
add_custom_target(zelvor_package_docs ALL DEPENDS ${compressed})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_NAME zlv)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZELVOR_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The summary line comes from CPACK_PACKAGE_DESCRIPTION_SUMMARY.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "zlv turns files, chiefly video, into .zlv containers under a password, turns
containers back into their files, and changes a container's password in place
without touching its data. Containers are those of the Zelvor desktop program
for Windows, so either side opens what the other wrote.")

# zlv mount needs FUSE 3's mount helper as well as the library that dpkg-shlibdeps finds: decided
# when the package is made, from what the built zlv links.
file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/debian_package_late.cmake CONTENT
"execute_process(COMMAND readelf -d \"$<TARGET_FILE:zlv>\" OUTPUT_VARIABLE dynamic)
if(dynamic MATCHES \"libfuse3\")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fuse3)
endif()
")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/debian_package_late.cmake)
