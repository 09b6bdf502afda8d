# The bench's 32-bit native build: the engine's code as the 32-bit Windows
# build compiles it (i686, no SSE2 assumed, as mingw's default), on Linux, so
# that the decoder races libdeflate's 32-bit build (libdeflate-dev:i386) on
# the same core without Wine.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_C_FLAGS_INIT "-m32 -march=pentiumpro -mtune=generic")
set(CMAKE_CXX_FLAGS_INIT "-m32 -march=pentiumpro -mtune=generic")
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
