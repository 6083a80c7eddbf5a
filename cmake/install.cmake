# Installation and packaging: `cmake --install <build> --prefix P` puts the two commands
# into P/bin, the census core (velquor_core, a static library) into P/lib with its public
# headers, the core's, in one folder P/include/velquor (consumers include
# <velquor/census.h> with P/include on their include path), the CMake package velquor (imported target
# velquor::core), the pkg-config file velquor.pc and the man pages. `cpack -G DEB` in the
# build directory makes the Debian package of the same files.
#
# The Python module has its own component (python/CMakeLists.txt), kept out of this
# default install because it goes into the interpreter's site-packages, not under P:
# `cmake --install <build> --component python`.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The version of project() in CMakeLists.txt, the one the commands print.
set(VELQUOR_VERSION ${PROJECT_VERSION})

set(VELQUOR_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/velquor)
set(VELQUOR_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/velquor)

# The atlas of the 4-node classes and their node positions, with the docs; velquor-profile
# names its installed place (velquor_paths.h).
install(FILES ${PROJECT_SOURCE_DIR}/docs/quad-classes.svg DESTINATION ${CMAKE_INSTALL_DOCDIR})
set(VELQUOR_QUAD_ATLAS ${CMAKE_INSTALL_FULL_DOCDIR}/quad-classes.svg)
configure_file(${PROJECT_SOURCE_DIR}/cmake/velquor_paths.h.in ${PROJECT_BINARY_DIR}/generated/velquor_paths.h @ONLY)

# The commands.
install(TARGETS velquor velquor-profile RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The census core and its headers, flat in include/velquor as they include each other by
# file name; each includes only the standard library and other headers of this list.
target_include_directories(velquor_core PUBLIC $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_compile_features(velquor_core PUBLIC cxx_std_17)
set_target_properties(velquor_core PROPERTIES EXPORT_NAME core)
install(TARGETS velquor_core EXPORT velquorTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
set(VELQUOR_PUBLIC_HEADERS census.h closed_triples.h link_table.h uint128.h threads.h parallel_count.h roles.h rank_share.h
  full_census.h quad_classes.h quad_census.h quad_roles.h)
list(TRANSFORM VELQUOR_PUBLIC_HEADERS PREPEND ${PROJECT_SOURCE_DIR}/core/ OUTPUT_VARIABLE velquor_public_header_files)
install(FILES ${velquor_public_header_files} DESTINATION ${VELQUOR_INSTALL_INCLUDEDIR})

# find_package(velquor): velquor::core, with the version file (same major version).
install(EXPORT velquorTargets NAMESPACE velquor:: FILE velquorTargets.cmake
  DESTINATION ${VELQUOR_INSTALL_CMAKEDIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/velquorConfig.cmake.in
  ${PROJECT_BINARY_DIR}/velquorConfig.cmake INSTALL_DESTINATION ${VELQUOR_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/velquorConfigVersion.cmake
  VERSION ${VELQUOR_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/velquorConfig.cmake ${PROJECT_BINARY_DIR}/velquorConfigVersion.cmake
  DESTINATION ${VELQUOR_INSTALL_CMAKEDIR})

# velquor.pc, relocatable: its prefix is found from the file's own place.
file(RELATIVE_PATH VELQUOR_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" VELQUOR_PC_TO_PREFIX "${VELQUOR_PC_TO_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/velquor.pc.in ${PROJECT_BINARY_DIR}/velquor.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/velquor.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The man pages, their version configured in (man/*.1.in into <build>/man).
foreach(page velquor.1 velquor-profile.1)
  configure_file(${PROJECT_SOURCE_DIR}/man/${page}.in ${PROJECT_BINARY_DIR}/man/${page} @ONLY)
endforeach()
install(FILES ${PROJECT_BINARY_DIR}/man/velquor.1 ${PROJECT_BINARY_DIR}/man/velquor-profile.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

include(${PROJECT_SOURCE_DIR}/cmake/cpack.cmake)
