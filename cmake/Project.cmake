# Shared build rules for the deliverables.
#
# Layout of the build tree mirrors the installed program folder:
#   bin/            executables and the linked libraries (libplatform, libinterfaces, libKeskar)
#   bin/Lib/        run-time modules, named exactly as module strings name them ("Common.bpl")
#   bin/tests/      test programs

set(PR_BIN_DIR ${CMAKE_BINARY_DIR}/bin)
set(PR_MODULE_DIR ${PR_BIN_DIR}/Lib)
set(PR_TEST_DIR ${PR_BIN_DIR}/tests)
set(CMAKE_AUTOMOC ON)

# The program folder's local caches ("xml/") are installed with the program; nothing at run time
# creates the folder, so the build tree gets it as an installation would.
file(MAKE_DIRECTORY ${PR_BIN_DIR}/xml)

set(PR_WARNINGS -Wall -Wextra -Wno-unused-parameter)

function(_pr_common target)
  target_compile_options(${target} PRIVATE ${PR_WARNINGS})
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER)
endfunction()

# Precompiled Qt headers speed up a build without a compiler cache. A precompiled header holds the
# checkout's absolute paths, so with ccache they would keep every other clone from reusing the cache:
# there the cache is the faster road.
if(CCACHE_PROGRAM)
  option(PR_USE_PCH "Precompile the Qt headers" OFF)
else()
  option(PR_USE_PCH "Precompile the Qt headers" ON)
endif()
function(pr_precompile_qt target)
  if(PR_USE_PCH)
    target_precompile_headers(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch_qt.h)
  endif()
endfunction()

# Sources of a folder, found again whenever files are added.
function(pr_glob_sources out dir)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS
    ${dir}/*.cpp ${dir}/*.h ${dir}/*.c)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# pr_add_library(<target> OUTPUT <name> SOURCES ... LIBS ... [DEFINE <macro>] [PCH])
# A shared library placed in bin/.
function(pr_add_library target)
  cmake_parse_arguments(A "PCH" "OUTPUT;DEFINE" "SOURCES;LIBS" ${ARGN})
  add_library(${target} SHARED ${A_SOURCES})
  _pr_common(${target})
  if(A_OUTPUT)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${A_OUTPUT})
  endif()
  if(A_DEFINE)
    target_compile_definitions(${target} PRIVATE ${A_DEFINE})
  endif()
  set_target_properties(${target} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${PR_BIN_DIR}
    BUILD_RPATH "$ORIGIN"
    INSTALL_RPATH "$ORIGIN")
  target_link_libraries(${target} PUBLIC ${A_LIBS})
  if(A_PCH)
    pr_precompile_qt(${target})
  endif()
endfunction()

# pr_add_module(<target> FILE <Name.bpl> SOURCES ... LIBS ... [NOPCH])
# A run-time module: an ELF shared object whose file name is exactly <Name.bpl>, in bin/Lib/.
# NOPCH: the module compiles nothing of its own (its code comes from an object library).
function(pr_add_module target)
  cmake_parse_arguments(A "NOPCH" "FILE" "SOURCES;LIBS" ${ARGN})
  add_library(${target} MODULE ${A_SOURCES})
  _pr_common(${target})
  set_property(GLOBAL APPEND PROPERTY PR_MODULE_TARGETS ${target})
  # Without this, inline statics become unique symbols and dlclose never unloads the module,
  # so its class registrar would never remove its window classes.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)
  string(REGEX REPLACE "\\.[^.]*$" "" base ${A_FILE})
  string(REGEX MATCH "\\.[^.]*$" ext ${A_FILE})
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME ${base} SUFFIX ${ext}
    LIBRARY_OUTPUT_DIRECTORY ${PR_MODULE_DIR}
    BUILD_RPATH "$ORIGIN;$ORIGIN/.."
    INSTALL_RPATH "$ORIGIN;$ORIGIN/..")
  target_link_libraries(${target} PRIVATE ${A_LIBS})
  if(NOT A_NOPCH)
    pr_precompile_qt(${target})
  endif()
endfunction()

# pr_add_business_module(<target> FILE <Name.bpl> [LIBS ...])
# A business module (rental/, stock/, payroll/, one folder of reports/) from every source of
# the calling folder and its subfolders: each business area keeps its windows and its own
# class registrar in a subfolder, and nothing lists them. The sources compile once into the
# object library <target>_objects, which the module is made of whole, so no area's static
# registrar is dropped by the linker; the module's test program links the same objects.
# Sources include each other from the module folder ("depart/Departs.h"). The windows link
# the base windows, the platform, the shared code tree (pickercore) and the plain common
# helpers (commoncore: SQL quoting, bill-number rules); LIBS adds more.
function(pr_add_business_module target)
  cmake_parse_arguments(A "" "FILE" "LIBS" ${ARGN})
  if(NOT (TARGET Keskar AND TARGET platformui AND TARGET pickercore AND TARGET commoncore))
    return()
  endif()
  pr_glob_sources(sources ${CMAKE_CURRENT_SOURCE_DIR})
  set(libs Keskar interfaces platformui platform pickercore commoncore Qt6::Widgets ${A_LIBS})
  set(objects ${target}_objects)
  add_library(${objects} OBJECT ${sources})
  _pr_common(${objects})
  # As in pr_add_module: unloading the module must remove its classes.
  target_compile_options(${objects} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)
  target_include_directories(${objects} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${objects} PUBLIC ${libs})
  pr_precompile_qt(${objects})
  pr_add_module(${target} FILE ${A_FILE} NOPCH SOURCES $<TARGET_OBJECTS:${objects}> LIBS ${libs})
endfunction()

# pr_add_module_test(<target> MODULE <module target> [AREAS area...] [OTHER_THAN area...]
#                    [LIBS ...])
# The test program of a business module: every source of the calling folder and its
# subfolders (one subfolder per business area, as in the module), the module's windows
# (their objects, so the classes are registered in the test program too), the real common
# functions, the shared test support and the in-process stand-in server.
# A module whose window tests take long splits its areas over two programs, so that each
# stays well inside CTest's time limit on a busy machine: AREAS takes only the subfolders
# named, OTHER_THAN every subfolder but those (a new area joins that program); the files of
# the folder itself (the shared fixtures) belong to both.
function(pr_add_module_test target)
  cmake_parse_arguments(A "" "MODULE" "LIBS;AREAS;OTHER_THAN" ${ARGN})
  if(NOT (TARGET ${A_MODULE}_objects AND TARGET commonsvc AND TARGET zentortesting))
    return()
  endif()
  pr_glob_sources(found ${CMAKE_CURRENT_SOURCE_DIR})
  set(sources "")
  foreach(file ${found})
    file(RELATIVE_PATH rel ${CMAKE_CURRENT_SOURCE_DIR} ${file})
    string(REGEX MATCH "^[^/]+/" area "${rel}")
    string(REGEX REPLACE "/$" "" area "${area}")
    if(area STREQUAL "" OR ((NOT A_AREAS OR area IN_LIST A_AREAS) AND NOT area IN_LIST A_OTHER_THAN))
      list(APPEND sources ${file})
    endif()
  endforeach()
  pr_add_gtest(${target} GUI SOURCES ${sources}
    LIBS ${A_MODULE}_objects commonsvc testsupport zentortesting Qt6::Test ${A_LIBS})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  # The built module file, for the test that loads it as the shell does.
  add_dependencies(${target} ${A_MODULE})
  target_compile_definitions(${target} PRIVATE PR_MODULE_FILE="$<TARGET_FILE:${A_MODULE}>")
endfunction()

# pr_add_subfolders(): adds every subfolder of the current source folder that has a
# CMakeLists.txt, in name order (a new module or test folder joins by having one).
macro(pr_add_subfolders)
  file(GLOB _pr_children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _pr_children)
  foreach(_pr_child ${_pr_children})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_pr_child}/CMakeLists.txt)
      add_subdirectory(${_pr_child})
    endif()
  endforeach()
endmacro()

# pr_add_executable(<target> SOURCES ... LIBS ...)
function(pr_add_executable target)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${A_SOURCES})
  _pr_common(${target})
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${PR_BIN_DIR}
    BUILD_RPATH "$ORIGIN;$ORIGIN/Lib"
    INSTALL_RPATH "$ORIGIN;$ORIGIN/Lib")
  target_link_libraries(${target} PRIVATE ${A_LIBS})
endfunction()

# pr_add_gtest(<target> SOURCES ... LIBS ... [GUI] [TIMEOUT s])
# One test program = one CTest entry, so a program can share one server among its cases.
# GUI: the program's entry makes one QApplication (offscreen) before the cases run.
# Every program's entry gives it a temporary home folder (tests/TestHome.h).
function(pr_add_gtest target)
  cmake_parse_arguments(A "GUI" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT A_SOURCES)
    return()
  endif()
  if(A_GUI)
    add_executable(${target} ${A_SOURCES} ${CMAKE_SOURCE_DIR}/tests/GuiTestMain.cpp)
    set(entry "")
  else()
    add_executable(${target} ${A_SOURCES} ${CMAKE_SOURCE_DIR}/tests/TestMain.cpp)
    set(entry Qt6::Core)
  endif()
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  _pr_common(${target})
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${PR_TEST_DIR}
    BUILD_RPATH "$ORIGIN/..;$ORIGIN/../Lib")
  target_link_libraries(${target} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock ${entry})
  target_compile_definitions(${target} PRIVATE
    PR_SOURCE_DIR="${CMAKE_SOURCE_DIR}" PR_BIN_DIR="${PR_BIN_DIR}")
  pr_precompile_qt(${target})
  add_test(NAME ${target} COMMAND ${target} --gtest_brief=1)
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set_tests_properties(${target} PROPERTIES TIMEOUT ${A_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
endfunction()

# pr_add_bench(<target> SOURCES ... LIBS ...)
function(pr_add_bench target)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${A_SOURCES})
  _pr_common(${target})
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${PR_BIN_DIR}/bench
    BUILD_RPATH "$ORIGIN/..;$ORIGIN/../Lib")
  target_link_libraries(${target} PRIVATE ${A_LIBS} benchmark::benchmark)
  # The test run runs every benchmark once, briefly, so that one that aborts, crashes or
  # reports an error fails it (figures come from real runs: docs/performance.md).
  add_test(NAME ${target} COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/bench-once.sh $<TARGET_FILE:${target}>)
  set_tests_properties(${target} PROPERTIES TIMEOUT 600 LABELS bench)
endfunction()
