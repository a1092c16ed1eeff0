# velmora_def_exports(DEF_FILE OUT_VAR): the names listed under EXPORTS in
# a module-definition (.def) file, the first word of each line
# ("Carvell = Carvell@24" gives Carvell). Used by the build (the Linux
# version scripts) and by the export tests, in script mode too.
function(velmora_def_exports def_file out_var)
  file(STRINGS ${def_file} def_lines)
  set(names "")
  set(in_exports FALSE)
  foreach(line IN LISTS def_lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "EXPORTS")
      set(in_exports TRUE)
    elseif(in_exports AND line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)")
      list(APPEND names ${CMAKE_MATCH_1})
    endif()
  endforeach()
  set(${out_var} ${names} PARENT_SCOPE)
endfunction()
