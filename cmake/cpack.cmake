# CPack: `cpack -G DEB` in the build directory packages the default install (the
# commands, the core library and its headers, the CMake and pkg-config files, the man
# pages; not the Python module) as a Debian package installing under /usr. Its
# dependencies are those dpkg-shlibdeps finds for the installed programs: the C++
# runtime, zlib (velquor-profile), and Open MPI in an MPI build.
set(CPACK_PACKAGE_NAME velquor)
set(CPACK_PACKAGE_VERSION ${VELQUOR_VERSION})
set(CPACK_PACKAGE_VENDOR "The Velquor developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3-node motif (triad) census of directed networks")
set(CPACK_PACKAGE_DESCRIPTION "Velquor counts the 13 connected 3-node motif classes of a directed network \
(velquor) and its full 16-type triad census with per-node roles and significance against \
randomised networks (velquor-profile). Includes the census core as a static C++ library \
with its headers, a CMake package (velquor::core) and a pkg-config file.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Velquor developers <velquor@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
