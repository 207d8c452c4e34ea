# Everything the build and the tests take from the system. Each one is required: a missing
# piece stops the configure step with its name, instead of quietly leaving out the code or
# the tests that need it. scripts/setup.sh installs them all (scripts/debian-packages.txt).

find_package(Qt6 REQUIRED COMPONENTS Core Network Gui Widgets PrintSupport Xml Test)
find_package(ZLIB REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
# The data packets' zlib streams are made and read by a faster implementation of the format.
pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
# On an X11 display the server tells a window it is wholly covered (Qt does not pass that on).
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)

# The independent readers the tests check written files with, and the virtual desktop
# of the desktop smoke test.
# The readers run on Debian's own interpreter, where the python3-* packages put their modules.
find_program(PR_SYSTEM_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
foreach(module openpyxl xlrd olefile docx)
  execute_process(COMMAND ${PR_SYSTEM_PYTHON3} -c "import ${module}"
    RESULT_VARIABLE pr_import_result OUTPUT_QUIET ERROR_QUIET)
  if(NOT pr_import_result EQUAL 0)
    message(FATAL_ERROR "The Python module '${module}' is missing (the tests read files back with it). "
      "Run scripts/setup.sh, or install the packages in scripts/debian-packages.txt.")
  endif()
endforeach()
foreach(program pdftotext xvfb-run xdotool xwd)
  string(MAKE_C_IDENTIFIER "PR_PROGRAM_${program}" var)
  string(TOUPPER ${var} var)
  find_program(${var} ${program} REQUIRED)
endforeach()
