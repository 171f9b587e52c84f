# process: runs libTiberlanProc.so (loaded with dlopen, as the workstation does) over a
# chromatogram file and writes it with its peaks.
target_link_libraries(tiberlan-host PRIVATE tiberlan_synth tiberlan::loader ${CMAKE_DL_LIBS})
if(TARGET TiberlanProc)
  target_compile_definitions(tiberlan-host PRIVATE
    TIBERLAN_PROC_BUILD_PATH="$<TARGET_FILE:TiberlanProc>")
  add_dependencies(tiberlan-host TiberlanProc)
endif()
