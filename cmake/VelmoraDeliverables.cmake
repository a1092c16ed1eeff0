# The kit's deliverables as a product: each gets the kit's version (a
# version resource on Windows, a SONAME on Linux, --version), and the
# install rules and packages are made from this one list. Included by the
# top CMakeLists.txt after every folder has declared its targets.
velmora_product_version(VelmoraDll DESCRIPTION "MRK-4400 device library")
velmora_product_version(Carvell DESCRIPTION "Card image library: deskew and crop")
velmora_product_version(Scalio DESCRIPTION "Picture scaling library")
velmora_product_version(VelmoraDemo DESCRIPTION "MRK-4400 demo dialog")
velmora_product_version(velmora-demo DESCRIPTION "MRK-4400 demo dialog")
velmora_product_version(carvell DESCRIPTION "Deskews and crops card pictures from files")
velmora_product_version(velmora-scan DESCRIPTION "Reads one card from the unit into BMP files")
velmora_product_version(velmora-synthscan DESCRIPTION "Writes a synthetic card scan")
velmora_product_version(velmora-unitsim DESCRIPTION "Simulated MRK-4400 unit")
velmora_product_version(velmora-bridge DESCRIPTION "Serves the MRK-4400 unit to browser applications on this machine")
# carvell prints its version from the tool's core, which its tests share.
if(TARGET carvell_tool_core)
  target_link_libraries(carvell_tool_core PRIVATE velmora_version)
endif()
# The Linux layer looks installed libraries up by their SONAME.
target_link_libraries(velmora_platform PUBLIC velmora_version)

if(WIN32)
  include(VelmoraSdk)
else()
  include(VelmoraInstall)
  include(VelmoraPackage)
  # What the README's main job (scripts/run-demo.sh) runs, and only that.
  add_custom_target(velmora_main_job)
  foreach(target VelmoraDll Carvell Scalio velmora-unitsim velmora-scan velmora-demo velmora_help)
    if(TARGET ${target})
      add_dependencies(velmora_main_job ${target})
    endif()
  endforeach()
endif()
