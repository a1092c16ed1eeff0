# The Windows SDK (Velmora-SDK-<version>-win32.zip): what the Windows build
# installs (component sdk) and CPack zips, in one folder named like the zip:
#   bin/      the DLLs, VelmoraDemo.exe, carvell.exe, velmora-scan.exe,
#             velmora-bridge.exe (the web bridge, for integrators with a
#             browser front end) and Velmora.chm, stripped, each with a
#             debug link to
#   debug/    its debug information (<file>.debug)
#   include/  the public headers
#   lib/      per DLL an MSVC import library (X.lib, COFF, llvm-dlltool)
#             and a mingw one (libX.dll.a, dlltool), both resolving the
#             headers' __stdcall names (OpenUSBPort@0) to the plain exports
#   samples/  C, C# and Python
#   LICENSE, CHANGELOG.md, README.txt
# Nothing else: scripts/package.sh win32 builds what it needs and runs
# CPack; tests/kit/sdk checks the zip.
set(VELMORA_SDK_LIBRARIES VelmoraDll Carvell Scalio)
set(VELMORA_SDK_PROGRAMS VelmoraDemo carvell velmora-scan)
if(TARGET velmora-bridge)
  list(APPEND VELMORA_SDK_PROGRAMS velmora-bridge)
endif()
set(VELMORA_SDK_NAME Velmora-SDK-${PROJECT_VERSION}-win32)
set(VELMORA_SDK_WORK ${CMAKE_BINARY_DIR}/sdk)
set(VELMORA_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)

find_program(VELMORA_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14)
find_program(VELMORA_MINGW_DLLTOOL NAMES ${VELMORA_MINGW_PREFIX}-dlltool REQUIRED)
find_program(VELMORA_MINGW_OBJCOPY NAMES ${VELMORA_MINGW_PREFIX}-objcopy REQUIRED)
if(NOT VELMORA_LLVM_DLLTOOL)
  message(STATUS "llvm-dlltool not found (Debian: llvm): the SDK has no MSVC import libraries")
endif()

# Import libraries from the libraries' own .def files: each "Name =
# Name@N" line becomes "Name@N", and --kill-at (-k) makes the import name
# the plain one.
set(import_libraries "")
foreach(library IN LISTS VELMORA_SDK_LIBRARIES)
  get_target_property(def_file ${library} VELMORA_DEF_FILE)
  file(STRINGS ${def_file} def_lines)
  set(decorated "")
  foreach(line IN LISTS def_lines)
    if(line MATCHES "^[ \t]*([A-Za-z_][A-Za-z0-9_]*)[ \t]*=[ \t]*([A-Za-z_][A-Za-z0-9_]*@[0-9]+)")
      string(APPEND decorated "  ${CMAKE_MATCH_2}\n")
    endif()
  endforeach()
  set(import_def ${VELMORA_SDK_WORK}/def/${library}.def)
  file(WRITE ${import_def} "LIBRARY ${library}.dll\nEXPORTS\n${decorated}")
  set(mingw_import ${VELMORA_SDK_WORK}/lib/lib${library}.dll.a)
  add_custom_command(OUTPUT ${mingw_import}
    COMMAND ${VELMORA_MINGW_DLLTOOL} -d ${import_def} -D ${library}.dll -l ${mingw_import} -k
    DEPENDS ${import_def} ${def_file}
    COMMENT "mingw import library lib${library}.dll.a")
  list(APPEND import_libraries ${mingw_import})
  if(VELMORA_LLVM_DLLTOOL)
    set(msvc_import ${VELMORA_SDK_WORK}/lib/${library}.lib)
    add_custom_command(OUTPUT ${msvc_import}
      COMMAND ${VELMORA_LLVM_DLLTOOL} -m i386 -d ${import_def} -D ${library}.dll -l ${msvc_import} -k
      DEPENDS ${import_def} ${def_file}
      COMMENT "MSVC import library ${library}.lib")
    list(APPEND import_libraries ${msvc_import})
  endif()
endforeach()
add_custom_target(velmora_import_libraries ALL DEPENDS ${import_libraries})
# Everything the zip holds, for scripts/package.sh.
add_custom_target(velmora_sdk_contents DEPENDS
  ${VELMORA_SDK_LIBRARIES} ${VELMORA_SDK_PROGRAMS} velmora_import_libraries velmora_help)

install(TARGETS ${VELMORA_SDK_LIBRARIES} ${VELMORA_SDK_PROGRAMS}
  RUNTIME DESTINATION bin COMPONENT sdk)
# The help is Velmora.chm where chmcmd compiled it (else Velmora.html).
install(FILES ${CMAKE_BINARY_DIR}/bin/$<IF:$<BOOL:${VELMORA_CHMCMD}>,Velmora.chm,Velmora.html>
  DESTINATION bin COMPONENT sdk)
# Each binary's debug information moves to debug/<file>.debug; the binary
# keeps a debug link to it (a debugger finds it beside the binary, or in a
# folder named with "set debug-file-directory").
set(stripped "")
foreach(target IN LISTS VELMORA_SDK_LIBRARIES VELMORA_SDK_PROGRAMS)
  list(APPEND stripped $<TARGET_FILE_NAME:${target}>)
endforeach()
install(CODE "
  set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  file(MAKE_DIRECTORY \"\${root}/debug\")
  foreach(name ${stripped})
    execute_process(COMMAND ${VELMORA_MINGW_OBJCOPY} --only-keep-debug bin/\${name} debug/\${name}.debug
      WORKING_DIRECTORY \"\${root}\" COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${VELMORA_MINGW_OBJCOPY} --strip-all --add-gnu-debuglink=debug/\${name}.debug bin/\${name}
      WORKING_DIRECTORY \"\${root}\" COMMAND_ERROR_IS_FATAL ANY)
  endforeach()" COMPONENT sdk)

file(GLOB public_headers ${CMAKE_SOURCE_DIR}/include/*.h)
install(FILES ${public_headers} DESTINATION include COMPONENT sdk)
install(FILES ${import_libraries} DESTINATION lib COMPONENT sdk)
# The samples; the C sample's CMakeLists.txt is for the Linux install.
install(DIRECTORY ${VELMORA_PACKAGING_DIR}/samples/ DESTINATION samples COMPONENT sdk
  PATTERN CMakeLists.txt EXCLUDE)
configure_file(${VELMORA_PACKAGING_DIR}/windows/README.txt.in ${VELMORA_SDK_WORK}/README.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/CHANGELOG.md ${VELMORA_SDK_WORK}/README.txt
  DESTINATION . COMPONENT sdk)

# CPack: the zip of the sdk component alone, in a folder of its name. The
# install step does not build the whole tree first (tests included):
# scripts/package.sh builds velmora_sdk_contents.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Velmora-SDK)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME ${VELMORA_SDK_NAME})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL sdk)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_ARCHIVE_FILE_NAME ${VELMORA_SDK_NAME})
include(CPack)
