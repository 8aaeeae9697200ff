# The translations beside the programs: bin/translations/ holds the program's own
# texts (lumenra_zh_CN.qm, compiled from translations/*.ts by Qt Linguist's lrelease)
# and Qt's texts (qtbase_zh_CN.qm, qtbase_zh_TW.qm from the build machine's Qt
# translations). .qm files do not depend on the system, so the Windows build takes the
# same files. Debian: qt6-l10n-tools (lrelease) and qt6-translations-l10n.

find_program(LUMENRA_LRELEASE NAMES lrelease lrelease-qt6
  HINTS /usr/lib/qt6/bin /usr/lib/qt6/libexec "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}"
  NO_CMAKE_FIND_ROOT_PATH)
if(NOT LUMENRA_LRELEASE)
  message(FATAL_ERROR "lrelease not found: install qt6-l10n-tools (Qt Linguist's tools)")
endif()

set(lumenra_qt_translations_hints /usr/share/qt6/translations)
if(NOT CMAKE_CROSSCOMPILING AND QT6_INSTALL_PREFIX)
  list(PREPEND lumenra_qt_translations_hints "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_TRANSLATIONS}")
endif()
find_path(LUMENRA_QT_TRANSLATIONS_DIR qtbase_zh_CN.qm HINTS ${lumenra_qt_translations_hints}
  NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
if(NOT LUMENRA_QT_TRANSLATIONS_DIR)
  message(FATAL_ERROR "qtbase_zh_CN.qm not found: install qt6-translations-l10n (Qt's own translations)")
endif()

# lumenra_add_translations(<target>...): builds bin/translations/ before the targets.
function(lumenra_add_translations)
  set(out_dir "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/translations")
  file(GLOB ts_files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/translations/*.ts")
  set(outputs)
  foreach(ts IN LISTS ts_files)
    get_filename_component(stem "${ts}" NAME_WE)
    set(qm "${out_dir}/${stem}.qm")
    add_custom_command(OUTPUT "${qm}"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${out_dir}"
      COMMAND "${LUMENRA_LRELEASE}" -silent -nounfinished "${ts}" -qm "${qm}"
      DEPENDS "${ts}"
      COMMENT "lrelease ${stem}.ts"
      VERBATIM)
    list(APPEND outputs "${qm}")
  endforeach()
  foreach(name qtbase_zh_CN.qm qtbase_zh_TW.qm)
    add_custom_command(OUTPUT "${out_dir}/${name}"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${out_dir}"
      COMMAND "${CMAKE_COMMAND}" -E copy "${LUMENRA_QT_TRANSLATIONS_DIR}/${name}" "${out_dir}/${name}"
      DEPENDS "${LUMENRA_QT_TRANSLATIONS_DIR}/${name}"
      VERBATIM)
    list(APPEND outputs "${out_dir}/${name}")
  endforeach()
  add_custom_target(lumenra_translations ALL DEPENDS ${outputs})
  foreach(target IN LISTS ARGN)
    if(TARGET ${target})
      add_dependencies(${target} lumenra_translations)
    endif()
  endforeach()
endfunction()
