# The release packages for Windows users, made by the target release_package (the build step of
# `cmake --workflow --preset windows-package`): VELMORA_PACKAGE_DIR (build/windows/package/) gets
# ${VELMORA_PACKAGE_NAME}.zip, holding velmora.exe, USAGE.txt, LICENSE and
# THIRD-PARTY-NOTICES.txt; ${VELMORA_PACKAGE_NAME}-with-bundle.zip, holding the same and
# cert/cert.pem; and SHA256SUMS beside them.
# make_windows_package.cmake makes them so that the same sources give the same bytes.
if(NOT WIN32)
  return()
endif()

set(VELMORA_PACKAGE_DIR ${CMAKE_BINARY_DIR}/package)
set(VELMORA_PACKAGE_NAME velmora-${PROJECT_VERSION}-win64)
add_custom_target(release_package
  COMMAND ${CMAKE_COMMAND}
    -DEXECUTABLE=$<TARGET_FILE:velmora>
    -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
    -DPACKAGE_DIR=${VELMORA_PACKAGE_DIR}
    -DNAME=${VELMORA_PACKAGE_NAME}
    -DSTAGING=${CMAKE_BINARY_DIR}/package-staging
    -P ${PROJECT_SOURCE_DIR}/cmake/make_windows_package.cmake
  VERBATIM)
add_dependencies(release_package velmora)
