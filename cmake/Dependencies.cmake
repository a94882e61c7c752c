# Third-party libraries the library itself links. Everything is collected on
# the interface target fk_deps.
add_library(fk_deps INTERFACE)

# libjpeg-turbo through its libjpeg API (level 62). Natively Debian's
# libjpeg62-turbo-dev. The DLL links a static cross-build of the same sources,
# and the fuzz build an instrumented static build, each made once under its
# build folder by scripts/libjpeg.sh.
if(WIN32 OR FK_BUILD_FUZZERS)
  if(WIN32)
    set(fk_jpeg_flavour windows)
  else()
    set(fk_jpeg_flavour fuzz)
  endif()
  set(FK_JPEG_DIR ${CMAKE_BINARY_DIR}/_deps/libjpeg-turbo)
  if(NOT EXISTS ${FK_JPEG_DIR}/install/lib/libjpeg.a)
    message(STATUS "Building libjpeg-turbo (${fk_jpeg_flavour}) into ${FK_JPEG_DIR}")
    execute_process(COMMAND bash ${FK_ROOT}/scripts/libjpeg.sh ${fk_jpeg_flavour} ${FK_JPEG_DIR}
                    RESULT_VARIABLE fk_jpeg_result)
    if(NOT fk_jpeg_result EQUAL 0)
      message(FATAL_ERROR "libjpeg-turbo build failed (${fk_jpeg_result})")
    endif()
  endif()
  add_library(fk_jpeg STATIC IMPORTED)
  set_target_properties(fk_jpeg PROPERTIES
    IMPORTED_LOCATION ${FK_JPEG_DIR}/install/lib/libjpeg.a
    INTERFACE_INCLUDE_DIRECTORIES ${FK_JPEG_DIR}/install/include)
  target_link_libraries(fk_deps INTERFACE fk_jpeg)
else()
  find_package(JPEG REQUIRED)
  target_link_libraries(fk_deps INTERFACE JPEG::JPEG)
endif()

# Windows system libraries used by the media and still-image code.
set(FK_WIN_LIBS gdiplus strmiids ole32 oleaut32 uuid propsys shlwapi ws2_32)
