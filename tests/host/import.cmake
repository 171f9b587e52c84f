# Chromatograms of other systems in and out through tiberlan-host (import, process, export-aia),
# against an independent AIA writer and reader (python3-netcdf4), and printed end to end.
if(TARGET tiberlan-host)
  find_package(Qt6 REQUIRED COMPONENTS Core)
  tiberlan_add_test(host_import_test SOURCES import_test.cpp LIBS tiberlan::loader Qt6::Core)
  target_include_directories(host_import_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/end-to-end)
  target_compile_definitions(host_import_test PRIVATE HOST_PATH="$<TARGET_FILE:tiberlan-host>"
    PRINT_PATH="" AIA_WRITER="${CMAKE_CURRENT_SOURCE_DIR}/aia_writer.py")
  add_dependencies(host_import_test tiberlan-host)
endif()
# From an imported AIA file to the PDF report and the LIMS document.
if(TARGET tiberlan-host AND TARGET TiberlanPrint)
  tiberlan_add_test(host_import_print_test SOURCES import_print_test.cpp LIBS Qt6::Core)
  target_include_directories(host_import_print_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/end-to-end)
  target_compile_definitions(host_import_print_test PRIVATE
    HOST_PATH="$<TARGET_FILE:tiberlan-host>" PRINT_PATH="$<TARGET_FILE:TiberlanPrint>"
    AIA_WRITER="${CMAKE_CURRENT_SOURCE_DIR}/aia_writer.py")
  add_dependencies(host_import_print_test tiberlan-host TiberlanPrint)
endif()
