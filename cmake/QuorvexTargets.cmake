# quorvex_library(<name> [DEPS <targets>...] [SUBFOLDERS <folders>...])
#   One shared library per source folder, built from every .cpp in the folder (and in the
#   SUBFOLDERS named, for a folder whose modules are grouped one level down). Shared libraries
#   are linked with --no-undefined, so a folder that calls code of a folder it does not list in
#   DEPS fails to link: the DEPS lists are the layering, written out. A folder without sources
#   yet becomes an interface target that only carries its dependencies.
set(QUORVEX_COMMON_PCH <algorithm> <atomic> <cstdint> <cstring> <functional> <map> <memory>
    <mutex> <optional> <string> <string_view> <unordered_map> <utility> <vector>)

function(quorvex_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PCH;SUBFOLDERS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(sub IN LISTS ARG_SUBFOLDERS)
    file(GLOB sub_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp)
    list(APPEND sources ${sub_sources})
  endforeach()
  set(target quorvex_${name})
  if(sources)
    add_library(${target} SHARED ${sources})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
    target_precompile_headers(${target} PRIVATE ${QUORVEX_COMMON_PCH} ${ARG_PCH})
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
  endif()
endfunction()

# The process allocator goes first on every executable's link line (none in sanitizer builds),
# with an operator new of the executable's own that throws std::bad_alloc instead of aborting
# when memory runs out (src/platform/os/allocator/throwing_new.cpp) and the allocator's options
# (allocator_options.cpp).
function(quorvex_use_process_allocator target)
  if(TARGET mimalloc)
    target_link_libraries(${target} PRIVATE mimalloc)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src/platform/os/allocator/throwing_new.cpp
                                     ${PROJECT_SOURCE_DIR}/src/platform/os/allocator/allocator_options.cpp)
  endif()
endfunction()

# The libraries nearly every symbol lookup ends in (the C and C++ runtimes and the toolkit) come
# right after the allocator in an executable's list of needed libraries. The loader searches
# that list in order for each symbol it binds; with them at the end every lookup first misses in
# each of the program's own hundred libraries, which was most of the editor's start-up before main.
function(quorvex_runtime_libraries_first target)
  target_link_libraries(${target} PRIVATE
    "-Wl,--push-state,--no-as-needed" -l:libstdc++.so.6 -l:libm.so.6 -l:libc.so.6
    "$<TARGET_FILE:Qt6::Core>" "$<TARGET_FILE:Qt6::Gui>" "$<TARGET_FILE:Qt6::Widgets>" "-Wl,--pop-state")
endfunction()
