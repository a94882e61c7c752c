# Third-party libraries the library itself links. Everything is collected on
# the interface target fk_deps.
add_library(fk_deps INTERFACE)

# libjpeg-turbo through its libjpeg API (level 62). Natively Debian's
# libjpeg62-turbo-dev; for the DLL a static cross-build of the same sources,
# made once under the build folder by scripts/jpeg-win.sh.
if(WIN32)
  set(FK_JPEG_WIN_DIR ${CMAKE_BINARY_DIR}/_deps/libjpeg-turbo)
  if(NOT EXISTS ${FK_JPEG_WIN_DIR}/install/lib/libjpeg.a)
    message(STATUS "Cross-building libjpeg-turbo into ${FK_JPEG_WIN_DIR}")
    execute_process(COMMAND bash ${FK_ROOT}/scripts/jpeg-win.sh ${FK_JPEG_WIN_DIR}
                    RESULT_VARIABLE fk_jpeg_result)
    if(NOT fk_jpeg_result EQUAL 0)
      message(FATAL_ERROR "libjpeg-turbo cross-build failed (${fk_jpeg_result})")
    endif()
  endif()
  add_library(fk_jpeg STATIC IMPORTED)
  set_target_properties(fk_jpeg PROPERTIES
    IMPORTED_LOCATION ${FK_JPEG_WIN_DIR}/install/lib/libjpeg.a
    INTERFACE_INCLUDE_DIRECTORIES ${FK_JPEG_WIN_DIR}/install/include)
  target_link_libraries(fk_deps INTERFACE fk_jpeg)
else()
  find_package(JPEG REQUIRED)
  target_link_libraries(fk_deps INTERFACE JPEG::JPEG)
endif()

# Windows system libraries used by the media and still-image code.
set(FK_WIN_LIBS gdiplus)
