# The resources of the Windows executables take the project version, so it is set in one place:
# project(... VERSION ...) in CMakeLists.txt. Windows holds a version as four numbers; the ones
# the project version leaves out are 0 (1.0.0 -> 1.0.0.0).
set(VELMORA_VERSION_PARTS)
foreach(part MAJOR MINOR PATCH TWEAK)
  set(number "${PROJECT_VERSION_${part}}")
  if(number STREQUAL "")
    set(number 0)
  endif()
  set(VELMORA_VERSION_${part} ${number})
  list(APPEND VELMORA_VERSION_PARTS ${number})
endforeach()
list(JOIN VELMORA_VERSION_PARTS "," VELMORA_VERSION_NUMBERS)
list(JOIN VELMORA_VERSION_PARTS "." VELMORA_VERSION_TEXT)

# The tool's .rc names the manifest beside it; the test executables' .rc find it through their
# include path.
set(VELMORA_RESOURCE_DIR ${PROJECT_BINARY_DIR}/resources)
configure_file(${PROJECT_SOURCE_DIR}/resources/velmora.rc.in ${VELMORA_RESOURCE_DIR}/velmora.rc @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/resources/velmora.manifest.in
               ${VELMORA_RESOURCE_DIR}/velmora.manifest @ONLY)
