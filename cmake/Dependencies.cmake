# Third-party libraries the library itself links. Everything is collected on
# the interface target fk_deps.
add_library(fk_deps INTERFACE)

# Windows system libraries used by the media and still-image code.
set(FK_WIN_LIBS)
