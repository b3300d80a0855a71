# Installing the game (make install) and its Debian package (make package).
#
# Layout under the prefix:
#   bin/vorlo                                   the program
#   share/vorlo/content/                        levels, sounds, strings, constants
#   share/vorlo/songs/                          the rendered songs and their manifest
#   share/applications/, share/metainfo/, share/mime/packages/, share/icons/hicolor/
# The program finds share/vorlo from its own folder (DataFolders), so the tree can be
# installed under any prefix or moved as a whole.

include(GNUInstallDirs)

set(VORLO_INSTALL_DATADIR "${CMAKE_INSTALL_DATADIR}/vorlo")
file(RELATIVE_PATH vorlo_data_from_bin "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${VORLO_INSTALL_DATADIR}")
# A package build's program reads its data only beside itself, never from this tree.
option(VORLO_INSTALLED_ONLY "The program finds its data only where it is installed (package builds)" OFF)
if(VORLO_INSTALLED_ONLY)
  set(vorlo_installed_only 1)
else()
  set(vorlo_installed_only 0)
endif()
set_property(SOURCE "${CMAKE_SOURCE_DIR}/src/base/DataFolders.cpp" APPEND PROPERTY
  COMPILE_DEFINITIONS VORLO_INSTALL_DATA_RELATIVE="${vorlo_data_from_bin}" VORLO_INSTALLED_ONLY=${vorlo_installed_only})
target_compile_definitions(vorlo PRIVATE VORLO_VERSION="${PROJECT_VERSION}")

install(TARGETS vorlo RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(DIRECTORY "${CMAKE_SOURCE_DIR}/content/" DESTINATION "${VORLO_INSTALL_DATADIR}/content"
  PATTERN "*.md" EXCLUDE)
if(VORLO_SONGS)
  install(DIRECTORY "${VORLO_GENERATED_DIR}/songs/" DESTINATION "${VORLO_INSTALL_DATADIR}/songs"
    FILES_MATCHING PATTERN "*.ogg" PATTERN "songs.json")
endif()

set(vorlo_desktop "${CMAKE_SOURCE_DIR}/desktop")
install(FILES "${vorlo_desktop}/vorlo.desktop" "${vorlo_desktop}/vorlo-editor.desktop"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${vorlo_desktop}/org.vorlo.Vorlo.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${vorlo_desktop}/vorlo-mime.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/mime/packages"
  RENAME vorlo.xml)
foreach(size 16 24 32 48 64 128 256 512)
  install(FILES "${vorlo_desktop}/icons/vorlo-${size}.png"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps" RENAME vorlo.png)
endforeach()
install(FILES "${vorlo_desktop}/icons/vorlo.svg" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")

# ---------------------------------------------------------------------------- package
# `make package` configures a tree of its own with the prefix /usr and runs CPack there.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorlo)
set(CPACK_PACKAGE_VENDOR "The Vorlo developers")
set(CPACK_PACKAGE_CONTACT "The Vorlo developers <vorlo@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "one-button rhythm game with a level editor")
set(CPACK_PACKAGE_DESCRIPTION
  "Two planets joined by an arm take turns pivoting on the tiles of a winding path;
press a key as the swinging planet reaches the next tile, in time with the music.
Levels with songs composed for them, calibration, practice, speed trials and a
level editor for your own levels on your own songs.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Text is drawn with fonts found through fontconfig at run time; the songs are
# pre-rendered, so no synthesiser is needed.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-core, fonts-noto-cjk, fonts-dejavu-core")
include(CPack)
