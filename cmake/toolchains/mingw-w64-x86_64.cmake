# Cross-build for 64-bit Windows with Debian's MinGW-w64 (the POSIX-threads
# variant, which has std::thread). Programs link the C and C++ runtimes
# statically, so the .exe files run without any DLL beside them; under CTest
# they run through Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KORVELL_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KORVELL_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KORVELL_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${KORVELL_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KORVELL_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(KORVELL_WINE NAMES wine wine64)
if(KORVELL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KORVELL_WINE})
endif()
