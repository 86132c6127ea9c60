# The certificate bundle of the release zip that holds one: the Mozilla root store as Debian's
# package ca-certificates ships it, one PEM file per certificate under
# /usr/share/ca-certificates/mozilla/. Included by make_windows_package.cmake.
#
# The bundle follows from the package's version alone: its files are taken from that folder only
# if they are exactly the ones the package installed (never from /etc/ssl/certs, which also holds
# what the machine's administrator added), and nothing of the build machine's time goes in.

# As the package's list of files names it, without the leading slash.
set(mozilla_store usr/share/ca-certificates/mozilla)
set(mozilla_store_dir /${mozilla_store})

# ca_certificates_version(<out>): the version of the installed package ca-certificates.
function(ca_certificates_version out)
  execute_process(COMMAND dpkg-query -W "-f=\${Version}" ca-certificates
                  OUTPUT_VARIABLE version RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0 OR version STREQUAL "")
    message(FATAL_ERROR "the package ca-certificates is not installed; "
                        "tools/install-deps installs it")
  endif()
  set(${out} "${version}" PARENT_SCOPE)
endfunction()

# write_certificate_bundle(<path>): writes to <path> the certificates of the package's mozilla
# folder in name order (byte order of the file names), each preceded by a comment line that names
# its file, with CR LF line ends. Stops the packaging if the folder holds a file the package did
# not install, lacks one, or has one whose content the package did not install.
function(write_certificate_bundle path)
  execute_process(COMMAND dpkg-query --control-path ca-certificates md5sums
                  OUTPUT_VARIABLE md5sums_file OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  file(READ "${md5sums_file}" md5sums)
  # Lines "<md5>  usr/share/ca-certificates/mozilla/<name>.crt".
  string(REGEX MATCHALL "\n[0-9a-f]+  ${mozilla_store}/[^/\n]+\\.crt" listed "\n${md5sums}")
  set(names "")
  foreach(line IN LISTS listed)
    string(REGEX REPLACE "^\n([0-9a-f]+)  .*/([^/]+)$" "\\1;\\2" sum_and_name "${line}")
    list(GET sum_and_name 0 sum)
    list(GET sum_and_name 1 name)
    set(packaged_sum_${name} "${sum}")
    list(APPEND names "${name}")
  endforeach()
  list(SORT names)
  file(GLOB present RELATIVE "${mozilla_store_dir}" "${mozilla_store_dir}/*.crt")
  list(SORT present)
  if(names STREQUAL "" OR NOT names STREQUAL present)
    message(FATAL_ERROR "${mozilla_store_dir} does not hold exactly the certificates the package "
                        "ca-certificates installed; reinstall it (apt-get install --reinstall "
                        "ca-certificates)")
  endif()

  set(bundle "")
  foreach(name IN LISTS names)
    file(MD5 "${mozilla_store_dir}/${name}" sum)
    if(NOT sum STREQUAL "${packaged_sum_${name}}")
      message(FATAL_ERROR "${mozilla_store_dir}/${name} is not the file the package "
                          "ca-certificates installed; reinstall it "
                          "(apt-get install --reinstall ca-certificates)")
    endif()
    file(READ "${mozilla_store_dir}/${name}" pem)
    string(REPLACE "\r\n" "\n" pem "${pem}")
    if(NOT pem MATCHES "\n$")
      string(APPEND pem "\n")
    endif()
    string(APPEND bundle "# ${name}\n${pem}")
  endforeach()
  string(REPLACE "\n" "\r\n" bundle "${bundle}")
  file(WRITE "${path}" "${bundle}")
endfunction()

# certificate_bundle_notice(<out> <version>): the notice on the bundle's licence for
# THIRD-PARTY-NOTICES.txt, with LF line ends: what the bundle is, its licence (MPL 2.0), where its
# source form is, and the licence's full text as the package's copyright file states it.
function(certificate_bundle_notice out version)
  set(copyright /usr/share/doc/ca-certificates/copyright)
  if(NOT EXISTS "${copyright}")
    message(FATAL_ERROR "${copyright} is missing; tools/install-deps installs ca-certificates")
  endif()
  file(READ "${copyright}" content)
  # The paragraph "License: MPL-2.0" of the machine-readable copyright file: the lines of the text
  # begin with a blank, and one that holds only "." stands for an empty line.
  if(NOT content MATCHES "\nLicense: MPL-2.0((\n [^\n]*)+)")
    message(FATAL_ERROR "${copyright} holds no text of the MPL 2.0")
  endif()
  string(REPLACE "\n " "\n" licence "${CMAKE_MATCH_1}")
  # A replacement takes the line end that the next line begins with, so lines of "." in a row need
  # more than one pass.
  while(licence MATCHES "\n\\.\n")
    string(REPLACE "\n.\n" "\n\n" licence "${licence}")
  endwhile()
  string(SUBSTRING "${licence}" 1 -1 licence)
  string(CONCAT notice
      "cert\\cert.pem is the Mozilla root store, the list of root certificates that Mozilla\n"
      "trusts, as the Debian package ca-certificates ${version} ships it: the\n"
      "package's files /usr/share/ca-certificates/mozilla/*.crt, joined in name order, each\n"
      "preceded by a comment line with its name, with CR LF line ends.\n"
      "\n"
      "The root store is covered by the Mozilla Public License, version 2.0 (MPL 2.0).\n"
      "Copyright: Mozilla Contributors.\n"
      "\n"
      "Its source form is the file certdata.txt: in the Debian source package ca-certificates\n"
      "${version} as mozilla/certdata.txt, at\n"
      "    https://snapshot.debian.org/package/ca-certificates/${version}/\n"
      "and in Mozilla's NSS sources as lib/ckfw/builtins/certdata.txt, at\n"
      "    https://hg.mozilla.org/projects/nss/\n"
      "\n"
      "The full text of the MPL 2.0 follows, as the package's copyright file states it. It is\n"
      "also at https://mozilla.org/MPL/2.0/.\n"
      "\n"
      "${licence}\n")
  set(${out} "${notice}" PARENT_SCOPE)
endfunction()
