# The release package for Windows users, made by the target release_package (the build step of
# `cmake --workflow --preset windows-package`): build/windows/package/ gets
# velmora-<version>-win64.zip, holding velmora.exe, USAGE.txt, LICENSE and
# THIRD-PARTY-NOTICES.txt, and SHA256SUMS beside it.
# make_windows_package.cmake makes them so that the same sources give the same bytes.
if(NOT WIN32)
  return()
endif()

add_custom_target(release_package
  COMMAND ${CMAKE_COMMAND}
    -DEXECUTABLE=$<TARGET_FILE:velmora>
    -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
    -DPACKAGE=${CMAKE_BINARY_DIR}/package/velmora-${PROJECT_VERSION}-win64.zip
    -DSTAGING=${CMAKE_BINARY_DIR}/package-staging
    -P ${PROJECT_SOURCE_DIR}/cmake/make_windows_package.cmake
  VERBATIM)
add_dependencies(release_package velmora)
