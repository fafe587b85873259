# Cross build for 32-bit Windows with the posix-thread variant of mingw-w64.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(VOS_TRIPLET i686-w64-mingw32)
set(CMAKE_C_COMPILER   ${VOS_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VOS_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER  ${VOS_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${VOS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# 32-bit code cannot execute on the build machines: nothing built here is run.
