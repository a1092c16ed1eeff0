# Debian packages of the Linux build (CPack, one package a component of
# cmake/VelmoraInstall.cmake; scripts/package.sh deb builds them):
#   libvelmora1      runtime  the three shared libraries
#   libvelmora-dev   dev      headers, libX.so links, .pc, CMake files,
#                             man pages (3), samples
#   velmora-tools    tools    the programs, man pages (1), the help page
#   libsane-velmora  sane     the SANE backend, its configuration files
#                             in /etc/sane.d (conffiles), man page (5)
# dpkg-shlibdeps finds what the binaries link; what they load by name at
# run time it cannot see, so that is stated here: VelmoraDll loads Carvell
# and Scalio (one package), the programs load VelmoraDll or Carvell, the
# SANE backend Carvell and Scalio, and is itself loaded by libsane1's dll
# backend, which reads its name from dll.d. Components added elsewhere
# become packages too (below).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR "Velmora")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_PACKAGE_CONTACT "Velmora kit maintainers <kit@velmora.example>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
get_cmake_property(CPACK_COMPONENTS_ALL COMPONENTS)
list(REMOVE_ITEM CPACK_COMPONENTS_ALL Unspecified)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(velmora_exact "(= ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})")

# The runtime package's control files: shlibs (a program linked against
# one of the libraries depends on this version or later) and an ldconfig
# trigger in place of maintainer scripts.
set(debian_work ${CMAKE_BINARY_DIR}/packaging/debian)
set(shlibs "")
foreach(library IN LISTS VELMORA_LIBRARIES)
  string(APPEND shlibs "lib${library} ${PROJECT_VERSION_MAJOR} ${VELMORA_RUNTIME_PACKAGE} (>= ${PROJECT_VERSION})\n")
endforeach()
file(WRITE ${debian_work}/control/shlibs "${shlibs}")
file(WRITE ${debian_work}/control/triggers "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${debian_work}/control/shlibs ${debian_work}/control/triggers)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The SANE backend: its configuration files are the administrator's to
# edit, so dpkg keeps their changes (conffiles).
if(TARGET sane-velmora)
  set(VELMORA_SANE_PACKAGE libsane-velmora)
  set(CPACK_DEBIAN_SANE_PACKAGE_NAME ${VELMORA_SANE_PACKAGE})
  set(CPACK_DEBIAN_SANE_PACKAGE_SECTION graphics)
  set(CPACK_DEBIAN_SANE_PACKAGE_DEPENDS "${VELMORA_RUNTIME_PACKAGE} ${velmora_exact}, libsane1")
  file(WRITE ${debian_work}/control/sane/conffiles
    "${VELMORA_SANE_CONFIG_DIR}/dll.d/velmora\n${VELMORA_SANE_CONFIG_DIR}/velmora.conf\n")
  set(CPACK_DEBIAN_SANE_PACKAGE_CONTROL_EXTRA ${debian_work}/control/sane/conffiles)
  set(CPACK_DEBIAN_SANE_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  set(CPACK_COMPONENT_SANE_DESCRIPTION "MRK-4400 card unit kit: SANE backend
The SANE backend velmora: scanimage, simple-scan, XSane, gscan2pdf and
python3-sane acquire cards from the MRK-4400 desktop identity-card unit
through libsane, a frame a side of the card (8-bit grey, deskewed and
cropped, or as the unit sent it), with the unit's sensors as read-only
options. See sane-velmora(5).")
endif()

# A component added elsewhere is the package
# velmora-<component> on this version of the runtime libraries, with a
# copyright file, unless its own files set these.
foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER ${component} upper)
  if(component MATCHES "^(runtime|dev|tools)$")
    continue()
  endif()
  if(NOT CPACK_DEBIAN_${upper}_PACKAGE_NAME)
    set(CPACK_DEBIAN_${upper}_PACKAGE_NAME velmora-${component})
  endif()
  if(NOT DEFINED CPACK_DEBIAN_${upper}_PACKAGE_DEPENDS)
    set(CPACK_DEBIAN_${upper}_PACKAGE_DEPENDS "${VELMORA_RUNTIME_PACKAGE} ${velmora_exact}")
  endif()
  if(NOT CPACK_DEBIAN_${upper}_PACKAGE_SECTION)
    set(CPACK_DEBIAN_${upper}_PACKAGE_SECTION misc)
  endif()
  if(NOT CPACK_COMPONENT_${upper}_DESCRIPTION)
    set(CPACK_COMPONENT_${upper}_DESCRIPTION "MRK-4400 card unit kit: ${component}
The ${component} part of the kit for the MRK-4400 desktop identity-card
unit, on the kit's runtime libraries.")
  endif()
  set(VELMORA_${upper}_PACKAGE ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  install(FILES ${CMAKE_BINARY_DIR}/packaging/copyright
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${VELMORA_${upper}_PACKAGE} COMPONENT ${component})
endforeach()

# Each package's Debian changelog, one entry for this version.
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER ${component} upper)
  set(package ${VELMORA_${upper}_PACKAGE})
  set(changelog ${debian_work}/${package}/changelog.Debian)
  file(WRITE ${changelog} "${package} (${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}) unstable; urgency=medium

  * Version ${PROJECT_VERSION} of the Velmora kit (CHANGELOG.md of its
    sources says what changed).

 -- ${CPACK_PACKAGE_CONTACT}  ${changelog_date}
")
  execute_process(COMMAND ${VELMORA_GZIP} -9 -n -f ${changelog} COMMAND_ERROR_IS_FATAL ANY)
  install(FILES ${changelog}.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()
# Said to lintian where the packages are built: they are not uploads to
# Debian, so no bug of Debian's is closed by their first version; and one
# runtime package holds the three libraries, not one package a SONAME:
# they are one product that loads itself by name at run time, and a device
# library with a Carvell or Scalio of another version is not a
# combination anyone tests.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  foreach(component IN LISTS CPACK_COMPONENTS_ALL)
    string(TOUPPER ${component} upper)
    set(package ${VELMORA_${upper}_PACKAGE})
    set(overrides "${package}: initial-upload-closes-no-bugs *\n")
    if(component STREQUAL "runtime")
      string(APPEND overrides "${package}: package-name-doesnt-match-sonames *\n")
    endif()
    file(WRITE ${debian_work}/lintian/${package} "${overrides}")
    install(FILES ${debian_work}/lintian/${package}
      DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides COMPONENT ${component})
  endforeach()
endif()

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${VELMORA_RUNTIME_PACKAGE})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "MRK-4400 card unit kit: runtime libraries
The host-side libraries of the MRK-4400 desktop identity-card unit:
libVelmoraDll opens the unit through the still-image driver, reports its
status and reads a scanned card into deskewed, cropped 8-bit grey BMP
files; libCarvell finds, deskews and crops the card in a scan; libScalio
scales pictures. The device library loads the other two at run time.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME ${VELMORA_DEV_PACKAGE})
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "${VELMORA_RUNTIME_PACKAGE} ${velmora_exact}")
set(CPACK_COMPONENT_DEV_DESCRIPTION "MRK-4400 card unit kit: development files
Headers (include/velmora), pkg-config files (velmora-device,
velmora-carvell, velmora-scalio), the CMake package Velmora
(find_package(Velmora 1.0 CONFIG)), manual pages of the C API and samples
in C, C# and Python for the MRK-4400 kit's libraries.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME ${VELMORA_TOOLS_PACKAGE})
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "${VELMORA_RUNTIME_PACKAGE} ${velmora_exact}")
set(CPACK_DEBIAN_TOOLS_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_COMPONENT_TOOLS_DESCRIPTION "MRK-4400 card unit kit: programs
velmora-scan reads one card from the unit into BMP files; velmora-demo is
the operator's dialog; velmora-bridge serves the unit to browser
applications on the same machine (HTTP on loopback, with an operator
console); carvell deskews and crops card pictures from files;
velmora-unitsim simulates the unit for development without hardware;
velmora-synthscan writes synthetic card scans.")
include(CPack)
