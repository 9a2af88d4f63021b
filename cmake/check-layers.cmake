# Fails when a source file includes a header its layer may not use.
#
#   cmake -DSOURCE_DIR=<project root> -P cmake/check-layers.cmake
#
# What it reads: every C or C++ source or header and every resource script
# (.c .cc .cpp .cxx .h .hh .hpp .hxx .inl .ipp .rc, and each of them with .in
# added, as the build configures them) under a layer's folder, at any depth.
# A file belongs to the layer with the longest folder that holds it:
# ui/qt/sub/x.cpp is ui/qt, ui/resources/x.h is ui.
#
# What it checks, on every #include (#include_next, #import) line:
#   - A name whose first folder is a layer's ("optimizer/x.h", <ui/form1.h>)
#     is the project's own header, between quotes or angle brackets alike; its
#     longest layer folder must be one the including layer may use (the table
#     below, which docs/architecture.md describes).
#   - The build's generated headers (zephrix_version.h) are the only project
#     headers named without a folder, and only the layers that may use them
#     name them. Any other quoted name is a fault: the project names its own
#     headers from its root and the system's between angle brackets.
#   - Any other angle-bracket name is the standard library's, the system's or
#     a toolkit's. The views (ui/qt/, ui/win32/) and platform/ may include
#     anything. The rest of the core (inifile/, theme/, optimizer/) and ui/
#     include only the C++20 standard library's headers (the list below, with
#     the <cxxx> forms of the C library; not the C forms <xxx.h>). cli/ may
#     include those and its two libraries, each under its own folder: the JSON
#     library <nlohmann/...> and the diff library <dtl/...> (Debian:
#     nlohmann-json3-dev, libdtl-dev); it reaches the system only through
#     platform/.
#   - A name with a "." or ".." folder or a backslash, and an include
#     computed by a macro, are faults: neither can be checked.
# Each fault is one line: the file, the include as written, and why; then the
# check fails.

cmake_minimum_required(VERSION 3.22)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<project root> -P check-layers.cmake")
endif()
if(NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "SOURCE_DIR ${SOURCE_DIR} is no folder")
endif()

# Layer folder, then the folders it may include from. "generated" is the
# build's own headers (generated_headers).
set(layers platform inifile theme optimizer cli ui ui/qt ui/win32)
set(may_use_platform  platform)
set(may_use_inifile   inifile platform)
set(may_use_theme     theme platform)
set(may_use_optimizer optimizer inifile platform)
set(may_use_cli       cli optimizer inifile theme platform generated)
set(may_use_ui        ui optimizer inifile theme platform generated)
set(may_use_ui/qt     ui/qt ui optimizer inifile theme platform generated)
set(may_use_ui/win32  ui/win32 ui optimizer inifile theme platform generated)

# The headers the build writes into its include folder (top-level CMakeLists.txt).
set(generated_headers zephrix_version.h)

# Which angle-bracket headers each layer may include besides the project's:
# "any", "standard" (the C++20 standard library only) or "cli" (standard, the
# JSON library and the diff library).
set(system_platform  any)
set(system_ui/qt     any)
set(system_ui/win32  any)
set(system_inifile   standard)
set(system_theme     standard)
set(system_optimizer standard)
set(system_ui        standard)
set(system_cli       cli)
set(cli_library_folders nlohmann dtl)

# The C++20 standard library's headers: the C++ library's, then the C
# library's in their <cxxx> form.
set(standard_headers
  algorithm any array atomic barrier bit bitset charconv chrono codecvt compare complex concepts
  condition_variable coroutine deque exception execution filesystem format forward_list fstream
  functional future initializer_list iomanip ios iosfwd iostream istream iterator latch limits list
  locale map memory memory_resource mutex new numbers numeric optional ostream queue random ranges
  ratio regex scoped_allocator semaphore set shared_mutex source_location span sstream stack
  stdexcept stop_token streambuf string string_view strstream syncstream system_error thread tuple
  type_traits typeindex typeinfo unordered_map unordered_set utility valarray variant vector version
  cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath csetjmp csignal cstdarg cstddef
  cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype)

set(source_pattern "\\.(c|cc|cpp|cxx|h|hh|hpp|hxx|inl|ipp|rc)(\\.in)?$")

# The layer of a path below the project's root: its longest layer folder, or
# "" when it lies in none.
function(layer_of path out)
  set(found "")
  set(found_length 0)
  foreach(layer IN LISTS layers)
    string(LENGTH "${layer}/" length)
    string(SUBSTRING "${path}" 0 ${length} head)
    if(head STREQUAL "${layer}/" AND length GREATER found_length)
      set(found "${layer}")
      set(found_length ${length})
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Semicolons and square brackets would split or join the lines of a CMake
# list; control characters stand in for them from reading a file to the
# report.
string(ASCII 1 semicolon_code)
string(ASCII 2 open_code)
string(ASCII 3 close_code)
string(ASCII 239 187 191 byte_order_mark)
function(decode text out)
  string(REPLACE "${semicolon_code}" ";" text "${text}")
  string(REPLACE "${open_code}" "[" text "${text}")
  string(REPLACE "${close_code}" "]" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Adds to `faults` (the caller's) the faults of one include of `file`, a file
# of `layer`. `written` is the include as it stands, `name` what is between
# its quotes or brackets, `quoted` whether it is quoted.
function(check_include file layer written name quoted)
  set(fault "")
  if(name MATCHES "\\\\" OR name MATCHES "(^|/)\\.\\.?(/|$)" OR name MATCHES "^/")
    set(fault "is no plain path below the project's root or an include folder")
  else()
    string(REGEX REPLACE "/.*" "" first "${name}")
    set(target "")
    if(name IN_LIST generated_headers)
      set(target generated)
    elseif(name MATCHES "/" AND first IN_LIST layers)
      layer_of("${name}" target)
    endif()
    if(target STREQUAL "generated")
      if(NOT generated IN_LIST may_use_${layer})
        set(fault "is the build's generated header, which ${layer}/ may not use")
      endif()
    elseif(NOT target STREQUAL "")
      if(NOT target IN_LIST may_use_${layer})
        set(fault "reaches from ${layer}/ into ${target}/, which it may not use")
      endif()
    elseif(quoted)
      if(name MATCHES "/")
        set(fault "names no layer's folder (the project's headers are named from its root, the system's between angle brackets)")
      else()
        list(JOIN generated_headers ", " bare)
        set(fault "is no generated header of the build (only ${bare} is named without a folder; the system's headers go between angle brackets)")
      endif()
    elseif(system_${layer} STREQUAL "standard")
      if(NOT name IN_LIST standard_headers)
        set(fault "is no header of the C++20 standard library, the only ones ${layer}/ includes besides the project's")
      endif()
    elseif(system_${layer} STREQUAL "cli")
      if(NOT name IN_LIST standard_headers AND NOT (name MATCHES "/" AND first IN_LIST cli_library_folders))
        set(fault "is neither the C++20 standard library's nor the JSON (nlohmann/) or diff (dtl/) library's, the only ones ${layer}/ includes besides the project's")
      endif()
    endif()
  endif()
  if(NOT fault STREQUAL "")
    string(REPLACE ";" "${semicolon_code}" fault "${fault}")
    set(faults ${faults} "${file}: ${written} ${fault}" PARENT_SCOPE)
  endif()
endfunction()

set(faults "")
set(checked 0)
set(top_folders "")
foreach(layer IN LISTS layers)
  if(NOT layer MATCHES "/")
    list(APPEND top_folders "${layer}")
  endif()
endforeach()
foreach(top IN LISTS top_folders)
  if(NOT IS_DIRECTORY "${SOURCE_DIR}/${top}")
    continue()
  endif()
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${top}/*")
  list(SORT files)
  foreach(name IN LISTS files)
    if(NOT name MATCHES "${source_pattern}")
      continue()
    endif()
    math(EXPR checked "${checked} + 1")
    layer_of("${name}" layer)
    file(READ "${SOURCE_DIR}/${name}" content)
    string(FIND "${content}" "${byte_order_mark}" mark)
    if(mark EQUAL 0)
      string(SUBSTRING "${content}" 3 -1 content)
    endif()
    string(REPLACE ";" "${semicolon_code}" content "${content}")
    string(REPLACE "[" "${open_code}" content "${content}")
    string(REPLACE "]" "${close_code}" content "${content}")
    string(REPLACE "\r" "" content "${content}")
    string(REPLACE "\n" ";" lines "${content}")
    foreach(line IN LISTS lines)
      if(NOT line MATCHES "^[ \t]*#[ \t]*(include_next|include|import)([ \t]|[<\"]|$)")
        continue()
      endif()
      string(REGEX REPLACE "^[ \t]*#[ \t]*(include_next|include|import)[ \t]*" "" rest "${line}")
      if(rest MATCHES "^\"([^\"]*)\"")
        check_include("${name}" "${layer}" "\"${CMAKE_MATCH_1}\"" "${CMAKE_MATCH_1}" TRUE)
      elseif(rest MATCHES "^<([^>]*)>")
        check_include("${name}" "${layer}" "<${CMAKE_MATCH_1}>" "${CMAKE_MATCH_1}" FALSE)
      else()
        string(STRIP "${line}" written)
        list(APPEND faults "${name}: ${written} is computed by a macro or malformed, which the check cannot follow")
      endif()
    endforeach()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "no source files found under ${SOURCE_DIR}")
endif()
if(faults)
  # Each fault on a line of its own, as it stands (an error's text would be
  # wrapped), then the error.
  foreach(fault IN LISTS faults)
    decode("${fault}" fault)
    message(NOTICE "${fault}")
  endforeach()
  list(LENGTH faults count)
  message(FATAL_ERROR "The layering is crossed: ${count} include(s) above, in ${checked} files checked")
endif()
message(STATUS "Layering kept: ${checked} files")
