# Makes the Windows release: in PACKAGE_DIR, the zips <NAME>.zip and <NAME>-with-bundle.zip and
# SHA256SUMS. The first holds velmora.exe (a copy of EXECUTABLE), USAGE.txt and LICENSE (from
# SOURCE_DIR) and THIRD-PARTY-NOTICES.txt (the licences of the compiler's run-time libraries linked
# into velmora.exe, as the build machine's packages state them). The second holds the same plus
# cert/cert.pem, the Mozilla root store of Debian's package ca-certificates
# (certificate_bundle.cmake), whose licence its THIRD-PARTY-NOTICES.txt adds. SHA256SUMS holds the checksums of both zips and of
# velmora.exe, in the format `sha256sum -c` reads. STAGING is a scratch directory.
#   cmake -DEXECUTABLE=<exe> -DSOURCE_DIR=<dir> -DPACKAGE_DIR=<dir> -DNAME=<name> -DSTAGING=<dir>
#         -P make_windows_package.cmake
#
# The zips' bytes follow from the files' contents and one entry time alone, so two builds of one
# commit give the same zips: the entries come in a fixed order with fixed modes and no extra fields
# (those would carry the owner and the access and change times), and their time is written as UTC.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/certificate_bundle.cmake)

foreach(argument EXECUTABLE SOURCE_DIR PACKAGE_DIR NAME STAGING)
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

# Writes the text <content> to <file> in STAGING with CR LF line ends, for Windows readers,
# whatever the line ends of the checkout.
function(write_text file content)
  string(REPLACE "\r\n" "\n" content "${content}")
  string(REPLACE "\n" "\r\n" content "${content}")
  file(WRITE "${STAGING}/${file}" "${content}")
endfunction()

# Makes the zip <zip> in PACKAGE_DIR from the files <entry>... of STAGING, in that order; each
# file gets a fixed mode and the entry time.
function(make_zip zip)
  foreach(entry IN LISTS ARGN)
    if(entry STREQUAL "velmora.exe")
      file(CHMOD "${STAGING}/${entry}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                                  GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    else()
      file(CHMOD "${STAGING}/${entry}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endif()
  endforeach()
  execute_process(COMMAND touch -d "@${epoch}" ${ARGN}
                  WORKING_DIRECTORY "${STAGING}" COMMAND_ERROR_IS_FATAL ANY)
  # -X: no extra fields; -D: no directory entries.
  execute_process(COMMAND "${ZIP}" -q -X -D "${PACKAGE_DIR}/${zip}" ${ARGN}
                  WORKING_DIRECTORY "${STAGING}" COMMAND_ERROR_IS_FATAL ANY)
endfunction()

file(REMOVE_RECURSE "${STAGING}")
file(MAKE_DIRECTORY "${STAGING}")
file(COPY_FILE "${EXECUTABLE}" "${STAGING}/velmora.exe")
# The usage text names the version of the bundle the release ships, in both zips.
ca_certificates_version(ca_certificates_version)
foreach(text LICENSE packaging/USAGE.txt)
  file(READ "${SOURCE_DIR}/${text}" content)
  string(REPLACE "@CA_CERTIFICATES_VERSION@" "${ca_certificates_version}" content "${content}")
  get_filename_component(name "${text}" NAME)
  write_text("${name}" "${content}")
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
write_text(THIRD-PARTY-NOTICES.txt "${notices}")

# zip adds to an archive that exists, and a package of another version must not linger beside this
# one: the package directory starts empty.
file(REMOVE_RECURSE "${PACKAGE_DIR}")
file(MAKE_DIRECTORY "${PACKAGE_DIR}")
# zip takes options from these variables; and it writes an entry's time as local time.
unset(ENV{ZIP})
unset(ENV{ZIPOPT})
set(ENV{TZ} UTC)
make_zip("${NAME}.zip" LICENSE THIRD-PARTY-NOTICES.txt USAGE.txt velmora.exe)

# The second zip: the same with the bundle, and the bundle's licence after the others.
file(MAKE_DIRECTORY "${STAGING}/cert")
write_certificate_bundle("${STAGING}/cert/cert.pem")
certificate_bundle_notice(bundle_notice "${ca_certificates_version}")
write_text(THIRD-PARTY-NOTICES.txt "${notices}\n\n==== cert\\cert.pem ====\n\n${bundle_notice}")
make_zip("${NAME}-with-bundle.zip"
         LICENSE THIRD-PARTY-NOTICES.txt USAGE.txt cert/cert.pem velmora.exe)

set(sums "")
foreach(zip "${NAME}.zip" "${NAME}-with-bundle.zip")
  file(SHA256 "${PACKAGE_DIR}/${zip}" sum)
  string(APPEND sums "${sum}  ${zip}\n")
endforeach()
file(SHA256 "${STAGING}/velmora.exe" sum)
file(WRITE "${PACKAGE_DIR}/SHA256SUMS" "${sums}${sum}  velmora.exe\n")
file(REMOVE_RECURSE "${STAGING}")
message(STATUS "Windows packages: ${PACKAGE_DIR}/${NAME}.zip and ${NAME}-with-bundle.zip, "
               "checksums in ${PACKAGE_DIR}/SHA256SUMS")
