# Build helpers shared by every folder.

# lumenra_export_headers(<target> <PUBLIC|PRIVATE|INTERFACE> <folder>)
#
# Makes the headers of one source folder includable as "<folder>/name.h" for the target
# (and, unless PRIVATE, for every target that links it), and nothing else of the source
# tree. The include directory is a folder of its own in the build tree that holds a
# single symbolic link, <folder>, to the source folder; so "store/importers.h" resolves
# only for targets that link lumenra_store, and a layer that includes a header of a
# library it does not link fails to compile.
function(lumenra_export_headers target visibility folder)
  set(root "${CMAKE_BINARY_DIR}/include/${target}")
  file(MAKE_DIRECTORY "${root}")
  if(NOT EXISTS "${root}/${folder}")
    # A nested folder (app/widgets) is linked inside a folder of its parent's name.
    get_filename_component(parent "${root}/${folder}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${folder}" "${root}/${folder}" SYMBOLIC RESULT linked)
    if(NOT linked EQUAL 0)
      # A host without symbolic links (Windows without the right to make them) still
      # builds, from the source root, but without the layer check.
      message(WARNING "no symbolic link ${root}/${folder} (${linked}); layers are not checked by this build")
      set(root "${CMAKE_SOURCE_DIR}")
    endif()
  endif()
  target_include_directories(${target} ${visibility} "${root}")
endfunction()

# lumenra_add_test(<name> SOURCES <file>... LIBRARIES <target>... [DEFINITIONS <def>...]
#                  [OWN_MAIN])
#
# One GoogleTest program, registered with CTest test by test. Discovery runs when the
# tests run (PRE_TEST), so a program that cannot start at build time (a cross build run
# under an emulator) still builds; widgets render on the offscreen platform. OWN_MAIN:
# the program brings its own main() (e.g. to create a QApplication first).
function(lumenra_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 T "OWN_MAIN" "" "SOURCES;LIBRARIES;DEFINITIONS")
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBRARIES} GTest::gtest)
  if(NOT T_OWN_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  if(T_DEFINITIONS)
    target_compile_definitions(${name} PRIVATE ${T_DEFINITIONS})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
