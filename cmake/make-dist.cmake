# Makes the release files from built programs (cmake -P, run by the `dist` target of packaging/):
# stages them with one time stamp, zips the portable folder, runs makensis and CPack, and writes
# SHA256SUMS. The time is SOURCE_DATE_EPOCH if set, else the last commit's, so two builds of
# one commit give the same bytes.
cmake_minimum_required(VERSION 3.25)

foreach(var SOURCE_DIR PACKAGING_BINARY_DIR WINDOWS_DIR DIST_DIR VERSION VERSION_QUAD CPACK_COMMAND
            CPACK_CONFIG)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "make-dist: ${var} is not set")
  endif()
endforeach()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "make-dist: ${command} failed (${status}):\n${out}")
  endif()
endfunction()

function(source_date_epoch result)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(${result} "$ENV{SOURCE_DATE_EPOCH}" PARENT_SCOPE)
    return()
  endif()
  execute_process(COMMAND git -c safe.directory=* log -1 --format=%ct
                  WORKING_DIRECTORY "${SOURCE_DIR}" RESULT_VARIABLE status
                  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT status EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "make-dist: not a git checkout; set SOURCE_DATE_EPOCH to the release time")
  endif()
  set(${result} "${epoch}" PARENT_SCOPE)
endfunction()

# Gives every file and folder under `dir` the release time, so archives and installer record it.
function(stamp dir)
  run(find "${dir}" -exec touch -h -d "@${epoch}" {} +)
endfunction()

source_date_epoch(epoch)
set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
set(ENV{TZ} UTC)
# makensis needs a UTF-8 locale for the Chinese texts (it crashes under C).
set(ENV{LC_ALL} C.UTF-8)
set(guide "使用说明.html")
set(portable_name "VantrelNotepad-${VERSION}-win64-portable.zip")
set(setup_name "VantrelNotepad-${VERSION}-win64-setup.exe")

# Release files of earlier builds (other versions too) go; anything else in DIST_DIR stays.
file(GLOB earlier "${DIST_DIR}/VantrelNotepad-*-win64-*" "${DIST_DIR}/vantrel-seal_*.deb"
     "${DIST_DIR}/vantrel-notepad_*.deb" "${DIST_DIR}/SHA256SUMS")
if(earlier)
  file(REMOVE ${earlier})
endif()
file(MAKE_DIRECTORY "${DIST_DIR}")

# Portable folder: the same three files the installer puts in place.
set(stage "${PACKAGING_BINARY_DIR}/stage/windows")
file(REMOVE_RECURSE "${stage}")
file(MAKE_DIRECTORY "${stage}")
file(COPY "${WINDOWS_DIR}/editor/vantrel-notepad.exe" "${WINDOWS_DIR}/tools/vantrel-seal.exe"
          "${SOURCE_DIR}/packaging/windows/${guide}" DESTINATION "${stage}"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
stamp("${stage}")
run(python3 "${SOURCE_DIR}/cmake/reproducible_zip.py" "${epoch}" "${DIST_DIR}/${portable_name}"
    "${stage}/vantrel-notepad.exe" "${stage}/vantrel-seal.exe" "${stage}/${guide}")

run(makensis -V2 -INPUTCHARSET UTF8 -NOCD
    "-DVERSION=${VERSION}" "-DVERSION_QUAD=${VERSION_QUAD}" "-DSTAGE=${stage}"
    "-DICON=${SOURCE_DIR}/editor/resources/vantrel-notepad.ico"
    "-DOUTFILE=${DIST_DIR}/${setup_name}" "${SOURCE_DIR}/packaging/windows/installer.nsi")

# The Debian packages' generated files (packaging/CMakeLists.txt installs them), then the
# packages themselves.
set(deb_files "${PACKAGING_BINARY_DIR}/deb-files")
file(REMOVE_RECURSE "${deb_files}")
file(MAKE_DIRECTORY "${deb_files}")
string(TIMESTAMP release_date "%Y-%m-%d" UTC)
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(vantrel-seal_summary "the command-line companion of Vantrel Notepad")
set(vantrel-notepad_summary "Vantrel Notepad under Wine")
foreach(package vantrel-seal vantrel-notepad)
  set(package_summary "${${package}_summary}")
  configure_file("${SOURCE_DIR}/packaging/debian/${package}.1.in" "${deb_files}/${package}.1" @ONLY)
  configure_file("${SOURCE_DIR}/packaging/debian/changelog.in" "${deb_files}/${package}/changelog"
                 @ONLY)
  run(gzip -9 -n -f "${deb_files}/${package}.1" "${deb_files}/${package}/changelog")
endforeach()
# The editor's font under Wine (packaging/wine/make_font.py).
run("${SOURCE_DIR}/packaging/wine/make_font.py" "${deb_files}/vantrel-hei.ttf")
# The menu's icons: the 32-bit images of the program's own icon (make_icon.cpp draws them), as
# PNG without time stamps.
set(icon_sizes 32 16)
set(icon_images 2 5)  # their places in the .ico
foreach(icon IN ZIP_LISTS icon_sizes icon_images)
  run(convert "${SOURCE_DIR}/editor/resources/vantrel-notepad.ico[${icon_1}]"
      -define png:exclude-chunks=date,time -strip "PNG32:${deb_files}/icon-${icon_0}.png")
endforeach()
file(REMOVE_RECURSE "${PACKAGING_BINARY_DIR}/cpack")
# The package's folders take the umask's mode: 0755 whatever the caller's umask is.
run(sh -c "umask 022 && exec \"$0\" --config \"$1\" -B \"$2\"" "${CPACK_COMMAND}" "${CPACK_CONFIG}"
    "${PACKAGING_BINARY_DIR}/cpack")
set(deb_names "")
foreach(package vantrel-seal vantrel-notepad)
  file(GLOB deb "${PACKAGING_BINARY_DIR}/cpack/${package}_${VERSION}_*.deb")
  list(LENGTH deb count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "make-dist: CPack made ${count} packages of ${package}: ${deb}")
  endif()
  cmake_path(GET deb FILENAME deb_name)
  list(APPEND deb_names "${deb_name}")
  file(COPY "${deb}" DESTINATION "${DIST_DIR}")
endforeach()

set(sums "")
foreach(name ${deb_names} ${portable_name} ${setup_name})
  file(SHA256 "${DIST_DIR}/${name}" hash)
  string(APPEND sums "${hash}  ${name}\n")
endforeach()
file(WRITE "${DIST_DIR}/SHA256SUMS" "${sums}")
list(JOIN deb_names ", " debs)
message(STATUS "make-dist: ${DIST_DIR}: ${portable_name}, ${setup_name}, ${debs}, SHA256SUMS")
