# fk_header_exports(<header> <out-var>): the names of the functions the public
# header declares on lines that start with FK_API, sorted, without repeats.
function(fk_header_exports header out)
  file(READ ${header} text)
  string(REGEX MATCHALL "\nFK_API[^;(]*[ *]([A-Za-z_][A-Za-z_0-9]*)[ ]*\\(" decls "${text}")
  set(names)
  foreach(d IN LISTS decls)
    string(REGEX REPLACE ".*[ *]([A-Za-z_][A-Za-z_0-9]*)[ ]*\\($" "\\1" n "${d}")
    list(APPEND names ${n})
  endforeach()
  list(REMOVE_DUPLICATES names)
  list(SORT names)
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# fk_export_ordinal(<ordinal-list> <name> <out-var>): the fixed ordinal of an
# export, or an empty string.
function(fk_export_ordinal list name out)
  file(STRINGS ${list} lines REGEX "^[0-9]+[ \t]+${name}$")
  set(ord "")
  if(lines)
    string(REGEX MATCH "^[0-9]+" ord "${lines}")
  endif()
  set(${out} "${ord}" PARENT_SCOPE)
endfunction()
