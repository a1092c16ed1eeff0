# Reads the version resource of a Windows DLL or EXE back with windres and
# checks that it names the kit's version (numbers and texts), the file's
# own name and a description.
#   cmake -DWINDRES=... -DBINARY=file -DVERSION=1.2.3 -P check_version_resource.cmake
execute_process(COMMAND ${WINDRES} -i ${BINARY} -O rc
  OUTPUT_VARIABLE rc ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "windres cannot read ${BINARY}: ${errors}")
endif()
string(REPLACE "." ", " numbers "${VERSION}")
get_filename_component(file_name ${BINARY} NAME)
set(expected
  "FILEVERSION ${numbers}, 0"
  "PRODUCTVERSION ${numbers}, 0"
  "VALUE \"FileVersion\", \"${VERSION}\""
  "VALUE \"ProductVersion\", \"${VERSION}\""
  "VALUE \"OriginalFilename\", \"${file_name}\""
  "VALUE \"ProductName\", \"Velmora")
foreach(line IN LISTS expected)
  string(FIND "${rc}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${file_name}: the version resource lacks '${line}':\n${rc}")
  endif()
endforeach()
if(NOT rc MATCHES "VALUE \"FileDescription\", \"[^\"]+\"")
  message(FATAL_ERROR "${file_name}: no file description:\n${rc}")
endif()
message(STATUS "${file_name}: version resource ${VERSION}")
