# Run by CPack on the staged files of the .deb: Debian keeps the programs of
# its games section in /usr/games.
set(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
file(MAKE_DIRECTORY ${root}/games)
file(RENAME ${root}/bin/quordemo ${root}/games/quordemo)
file(GLOB rest ${root}/bin/*)
if(NOT rest)
  file(REMOVE_RECURSE ${root}/bin)
endif()
