# fk_exports_in_text(<text> <out-var>): the names of the functions declared on
# lines of <text> that start with FK_API, sorted, without repeats.
function(fk_exports_in_text text out)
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

# fk_header_exports(<header> <out-var>): the names of the functions the public
# header declares on lines that start with FK_API, sorted, without repeats.
function(fk_header_exports header out)
  file(READ ${header} text)
  fk_exports_in_text("${text}" names)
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

# fk_header_dll_only_exports(<header> <out-var>): the exports declared between
# the lines "#if defined(_WIN32) /* DLL only */" and "#endif /* DLL only */",
# which only the Windows DLL has.
function(fk_header_dll_only_exports header out)
  file(READ ${header} text)
  set(begin_marker "#if defined(_WIN32) /* DLL only */")
  set(end_marker "#endif /* DLL only */")
  set(blocks "")
  string(FIND "${text}" "${begin_marker}" b)
  while(NOT b EQUAL -1)
    string(SUBSTRING "${text}" ${b} -1 rest)
    string(FIND "${rest}" "${end_marker}" e)
    if(e EQUAL -1)
      message(FATAL_ERROR "unterminated DLL-only block in ${header}")
    endif()
    string(SUBSTRING "${rest}" 0 ${e} block)
    string(APPEND blocks "${block}")
    string(SUBSTRING "${rest}" ${e} -1 text)
    string(FIND "${text}" "${begin_marker}" b)
  endwhile()
  fk_exports_in_text("${blocks}" names)
  set(${out} ${names} PARENT_SCOPE)
endfunction()
