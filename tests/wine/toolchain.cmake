# For scripts/test-windows.sh: Debian's MinGW-w64 compiler, with Wine to run what it links.
#
# Debian has no Qt, ICU or OpenSSL libraries for MinGW. The Find modules beside this file stand in
# for them with Debian's own headers, which is enough to compile every source but not to link one
# that calls them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
set(CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})

set(DEBIAN_ARCH_INCLUDE /usr/include/x86_64-linux-gnu)

# A target that offers the given header folders and nothing else: /usr/include itself would put
# glibc's headers in front of MinGW's.
function(ostrana_headers_only target)
  add_library(${target} INTERFACE IMPORTED)
  foreach(folder IN LISTS ARGN)
    set(link ${CMAKE_BINARY_DIR}/debian${folder})
    cmake_path(GET link PARENT_PATH parent)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${folder} ${link} SYMBOLIC)
    target_include_directories(${target} INTERFACE ${parent})
  endforeach()
endfunction()
