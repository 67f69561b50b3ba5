# Shared build settings: every target links tandemo_options.
add_library(tandemo_options INTERFACE)
target_compile_options(tandemo_options INTERFACE -Wall -Wextra -Wno-unused-parameter)
if(TANDEMO_WERROR)
  target_compile_options(tandemo_options INTERFACE -Werror)
endif()
target_compile_definitions(tandemo_options INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_URL_CAST_FROM_STRING
  QT_USE_QSTRINGBUILDER
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_KEYWORDS
  TANDEMO_VERSION="${PROJECT_VERSION}")

# A sanitizer build (its own build folder) checks every program and test for
# memory faults, undefined behaviour and misuse of the standard containers. It
# applies to every target, the fixtures and plug-ins included, so that objects
# crossing library boundaries are instrumented on both sides.
option(TANDEMO_SANITIZE "Build with AddressSanitizer, UndefinedBehaviorSanitizer and libstdc++ assertions" OFF)
if(TANDEMO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -D_GLIBCXX_ASSERTIONS)
  add_link_options(-fsanitize=address,undefined)
endif()

# Collects the sources of a folder tree. New files are picked up on the next
# build without editing any CMakeLists, which keeps parallel work conflict-free.
function(tandemo_glob_sources out)
  set(result)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h)
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Builds a plug-in module and lays out its Name.plugin folder:
#   Name.plugin/Contents/Info.json      metadata, read before the library loads
#   Name.plugin/Contents/lib<Name>.so   the module
#   Name.plugin/Contents/Resources/     its resources
# The folder goes into the application's plug-in folder unless OUTPUT_DIRECTORY
# names another. A plug-in sees the host only through TandemoPluginApi.
function(tandemo_add_plugin name)
  cmake_parse_arguments(P "" "METADATA;RESOURCES;OUTPUT_DIRECTORY" "SOURCES;LIBRARIES" ${ARGN})
  if(NOT P_OUTPUT_DIRECTORY)
    set(P_OUTPUT_DIRECTORY ${TANDEMO_PLUGIN_DIR})
  endif()
  set(bundle ${P_OUTPUT_DIRECTORY}/${name}.plugin/Contents)
  file(RELATIVE_PATH to_libraries ${bundle} ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
  add_library(${name} MODULE ${P_SOURCES})
  target_link_libraries(${name} PRIVATE tandemo_options TandemoPluginApi ${P_LIBRARIES})
  set_target_properties(${name} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${bundle}
    BUILD_RPATH "$ORIGIN/${to_libraries}")
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${P_METADATA} ${bundle}/Info.json)
  if(P_RESOURCES)
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_directory ${P_RESOURCES} ${bundle}/Resources)
  endif()
endfunction()

# One GoogleTest program per library or folder; each test runs in its own
# process, so process-wide caches and shared instances start fresh.
function(tandemo_add_test name)
  cmake_parse_arguments(T "" "" "DIRS;LIBRARIES" ${ARGN})
  set(srcs)
  foreach(dir IN LISTS T_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    list(APPEND srcs ${found})
  endforeach()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE tandemo_options tandemo_test_support ${T_LIBRARIES})
  # Test code is more than half of what a clean build compiles. Line tables
  # only (file and line in every backtrace, no variable information) cut its
  # compile time by about a quarter. Optimisation stays as configured: the
  # tests must run the code paths the program runs.
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo>:-g1>)
  # A parameterised case is named by testsupport::CaseName; its printed value
  # stays out of the ctest name, where a case struct would show as raw bytes.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    NO_PRETTY_VALUES
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120 ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1")
endfunction()
