# Shared by the mingw-w64 toolchain files: they set ZEPHRIX_MINGW_PREFIX and
# CMAKE_SYSTEM_PROCESSOR, then include this file.
set(CMAKE_C_COMPILER ${ZEPHRIX_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZEPHRIX_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${ZEPHRIX_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ZEPHRIX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# GCC 12's -Wrestrict reports a false positive inside libstdc++'s string
# copies at -O2 and above for 32-bit targets.
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")

# Tests run through Wine when it is installed.
find_program(ZEPHRIX_WINE wine)
if(ZEPHRIX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZEPHRIX_WINE})
endif()
