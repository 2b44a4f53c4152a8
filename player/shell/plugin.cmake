# The plug-in the host loads: the whole player core in one shared library,
# build/lib/libTovrelPlayer.so, exporting only the item's entry points (TovrelPlayer.map).
add_library(TovrelPlayer SHARED ${CMAKE_CURRENT_LIST_DIR}/PluginExports.cpp)
target_link_libraries(TovrelPlayer PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,tovrel_player_core>")
target_link_options(TovrelPlayer PRIVATE
  "-Wl,--version-script=${CMAKE_CURRENT_LIST_DIR}/TovrelPlayer.map" "-Wl,--no-undefined")
set_target_properties(TovrelPlayer PROPERTIES
  OUTPUT_NAME TovrelPlayer
  LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/TovrelPlayer.map)
