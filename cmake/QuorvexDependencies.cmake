# Every library the program builds against, found once so that folder targets only name them.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets PrintSupport WebEngineWidgets Multimedia MultimediaWidgets Test)
find_package(SQLite3 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(zstd REQUIRED)
find_package(LibLZMA REQUIRED)
find_package(BZip2 REQUIRED)
find_package(LibArchive REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(TIFF REQUIRED)
find_package(GIF REQUIRED)
find_package(CURL REQUIRED)           # headers only: libcurl is loaded at run time
find_package(nlohmann_json 3 REQUIRED)
find_package(OpenSSL REQUIRED)        # headers only: libcrypto is opened on the first certificate read
if(QUORVEX_SANITIZE STREQUAL "")
  find_package(mimalloc 2.0 REQUIRED)
endif()

pkg_check_modules(MOZJS REQUIRED IMPORTED_TARGET mozjs-102)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-16)
pkg_check_modules(CMARK REQUIRED IMPORTED_TARGET libcmark-gfm)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
include(${CMAKE_CURRENT_LIST_DIR}/QuorvexPcre2.cmake)   # quorvex_pcre2: bundled 10.46 or the system's

find_library(HPDF_LIBRARY hpdf REQUIRED)
find_path(HPDF_INCLUDE_DIR hpdf.h REQUIRED)
add_library(quorvex_hpdf INTERFACE)
target_link_libraries(quorvex_hpdf INTERFACE ${HPDF_LIBRARY})
target_include_directories(quorvex_hpdf SYSTEM INTERFACE ${HPDF_INCLUDE_DIR})
# The file the PDF surface opens at run time: what the link name points to (on Debian
# libhpdf.so -> libhpdf-2.3.0.so, the library's soname).
get_filename_component(HPDF_RUNTIME_PATH "${HPDF_LIBRARY}" REALPATH)
get_filename_component(HPDF_RUNTIME_FILE "${HPDF_RUNTIME_PATH}" NAME)

# libcurl's types and constants without linking it.
add_library(quorvex_curl_headers INTERFACE)
target_include_directories(quorvex_curl_headers SYSTEM INTERFACE ${CURL_INCLUDE_DIRS})
target_link_libraries(quorvex_curl_headers INTERFACE ${CMAKE_DL_LIBS})
