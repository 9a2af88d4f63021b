# The fuzz targets, shared by the libFuzzer build (fuzz/CMakeLists.txt) and the
# corpus replay of the regular tests (tests/reliability). The libFuzzer build
# writes the list into its build folder for tools/test-stages/30-fuzz.sh.
set(ZEPHRIX_FUZZ_TARGETS
  ini_value
  speed_mode_marker
  tweak_code_marker
  tweak_state_code
  misc_tweak_block
  prefs_js)
set(ZEPHRIX_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})

# Adds the executable `target` running the fuzz target `name`, built with the
# extra sources given after the name.
function(zephrix_add_fuzz_executable target name)
  set(source ${name}_fuzzer.cpp)
  if(name MATCHES "_marker$")
    set(source marker_reader_fuzzer.cpp)
  endif()
  add_executable(${target} ${ZEPHRIX_FUZZ_DIR}/${source} ${ARGN})
  target_link_libraries(${target} PRIVATE zephrix_core)
  if(name STREQUAL "speed_mode_marker")
    target_compile_definitions(${target} PRIVATE ZEPHRIX_MARKER_SPEED_MODE)
  endif()
endfunction()
