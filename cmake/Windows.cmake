# What the Windows build takes from the build machine. The header-only libraries come from the
# host's Debian packages through a folder of their own (never the host's whole /usr/include, whose
# C library headers are not Windows'); GoogleTest is built from the sources Debian ships, with
# the same toolchain. Tests run under wine in a prefix of this build folder.
set(kv_host_headers ${PROJECT_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${kv_host_headers})
foreach(dir nlohmann CLI)
  if(NOT EXISTS ${kv_host_headers}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${kv_host_headers}/${dir} SYMBOLIC)
  endif()
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${kv_host_headers})
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${kv_host_headers})

# Wide entry points (wmain) and UTF-16 Win32 calls everywhere; Windows 7 and later.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
set(KV_OS_LIBS setupapi advapi32 winmm)
# SHA-256 from the system's own library; user and computer names.
set(KV_PLATFORM_LIBS bcrypt advapi32)
# The engine asks the shell where programs are installed.
set(KV_ENGINE_OS_LIBS shell32 ole32)

if(KV_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      ${PROJECT_SOURCE_DIR}/scripts/wine-run.sh ${PROJECT_BINARY_DIR}/wine)
endif()
