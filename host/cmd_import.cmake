# import and export-aia: chromatograms of other systems (AIA/ANDI netCDF through libnetcdf,
# delimited text) in and out; the sources are in import/.
find_package(PkgConfig REQUIRED)
pkg_check_modules(NETCDF REQUIRED IMPORTED_TARGET netcdf)
target_link_libraries(tiberlan-host PRIVATE PkgConfig::NETCDF tiberlan::loader tiberlan::records)
