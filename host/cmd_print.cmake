# tiberlan-host print: the workstation side of a print job.
if(TARGET tiberlan::loader AND TARGET tiberlan::exchange_core)
  find_package(Qt6 REQUIRED COMPONENTS Core Gui)
  target_link_libraries(tiberlan-host PRIVATE tiberlan::exchange_core tiberlan::loader
                        tiberlan::records_util Qt6::Gui)
  if(TARGET TiberlanPrint)
    # The program the job starts unless told otherwise; built with the host.
    target_compile_definitions(tiberlan-host PRIVATE
      TIBERLAN_PRINT_BUILD_PATH="$<TARGET_FILE:TiberlanPrint>")
    add_dependencies(tiberlan-host TiberlanPrint)
  endif()
else()
  set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/cmd_print.cpp PROPERTIES
                              HEADER_FILE_ONLY ON)
endif()
