# info: reads a chromatogram stream file and prints it.
target_link_libraries(tiberlan-host PRIVATE tiberlan::loader tiberlan::loader_json)
