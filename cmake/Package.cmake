# Installation in the usual places and a Debian package of it (cpack -G DEB, or
# scripts/package.sh). Programs in bin, the processing library with its C header and pkg-config
# file, man pages, the README with the settings table, the built-in report definitions as
# starting points for templates, and the definition format for template authors.
include(GNUInstallDirs)

set(TIBERLAN_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/tiberlan)
set(TIBERLAN_SHARE_DIR ${CMAKE_INSTALL_DATAROOTDIR}/tiberlan)

foreach(program TiberlanPrint tiberlan-host tiberlan-report)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
if(TARGET TiberlanProc)
  install(TARGETS TiberlanProc LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/proc/include/TiberlanProc.h
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  # The prefix is the one of the installation (cpack installs under /usr), so the file is
  # finished at install time.
  set(TIBERLAN_PC_PREFIX "@TIBERLAN_PC_PREFIX@")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/TiberlanProc.pc.in
                 ${PROJECT_BINARY_DIR}/package/TiberlanProc.pc.in @ONLY)
  install(CODE "set(TIBERLAN_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
    configure_file(\"${PROJECT_BINARY_DIR}/package/TiberlanProc.pc.in\"
                   \"${PROJECT_BINARY_DIR}/package/TiberlanProc.pc\" @ONLY)")
  install(FILES ${PROJECT_BINARY_DIR}/package/TiberlanProc.pc
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endif()

set(CPACK_PACKAGE_NAME tiberlan)
set(CPACK_PACKAGE_VENDOR Orvessa)
set(CPACK_PACKAGE_CONTACT "Tiberlan maintainers <maintainers@tiberlan.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "report printing and chromatogram processing of a gas-chromatography data system")

# Man pages and the changelog are compressed as Debian wants them: gzip -9n, no name or time.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(man_pages ${PROJECT_SOURCE_DIR}/print/TiberlanPrint.1 ${PROJECT_SOURCE_DIR}/host/tiberlan-host.1
              ${PROJECT_SOURCE_DIR}/engine/cli/tiberlan-report.1)
set(compressed "")
foreach(page ${man_pages})
  get_filename_component(name ${page} NAME)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/package/${name}.gz
    COMMAND ${GZIP_PROGRAM} -9n -c ${page} > ${PROJECT_BINARY_DIR}/package/${name}.gz
    DEPENDS ${page} VERBATIM)
  list(APPEND compressed ${PROJECT_BINARY_DIR}/package/${name}.gz)
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in
               ${PROJECT_BINARY_DIR}/package/changelog @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/package/changelog.gz
  COMMAND ${GZIP_PROGRAM} -9n -c ${PROJECT_BINARY_DIR}/package/changelog
          > ${PROJECT_BINARY_DIR}/package/changelog.gz
  DEPENDS ${PROJECT_BINARY_DIR}/package/changelog VERBATIM)
add_custom_target(tiberlan_package_files ALL
                  DEPENDS ${compressed} ${PROJECT_BINARY_DIR}/package/changelog.gz)
install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/package/changelog.gz ${PROJECT_SOURCE_DIR}/cmake/debian/copyright
              ${PROJECT_SOURCE_DIR}/README.md
        DESTINATION ${TIBERLAN_DOC_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/engine/FORMAT.md DESTINATION ${TIBERLAN_DOC_DIR}
        RENAME definition-format.md)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/engine/examples/ DESTINATION ${TIBERLAN_DOC_DIR}/examples)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/print/reports/resources/
        DESTINATION ${TIBERLAN_SHARE_DIR}/templates FILES_MATCHING PATTERN "*.fr3")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The summary is the first line; CPack indents these lines below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "TiberlanPrint prints, previews and exports the reports of a gas-chromatography
workstation (PDF, RTF, HTML, pictures, spreadsheets, text, LIMS XML); the
workstation hands each job over in shared memory. libTiberlanProc.so finds and
integrates the peaks of a chromatogram. tiberlan-host plays the workstation's
part, so every job can be run on one machine; tiberlan-report renders report
definitions from the command line.")
# Libraries from dpkg-shlibdeps; what is loaded at run time rather than linked is named here:
# Cyrillic fonts for every report, and Qt's picture plugins for the image exports.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-image-formats-plugins, libqt6svg6, cups-client")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups, printer-driver-cups-pdf, libreoffice-calc-nogui")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The processing library in the system's library folder: the loader cache is renewed by trigger.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/debian/triggers)
include(CPack)
