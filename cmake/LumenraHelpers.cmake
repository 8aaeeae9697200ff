# Build helpers shared by every folder.

# lumenra_export_headers(<target> <PUBLIC|PRIVATE|INTERFACE> <folder>)
#
# Makes the headers of one source folder includable as "<folder>/name.h" for the target
# (and, unless PRIVATE, for every target that links it), and nothing else of the source
# tree. The include directory is a folder of its own in the build tree that holds a
# single symbolic link, <folder>, to the source folder; so "store/importers.h" resolves
# only for targets that link lumenra_store, and a layer that includes a header of a
# library it does not link fails to compile. A folder that holds a library of its own in
# a subfolder (one with its own CMakeLists.txt, as store/tdx/ in store/) is exported as a
# folder of links to each of its entries but that subfolder, which its own library
# exports; the listing is checked at every build, so a new header is linked too.
function(lumenra_export_headers target visibility folder)
  set(root "${CMAKE_BINARY_DIR}/include/${target}")
  set(source "${CMAKE_SOURCE_DIR}/${folder}")
  set(link "${root}/${folder}")
  get_filename_component(parent "${link}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  file(GLOB owned LIST_DIRECTORIES true RELATIVE "${source}" CONFIGURE_DEPENDS "${source}/*/CMakeLists.txt")
  if(owned)
    if(IS_SYMLINK "${link}")
      file(REMOVE "${link}")  # the single link of an earlier configuration
    endif()
    file(MAKE_DIRECTORY "${link}")
    file(GLOB entries LIST_DIRECTORIES true RELATIVE "${source}" CONFIGURE_DEPENDS "${source}/*")
    set(linked 0)
    foreach(entry IN LISTS entries)
      if(linked EQUAL 0 AND NOT EXISTS "${source}/${entry}/CMakeLists.txt" AND NOT EXISTS "${link}/${entry}")
        file(CREATE_LINK "${source}/${entry}" "${link}/${entry}" SYMBOLIC RESULT linked)
      endif()
    endforeach()
  elseif(NOT EXISTS "${link}")
    file(CREATE_LINK "${source}" "${link}" SYMBOLIC RESULT linked)
  else()
    set(linked 0)
  endif()
  if(NOT linked EQUAL 0)
    # A host without symbolic links (Windows without the right to make them) still
    # builds, from the source root, but without the layer check.
    message(WARNING "no symbolic link in ${root}/${folder} (${linked}); layers are not checked by this build")
    set(root "${CMAKE_SOURCE_DIR}")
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
