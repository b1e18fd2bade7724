# Run by CPack on the staged files of the .deb, before they are packed.
set(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})

# Debian keeps the programs of its games section in /usr/games.
file(MAKE_DIRECTORY ${root}/games)
file(RENAME ${root}/bin/quordemo ${root}/games/quordemo)
file(GLOB rest ${root}/bin/*)
if(NOT rest)
  file(REMOVE_RECURSE ${root}/bin)
endif()

# What lintian is told to accept, and why, travels with the package.
file(MAKE_DIRECTORY ${root}/share/lintian/overrides)
file(COPY_FILE ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides ${root}/share/lintian/overrides/quordemo)
