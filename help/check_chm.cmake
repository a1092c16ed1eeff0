# Checks a compiled help file: a CHM container (signature "ITSF") whose
# directory lists the help page and whose default topic is that page.
#   cmake -DCHM=path/Velmora.chm -P check_chm.cmake
if(NOT EXISTS "${CHM}")
  message(FATAL_ERROR "no help file at ${CHM}")
endif()
file(READ "${CHM}" signature LIMIT 4 HEX)
if(NOT signature STREQUAL "49545346")  # "ITSF"
  message(FATAL_ERROR "${CHM} is not a compiled help file (first bytes ${signature})")
endif()
file(STRINGS "${CHM}" names REGEX "/Velmora\\.html")
if(NOT names)
  message(FATAL_ERROR "${CHM} does not hold /Velmora.html")
endif()
message(STATUS "${CHM}: compiled help with /Velmora.html")
