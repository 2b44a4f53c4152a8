# Installation with the GNU folder layout: the programs in bin/, the plug-in and the platform
# library in the library folder, the player's data in share/tovrel/, the desktop entry and the
# icon in share/applications/ and share/icons/hicolor/. Everything is found relative to the
# programs' own place ($ORIGIN), so an installed tree works wherever it is moved.
include(GNUInstallDirs)

set(TOVREL_DATA_SUBDIR tovrel)
# From the programs' folder to the library and data folders, as the programs look them up.
file(RELATIVE_PATH TOVREL_BIN_TO_LIB /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${CMAKE_INSTALL_LIBDIR})
file(RELATIVE_PATH TOVREL_BIN_TO_DATA /prefix/${CMAKE_INSTALL_BINDIR}
     /prefix/${CMAKE_INSTALL_DATADIR}/${TOVREL_DATA_SUBDIR})

# The build tree has the same shape: bin/, lib/ and share/tovrel (the source data) beside them.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/share)
if(NOT EXISTS ${CMAKE_BINARY_DIR}/share/${TOVREL_DATA_SUBDIR})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/data ${CMAKE_BINARY_DIR}/share/${TOVREL_DATA_SUBDIR} SYMBOLIC)
endif()

set(tovrel_programs "")
foreach(program IN ITEMS tovrel-today tovrel-play tovrel-skin)
  if(TARGET ${program})
    list(APPEND tovrel_programs ${program})
    target_compile_definitions(${program} PRIVATE TOVREL_VERSION="${PROJECT_VERSION}"
      TOVREL_BIN_TO_LIB="${TOVREL_BIN_TO_LIB}" TOVREL_BIN_TO_DATA="${TOVREL_BIN_TO_DATA}")
    set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/${TOVREL_BIN_TO_LIB}")
  endif()
endforeach()
install(TARGETS ${tovrel_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The plug-in finds the platform libraries beside it, and the Qt part finds the core.
set_target_properties(tovrel_platform tovrel_platform_core PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS tovrel_platform tovrel_platform_core LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
if(TARGET TovrelPlayer)
  set_target_properties(TovrelPlayer PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS TovrelPlayer LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()

set(tovrel_data_dest ${CMAKE_INSTALL_DATADIR}/${TOVREL_DATA_SUBDIR})
foreach(folder IN ITEMS audio help playlists skins)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/${folder} DESTINATION ${tovrel_data_dest}
          PATTERN "*.sh" EXCLUDE PATTERN "README.md" EXCLUDE)
endforeach()

install(FILES ${CMAKE_SOURCE_DIR}/data/desktop/tovrel-today.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/desktop/tovrel-player.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
if(TARGET tovrel_icons)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
endif()
