# PCRE2 for the regular-expression wrapper: the 16-bit library with its JIT, and the 8-bit one of
# the same version, with which big UTF-8 files are searched in their bytes (core/text/regex/regex_bytes.h).
#
# The system's PCRE2 (Debian 12: 10.42) rejects variable-length lookbehind, which users write
# (`(?<=\b(?:GET|POST)\s)\S+`). scripts/install-deps.sh therefore fetches the 10.46 source tarball
# into the dependency cache; when it is there and its checksum holds, we build it here as a small
# static library (16-bit and 8-bit, JIT on, no tools, no tests of its own). Without it we fall back to
# the system library and say so.
#
# Result: the interface target quorvex_pcre2, and QUORVEX_PCRE2_SOURCE ("bundled" or "system").

set(QUORVEX_DEPS_CACHE "$ENV{QUORVEX_DEPS_CACHE}" CACHE PATH "Folder of fetched dependency sources")
if(QUORVEX_DEPS_CACHE STREQUAL "")
  set(QUORVEX_DEPS_CACHE ${PROJECT_SOURCE_DIR}/build/_deps CACHE PATH "" FORCE)
endif()

set(_pcre2_version 10.46)
set(_pcre2_tarball ${QUORVEX_DEPS_CACHE}/pcre2_${_pcre2_version}.orig.tar.gz)
set(_pcre2_sha256 8d28d7f2c3b970c3a4bf3776bcbb5adfc923183ce74bc8df1ebaad8c1985bd07)

# A tree configured before the source road existed (or whose install-deps ran earlier) fetches it
# here once; a failed fetch only warns. QUORVEX_PCRE2_FETCH=OFF keeps configure offline.
option(QUORVEX_PCRE2_FETCH "Fetch the PCRE2 source at configure time when it is missing" ON)
# After a failed try, later configures do not try again (install-deps.sh always does).
set(_pcre2_fetch_failed ${QUORVEX_DEPS_CACHE}/pcre2-fetch-failed)
if(NOT EXISTS ${_pcre2_tarball} AND QUORVEX_PCRE2_FETCH AND NOT EXISTS ${_pcre2_fetch_failed})
  execute_process(COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/fetch-pcre2-source.sh ${QUORVEX_DEPS_CACHE}
                  TIMEOUT 120 RESULT_VARIABLE _pcre2_fetch_rc)
  if(NOT EXISTS ${_pcre2_tarball})
    file(WRITE ${_pcre2_fetch_failed} "The PCRE2 source could not be fetched; run scripts/install-deps.sh.\n")
  endif()
endif()

set(_pcre2_bundled OFF)
if(EXISTS ${_pcre2_tarball})
  file(SHA256 ${_pcre2_tarball} _pcre2_got)
  if(_pcre2_got STREQUAL _pcre2_sha256)
    set(_pcre2_bundled ON)
  else()
    message(WARNING "PCRE2: ${_pcre2_tarball} has the wrong checksum; using the system library")
  endif()
endif()

add_library(quorvex_pcre2 INTERFACE)
target_compile_definitions(quorvex_pcre2 INTERFACE PCRE2_CODE_UNIT_WIDTH=16)

if(_pcre2_bundled)
  include(ExternalProject)
  set(_pcre2_bin ${CMAKE_BINARY_DIR}/_deps/pcre2-build)
  set(_pcre2_lib ${_pcre2_bin}/libpcre2-16.a)
  set(_pcre2_lib8 ${_pcre2_bin}/libpcre2-8.a)
  ExternalProject_Add(pcre2_bundled
    URL ${_pcre2_tarball}
    URL_HASH SHA256=${_pcre2_sha256}
    DOWNLOAD_EXTRACT_TIMESTAMP ON
    PREFIX ${CMAKE_BINARY_DIR}/_deps/pcre2
    SOURCE_DIR ${CMAKE_BINARY_DIR}/_deps/pcre2-src
    BINARY_DIR ${_pcre2_bin}
    CMAKE_ARGS
      -G ${CMAKE_GENERATOR}
      -DCMAKE_BUILD_TYPE=Release
      -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER}
      -DBUILD_SHARED_LIBS=OFF
      -DBUILD_STATIC_LIBS=ON
      -DPCRE2_STATIC_PIC=ON
      -DPCRE2_BUILD_PCRE2_8=ON
      -DPCRE2_BUILD_PCRE2_16=ON
      -DPCRE2_BUILD_PCRE2_32=OFF
      -DPCRE2_SUPPORT_JIT=ON
      -DPCRE2_SUPPORT_UNICODE=ON
      -DPCRE2_BUILD_PCRE2GREP=OFF
      -DPCRE2_BUILD_TESTS=OFF
      -DPCRE2_SUPPORT_LIBBZ2=OFF
      -DPCRE2_SUPPORT_LIBZ=OFF
      -DPCRE2_SUPPORT_LIBREADLINE=OFF
      -DPCRE2_SUPPORT_LIBEDIT=OFF
      -DPCRE2_SHOW_REPORT=OFF
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target pcre2-16-static pcre2-8-static
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${_pcre2_lib} ${_pcre2_lib8}
    LOG_CONFIGURE ON
    LOG_BUILD ON
    LOG_OUTPUT_ON_FAILURE ON)
  # The generated pcre2.h lands in the build folder; the folder must exist when targets use it.
  file(MAKE_DIRECTORY ${_pcre2_bin})
  add_library(quorvex_pcre2_static STATIC IMPORTED GLOBAL)
  set_target_properties(quorvex_pcre2_static PROPERTIES IMPORTED_LOCATION ${_pcre2_lib})
  add_dependencies(quorvex_pcre2_static pcre2_bundled)
  add_library(quorvex_pcre2_8_static STATIC IMPORTED GLOBAL)
  set_target_properties(quorvex_pcre2_8_static PROPERTIES IMPORTED_LOCATION ${_pcre2_lib8})
  add_dependencies(quorvex_pcre2_8_static pcre2_bundled)
  target_include_directories(quorvex_pcre2 SYSTEM INTERFACE ${_pcre2_bin})
  target_compile_definitions(quorvex_pcre2 INTERFACE PCRE2_STATIC QUORVEX_PCRE2_BUNDLED=1)
  target_link_libraries(quorvex_pcre2 INTERFACE quorvex_pcre2_static quorvex_pcre2_8_static)
  set(QUORVEX_PCRE2_SOURCE bundled)
  message(STATUS "PCRE2: building ${_pcre2_version} (16-bit and 8-bit, JIT) from ${_pcre2_tarball}")
else()
  pkg_check_modules(PCRE2_8 REQUIRED IMPORTED_TARGET libpcre2-8)
  target_link_libraries(quorvex_pcre2 INTERFACE PkgConfig::PCRE2 PkgConfig::PCRE2_8)
  set(QUORVEX_PCRE2_SOURCE system)
  message(STATUS "PCRE2: using the system library ${PCRE2_VERSION}; variable-length lookbehind "
                 "needs 10.43 or later (run scripts/install-deps.sh to build ${_pcre2_version})")
endif()
