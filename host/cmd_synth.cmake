# synth: synthetic chromatograms with ground truth, written as chromatogram streams.
target_link_libraries(tiberlan-host PRIVATE tiberlan_synth tiberlan::loader)
