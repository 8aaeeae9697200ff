# Cross build for 64-bit Windows with mingw-w64 (posix threads) against the Qt and
# GoogleTest that scripts/windows-qt builds. The Qt folder is taken from
# LUMENRA_QT_MINGW_PREFIX (cache or environment), else asked from scripts/windows-qt.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

if(NOT LUMENRA_QT_MINGW_PREFIX)
  if(DEFINED ENV{LUMENRA_QT_MINGW_PREFIX} AND NOT "$ENV{LUMENRA_QT_MINGW_PREFIX}" STREQUAL "")
    set(LUMENRA_QT_MINGW_PREFIX "$ENV{LUMENRA_QT_MINGW_PREFIX}")
  else()
    execute_process(
      COMMAND "${CMAKE_CURRENT_LIST_DIR}/../scripts/windows-qt" --print-prefix
      OUTPUT_VARIABLE LUMENRA_QT_MINGW_PREFIX
      OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "scripts/windows-qt --print-prefix failed; run scripts/windows-qt first")
    endif()
  endif()
  # Try-compile projects load this file again; they find the folder in the environment.
  set(ENV{LUMENRA_QT_MINGW_PREFIX} "${LUMENRA_QT_MINGW_PREFIX}")
endif()
set(LUMENRA_QT_MINGW_PREFIX "${LUMENRA_QT_MINGW_PREFIX}" CACHE PATH "Qt and GoogleTest built for mingw-w64")
if(NOT EXISTS "${LUMENRA_QT_MINGW_PREFIX}/.complete")
  message(FATAL_ERROR "No complete Qt for Windows at ${LUMENRA_QT_MINGW_PREFIX}: run scripts/windows-qt")
endif()

# Target libraries and packages come from the Qt folder and the mingw sysroot only;
# the build tools (moc, rcc, uic) from the host Qt of the same version.
set(CMAKE_FIND_ROOT_PATH "${LUMENRA_QT_MINGW_PREFIX}" /usr/x86_64-w64-mingw32)
set(CMAKE_PREFIX_PATH "${LUMENRA_QT_MINGW_PREFIX}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
