# Windows resources of the programs: the icon, VERSIONINFO (as Explorer's 详细信息 shows
# it) and the application manifest (cmake/lumenra.manifest).
#
# The version is the project version followed by the number of commits of the source
# tree (git rev-list --count HEAD; 0 outside a git clone), e.g. 1.0.0.85.

set(LUMENRA_COMMIT_COUNT 0)
set(LUMENRA_COMMIT_YEAR "")
find_program(LUMENRA_GIT git)
if(LUMENRA_GIT AND EXISTS "${CMAKE_SOURCE_DIR}/.git")
  execute_process(COMMAND "${LUMENRA_GIT}" rev-list --count HEAD
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}" OUTPUT_VARIABLE count
    OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc ERROR_QUIET)
  if(rc EQUAL 0 AND count MATCHES "^[0-9]+$")
    set(LUMENRA_COMMIT_COUNT ${count})
  endif()
  execute_process(COMMAND "${LUMENRA_GIT}" log -1 --format=%cd --date=format:%Y
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}" OUTPUT_VARIABLE year
    OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc ERROR_QUIET)
  if(rc EQUAL 0 AND year MATCHES "^[0-9][0-9][0-9][0-9]$")
    set(LUMENRA_COMMIT_YEAR ${year})
  endif()
endif()
if(LUMENRA_COMMIT_YEAR STREQUAL "")
  string(TIMESTAMP LUMENRA_COMMIT_YEAR "%Y" UTC)
endif()
# A part of the version holds 16 bits.
if(LUMENRA_COMMIT_COUNT GREATER 65535)
  set(LUMENRA_COMMIT_COUNT 65535)
endif()
# In the cache too, for scripts/package-windows (the installer's version).
set(LUMENRA_FILE_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.${LUMENRA_COMMIT_COUNT}"
  CACHE INTERNAL "version of the Windows programs' resources")

# lumenra_windows_resources(<target> <file name> <description>)
function(lumenra_windows_resources target file description)
  if(NOT WIN32)
    return()
  endif()
  set(LUMENRA_RC_FILE "${file}")
  set(LUMENRA_RC_NAME "${target}")
  set(LUMENRA_RC_DESCRIPTION "${description}")
  set(LUMENRA_RC_VERSION "${LUMENRA_FILE_VERSION}")
  string(REPLACE "." "," LUMENRA_RC_VERSION_COMMAS "${LUMENRA_FILE_VERSION}")
  set(LUMENRA_RC_YEAR "${LUMENRA_COMMIT_YEAR}")
  set(LUMENRA_RC_ICON "${CMAKE_SOURCE_DIR}/app/resources/lumenra.ico")
  set(LUMENRA_RC_MANIFEST "${CMAKE_SOURCE_DIR}/cmake/lumenra.manifest")
  set(rc "${CMAKE_CURRENT_BINARY_DIR}/${target}-resources.rc")
  configure_file("${CMAKE_SOURCE_DIR}/cmake/lumenra-version.rc.in" "${rc}" @ONLY)
  target_sources(${target} PRIVATE "${rc}")
  set_property(SOURCE "${rc}" APPEND PROPERTY OBJECT_DEPENDS
    "${LUMENRA_RC_ICON}" "${LUMENRA_RC_MANIFEST}")
endfunction()
