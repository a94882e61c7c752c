# cmake --install: the public header, the library (libframekit.so with its
# SONAME and version on Linux; framekit.dll with its import library and .def
# on Windows), a CMake package (find_package(framekit) gives
# framekit::framekit) and a pkg-config file (framekit.pc).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(FK_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/framekit)

install(TARGETS framekit EXPORT framekitTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${FK_ROOT}/include/framekit.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(WIN32)
  # For toolchains that make their own import library from it.
  install(FILES ${FK_DEF} DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()

install(EXPORT framekitTargets NAMESPACE framekit:: DESTINATION ${FK_CMAKE_DIR})
configure_package_config_file(${FK_ROOT}/cmake/framekitConfig.cmake.in
  ${CMAKE_BINARY_DIR}/framekitConfig.cmake INSTALL_DESTINATION ${FK_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/framekitConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/framekitConfig.cmake ${CMAKE_BINARY_DIR}/framekitConfigVersion.cmake
  DESTINATION ${FK_CMAKE_DIR})

# The .pc file finds the prefix from its own place, so that it stays right
# for any prefix given to cmake --install.
file(RELATIVE_PATH FK_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" FK_PC_TO_PREFIX "${FK_PC_TO_PREFIX}")
configure_file(${FK_ROOT}/cmake/framekit.pc.in ${CMAKE_BINARY_DIR}/framekit.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/framekit.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
