# Makes the Windows release package: the zip PACKAGE with velmora.exe (a copy of EXECUTABLE),
# USAGE.txt and LICENSE (from SOURCE_DIR), THIRD-PARTY-NOTICES.txt (the licences of the compiler's
# run-time libraries linked into velmora.exe, as the build machine's packages state them), and
# SHA256SUMS beside it with the checksums of the zip and of velmora.exe, in the format
# `sha256sum -c` reads. STAGING is a scratch directory.
#   cmake -DEXECUTABLE=<exe> -DSOURCE_DIR=<dir> -DPACKAGE=<dir>/<name>.zip -DSTAGING=<dir>
#         -P make_windows_package.cmake
#
# The zip's bytes follow from the files' contents and one entry time alone, so two builds of one
# commit give the same zip: the entries come in a fixed order with fixed modes and no extra fields
# (those would carry the owner and the access and change times), and their time is written as UTC.
cmake_minimum_required(VERSION 3.25)

foreach(argument EXECUTABLE SOURCE_DIR PACKAGE STAGING)
  if(NOT DEFINED ${argument})
    message(FATAL_ERROR "make_windows_package.cmake: -D${argument}=... is missing")
  endif()
endforeach()
find_program(ZIP zip)
if(NOT ZIP)
  message(FATAL_ERROR "zip (Info-ZIP) is missing; tools/install-deps installs it")
endif()

# The entry time: SOURCE_DATE_EPOCH when set, else the time of the commit built, else the earliest
# time a zip entry can hold (1980-01-01).
set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(epoch STREQUAL "")
  find_program(GIT git)
  if(GIT)
    execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" log -1 --format=%ct
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT epoch MATCHES "^[0-9]+$")
    set(epoch 315532800)
  endif()
elseif(NOT epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is not a number of seconds: ${epoch}")
endif()

file(REMOVE_RECURSE "${STAGING}")
file(MAKE_DIRECTORY "${STAGING}")
file(COPY_FILE "${EXECUTABLE}" "${STAGING}/velmora.exe")
# Windows readers get the texts with CR LF line ends, whatever the checkout has.
foreach(text LICENSE packaging/USAGE.txt)
  file(READ "${SOURCE_DIR}/${text}" content)
  string(REPLACE "\r\n" "\n" content "${content}")
  string(REPLACE "\n" "\r\n" content "${content}")
  get_filename_component(name "${text}" NAME)
  file(WRITE "${STAGING}/${name}" "${content}")
endforeach()
# The static executable carries parts of mingw-w64's run-time (start-up code, winpthreads) and of
# GCC's (libgcc, libstdc++); their licences ask that their notices travel with it.
set(notices "Velmora's velmora.exe is linked statically with the run-time libraries of the\n"
            "mingw-w64 and GCC compilers. Their copyright notices and licences follow, as the\n"
            "Debian packages that built it state them.\n")
foreach(copyright /usr/share/doc/mingw-w64-common/copyright
                  /usr/share/doc/gcc-mingw-w64-base/copyright)
  if(NOT EXISTS "${copyright}")
    message(FATAL_ERROR "${copyright} is missing; tools/install-deps installs the cross compiler")
  endif()
  file(READ "${copyright}" content)
  string(APPEND notices "\n\n==== ${copyright} ====\n\n${content}")
endforeach()
string(REPLACE "\n" "\r\n" notices "${notices}")
file(WRITE "${STAGING}/THIRD-PARTY-NOTICES.txt" "${notices}")
set(entries LICENSE THIRD-PARTY-NOTICES.txt USAGE.txt velmora.exe)
file(CHMOD "${STAGING}/LICENSE" "${STAGING}/THIRD-PARTY-NOTICES.txt" "${STAGING}/USAGE.txt"
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(CHMOD "${STAGING}/velmora.exe" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                                GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
execute_process(COMMAND touch -d "@${epoch}" ${entries}
                WORKING_DIRECTORY "${STAGING}" COMMAND_ERROR_IS_FATAL ANY)

# zip adds to an archive that exists, and a package of another version must not linger beside this
# one: the package directory starts empty.
get_filename_component(package_dir "${PACKAGE}" DIRECTORY)
file(REMOVE_RECURSE "${package_dir}")
file(MAKE_DIRECTORY "${package_dir}")
# zip takes options from these variables; and it writes an entry's time as local time.
unset(ENV{ZIP})
unset(ENV{ZIPOPT})
set(ENV{TZ} UTC)
# -X: no extra fields; -D: no directory entries.
execute_process(COMMAND "${ZIP}" -q -X -D "${PACKAGE}" ${entries}
                WORKING_DIRECTORY "${STAGING}" COMMAND_ERROR_IS_FATAL ANY)

get_filename_component(package_name "${PACKAGE}" NAME)
file(SHA256 "${PACKAGE}" package_sum)
file(SHA256 "${STAGING}/velmora.exe" executable_sum)
file(WRITE "${package_dir}/SHA256SUMS" "${package_sum}  ${package_name}\n${executable_sum}  velmora.exe\n")
file(REMOVE_RECURSE "${STAGING}")
message(STATUS "Windows package: ${PACKAGE}, checksums in ${package_dir}/SHA256SUMS")
