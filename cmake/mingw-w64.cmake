# Cross-compiles for 64-bit Windows with MinGW-w64 (posix thread model, so that
# std::thread and std::mutex work) into static executables that need no DLLs
# beside them. Run the results with wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VELQUOR_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VELQUOR_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELQUOR_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VELQUOR_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VELQUOR_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# Wide-character Win32 calls by default; UTF-8 stays the program's own text.
set(CMAKE_CXX_FLAGS_INIT "-DUNICODE -D_UNICODE -DWIN32_LEAN_AND_MEAN -DNOMINMAX -D_WIN32_WINNT=0x0A00")

find_program(VELQUOR_WINE wine)
if(VELQUOR_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VELQUOR_WINE})
endif()
