# Fails unless the executable imports system DLLs only, so that it runs on a bare Windows with no
# compiler run-time (libstdc++, libgcc, winpthread) beside it.
# Usage: cmake -DOBJDUMP=<objdump> -DEXECUTABLE=<file.exe> -P win32_system_imports_test.cmake
cmake_minimum_required(VERSION 3.25)  # for IN_LIST

execute_process(COMMAND ${OBJDUMP} -p ${EXECUTABLE}
  OUTPUT_VARIABLE dump ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${EXECUTABLE} failed: ${errors}")
endif()

string(REGEX MATCHALL "DLL Name: [^\r\n]+" entries "${dump}")
set(system_dlls
  advapi32.dll bcrypt.dll crypt32.dll gdi32.dll kernel32.dll kernelbase.dll msvcrt.dll ntdll.dll
  ole32.dll oleaut32.dll rpcrt4.dll secur32.dll shell32.dll shlwapi.dll user32.dll userenv.dll
  version.dll ws2_32.dll)
set(imports "")
set(lowered "")
set(foreign "")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE "^DLL Name: *" "" dll "${entry}")
  string(STRIP "${dll}" dll)
  string(TOLOWER "${dll}" name)
  list(APPEND imports "${dll}")
  list(APPEND lowered "${name}")
  if(NOT name IN_LIST system_dlls AND NOT name MATCHES "^api-ms-win-")
    list(APPEND foreign "${dll}")
  endif()
endforeach()

# Every Windows program imports KERNEL32.dll; not finding it means the dump was not read right.
if(NOT "kernel32.dll" IN_LIST lowered)
  message(FATAL_ERROR "no KERNEL32.dll among the imports of ${EXECUTABLE}: ${imports}")
endif()
if(foreign)
  message(FATAL_ERROR "${EXECUTABLE} imports DLLs that are not part of Windows: ${foreign}")
endif()
message(STATUS "imports: ${imports}")
