# CPack: `cpack -G DEB` in the build directory packages the default install (the
# commands, the core library and its headers, the CMake and pkg-config files, the man
# pages) as the Debian package velquor installing under /usr, and, when the Python
# module is built, its component as a second package, python3-velquor (the packages
# velquor and _nx_velquor with their metadata, for the Python version it was built
# for). Their dependencies are those dpkg-shlibdeps finds for the installed programs: the
# C library and the shared libraries velquor-profile links (expat, ISA-L or zlib,
# GMP), and Open MPI in an MPI build (velquor itself is static where the build could link it
# so, and both commands carry their own C++ runtime); python3-velquor's also the
# interpreter of its minor version.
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
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME velquor)
if(TARGET _velquor)
  set(CPACK_COMPONENTS_ALL Unspecified python)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-velquor)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "${VELQUOR_PYTHON_DEB_DEPENDS}")
  set(CPACK_COMPONENT_PYTHON_DESCRIPTION "The Python package velquor (a NetworkX backend) over the census core")
else()
  set(CPACK_COMPONENTS_ALL Unspecified)
endif()
include(CPack)
