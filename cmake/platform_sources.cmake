# The *.cpp files of the calling folder that this platform builds: a file
# ending in _win.cpp is the Win32 side of an interface, _posix.cpp its
# counterpart elsewhere.
function(orx_platform_sources out)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "_posix\\.cpp$")
  else()
    list(FILTER sources EXCLUDE REGEX "_win\\.cpp$")
  endif()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()
