# Install rules of the kit (cmake --install), Linux: GNUInstallDirs
# folders in three components, which are also the Debian packages
# (cmake/VelmoraPackage.cmake):
#   runtime  the three shared libraries (SONAME files)
#   dev      headers under include/velmora/, the libX.so links, pkg-config
#            files, the CMake package Velmora, man pages of section 3, the
#            samples
#   tools    the programs, their man pages (section 1), the help page
#   sane     the SANE backend and its configuration (sane/CMakeLists.txt),
#            its man page sane-velmora(5)
# The Windows build installs the SDK's layout instead
# (cmake/VelmoraSdk.cmake).
include(GNUInstallDirs)

set(VELMORA_LIBRARIES VelmoraDll Carvell Scalio)
set(VELMORA_PROGRAMS carvell velmora-scan velmora-synthscan velmora-unitsim velmora-demo velmora-bridge)
set(VELMORA_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
# Debian package names of the components, also the folders of their
# documents under share/doc.
set(VELMORA_RUNTIME_PACKAGE libvelmora${PROJECT_VERSION_MAJOR})
set(VELMORA_DEV_PACKAGE libvelmora-dev)
set(VELMORA_TOOLS_PACKAGE velmora-tools)

# The libraries find each other at run time beside themselves (each loads
# the next by name), and the programs find them in the installed lib
# folder; neither needs a search path where the lib folder is the
# system's own.
set(VELMORA_INSTALL_FULL_LIBDIR ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR})
list(FIND CMAKE_C_IMPLICIT_LINK_DIRECTORIES "${VELMORA_INSTALL_FULL_LIBDIR}" system_libdir)
file(RELATIVE_PATH bin_to_lib ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR} ${VELMORA_INSTALL_FULL_LIBDIR})
foreach(library IN LISTS VELMORA_LIBRARIES)
  set_target_properties(${library} PROPERTIES BUILD_RPATH "$ORIGIN")
  if(system_libdir EQUAL -1)
    set_target_properties(${library} PROPERTIES INSTALL_RPATH "$ORIGIN")
  endif()
  target_include_directories(${library} INTERFACE
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/velmora>)
endforeach()

install(TARGETS ${VELMORA_LIBRARIES} EXPORT VelmoraTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev)
file(GLOB public_headers ${CMAKE_SOURCE_DIR}/include/*.h)
install(FILES ${public_headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/velmora COMPONENT dev)

set(installed_programs "")
foreach(program IN LISTS VELMORA_PROGRAMS)
  if(TARGET ${program})
    list(APPEND installed_programs ${program})
    if(system_libdir EQUAL -1)
      set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/${bin_to_lib}")
    endif()
  endif()
endforeach()
install(TARGETS ${installed_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)

# The help page, which velmora-demo looks for beside itself and then here.
set(VELMORA_HELP_DIR ${CMAKE_INSTALL_DATADIR}/velmora)
install(FILES ${CMAKE_SOURCE_DIR}/help/Velmora.html DESTINATION ${VELMORA_HELP_DIR} COMPONENT tools)
if(TARGET velmora_demo_qt)
  file(RELATIVE_PATH bin_to_help ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}
    ${CMAKE_INSTALL_PREFIX}/${VELMORA_HELP_DIR})
  target_compile_definitions(velmora_demo_qt PRIVATE VELMORA_INSTALLED_HELP_FOLDER="${bin_to_help}")
endif()

# pkg-config files, relocatable: the prefix is found from the file's own
# folder.
set(VELMORA_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH pc_to_prefix ${CMAKE_INSTALL_PREFIX}/${VELMORA_PKGCONFIG_DIR} ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" pc_to_prefix "${pc_to_prefix}")
foreach(entry "device;VelmoraDll;MRK-4400 device library: port, status, card pictures"
              "carvell;Carvell;Card image library: finds, deskews and crops the card in a scan"
              "scalio;Scalio;Picture scaling library (area averaging)")
  list(GET entry 0 VELMORA_PC_NAME)
  list(GET entry 1 VELMORA_PC_LIBRARY)
  list(GET entry 2 VELMORA_PC_DESCRIPTION)
  set(VELMORA_PC_PREFIX "\${pcfiledir}/${pc_to_prefix}")
  set(pc_file ${CMAKE_BINARY_DIR}/packaging/velmora-${VELMORA_PC_NAME}.pc)
  configure_file(${VELMORA_PACKAGING_DIR}/pkgconfig/velmora.pc.in ${pc_file} @ONLY)
  install(FILES ${pc_file} DESTINATION ${VELMORA_PKGCONFIG_DIR} COMPONENT dev)
endforeach()

# The CMake package: find_package(Velmora 1.0 CONFIG) gives Velmora::VelmoraDll,
# Velmora::Carvell and Velmora::Scalio.
include(CMakePackageConfigHelpers)
set(VELMORA_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Velmora)
install(EXPORT VelmoraTargets NAMESPACE Velmora:: DESTINATION ${VELMORA_CMAKE_DIR} COMPONENT dev)
configure_package_config_file(${VELMORA_PACKAGING_DIR}/cmake/VelmoraConfig.cmake.in
  ${CMAKE_BINARY_DIR}/packaging/VelmoraConfig.cmake INSTALL_DESTINATION ${VELMORA_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/packaging/VelmoraConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/packaging/VelmoraConfig.cmake
  ${CMAKE_BINARY_DIR}/packaging/VelmoraConfigVersion.cmake
  DESTINATION ${VELMORA_CMAKE_DIR} COMPONENT dev)

# Man pages, compressed as man and Debian expect: section 1 for every
# program (tools), section 3 for the C API (dev), with a link for each
# exported function to its library's page, section 5 for the SANE backend
# (sane) where it is built.
find_program(VELMORA_GZIP gzip REQUIRED)
file(GLOB man_sources ${VELMORA_PACKAGING_DIR}/man/*.[135])
set(man_outputs "")
foreach(source IN LISTS man_sources)
  get_filename_component(name ${source} NAME)
  string(REGEX REPLACE ".*\\.([0-9])$" "\\1" section "${name}")
  if(section STREQUAL "5" AND NOT TARGET sane-velmora)
    continue()
  endif()
  set(output ${CMAKE_BINARY_DIR}/packaging/man/man${section}/${name}.gz)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging/man/man${section}
    COMMAND ${VELMORA_GZIP} -9 -n -c ${source} > ${output}
    DEPENDS ${source} VERBATIM)
  list(APPEND man_outputs ${output})
  if(section STREQUAL "1")
    install(FILES ${output} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tools)
  elseif(section STREQUAL "5")
    install(FILES ${output} DESTINATION ${CMAKE_INSTALL_MANDIR}/man5 COMPONENT sane)
  else()
    install(FILES ${output} DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 COMPONENT dev)
  endif()
endforeach()
add_custom_target(velmora_man_pages ALL DEPENDS ${man_outputs})
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging/man/man3)
foreach(library IN LISTS VELMORA_LIBRARIES)
  get_target_property(def_file ${library} VELMORA_DEF_FILE)
  velmora_def_exports(${def_file} functions)
  list(REMOVE_ITEM functions ${library})
  foreach(function IN LISTS functions)
    file(CREATE_LINK ${library}.3.gz ${CMAKE_BINARY_DIR}/packaging/man/man3/${function}.3.gz SYMBOLIC)
    install(FILES ${CMAKE_BINARY_DIR}/packaging/man/man3/${function}.3.gz
      DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 COMPONENT dev)
  endforeach()
endforeach()

# The samples for integrators, with the dev package's documents.
install(DIRECTORY ${VELMORA_PACKAGING_DIR}/samples/
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${VELMORA_DEV_PACKAGE}/samples COMPONENT dev)

# Each component's copyright file, as Debian wants it in every package.
configure_file(${VELMORA_PACKAGING_DIR}/debian/copyright.in ${CMAKE_BINARY_DIR}/packaging/copyright @ONLY)
foreach(component runtime dev tools)
  string(TOUPPER ${component} upper)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/copyright
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${VELMORA_${upper}_PACKAGE} COMPONENT ${component})
endforeach()
