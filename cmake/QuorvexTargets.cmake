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
  set_property(TARGET ${target} PROPERTY QUORVEX_FOLDER_LIBRARY ON)  # see quorvex_link_inside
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
# After them come the libraries most of the remaining lookups end in (the toolkit binds all its
# calls at load, and so do the libraries it brings): the database, GLib, ICU, D-Bus and the
# font and X libraries, most looked-up first. Left where they were, each of their symbols was
# looked up in some thirty libraries first; the order changes no binding (no symbol of theirs
# is defined twice), it only shortens the walk.
function(quorvex_runtime_libraries_first target)
  _quorvex_lookup_order_libraries(frequent)
  target_link_libraries(${target} PRIVATE
    "-Wl,--push-state,--no-as-needed" -l:libstdc++.so.6 -l:libm.so.6 -l:libc.so.6
    "$<TARGET_FILE:Qt6::Core>" "$<TARGET_FILE:Qt6::Gui>" "$<TARGET_FILE:Qt6::Widgets>" ${frequent}
    "-Wl,--pop-state")
endfunction()

# The files of those libraries, under the names (so the versions) the installed toolkit and our
# direct dependencies ask for: each is looked for among the names a library already loaded
# needs, so one nobody here needs is left out rather than loaded for nothing.
function(_quorvex_lookup_order_libraries out)
  get_target_property(core Qt6::Core LOCATION)
  get_target_property(gui Qt6::Gui LOCATION)
  set(queue ${core} ${gui} ${SQLite3_LIBRARIES})
  set(names "")
  set(files "")
  while(queue)
    list(POP_FRONT queue owner)
    if(NOT EXISTS "${owner}" OR owner IN_LIST files)
      continue()
    endif()
    list(APPEND files "${owner}")
    get_filename_component(real "${owner}" REALPATH)
    get_filename_component(dir "${real}" DIRECTORY)
    file(STRINGS "${real}" needed REGEX "^lib[A-Za-z0-9_+.-]+\\.so\\.[0-9]+$")
    foreach(name IN LISTS needed)
      if(NOT name IN_LIST names AND EXISTS "${dir}/${name}")
        list(APPEND names "${name}")
        set(path_${name} "${dir}/${name}")
        if(name MATCHES "^lib(Qt6DBus|dbus-1)\\.")  # they bring some of the others
          list(APPEND queue "${dir}/${name}")
        endif()
      endif()
    endforeach()
  endwhile()
  set(result "")
  foreach(stem sqlite3 glib-2.0 icuuc dbus-1 Qt6DBus systemd harfbuzz X11 freetype)
    string(REPLACE "." "\\." pattern "${stem}")
    foreach(name IN LISTS names)
      if(name MATCHES "^lib${pattern}\\.so\\.[0-9]+$")
        list(APPEND result "${path_${name}}")
        break()
      endif()
    endforeach()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# quorvex_link_inside(<executable> <libraries>...)
#   Builds the code of <libraries>, and of every library of ours they use, into <executable>
#   itself: their object files (the same ones the shared libraries are made of, so nothing is
#   compiled twice), deepest first, so that start-up registration runs in the order the shared
#   libraries' constructors ran; and every outside library they link, as before. The program then
#   maps one object of ours instead of thirty and binds none of the calls between them at start:
#   most of the loader's work before main was looking up, in a hundred libraries, the symbols our
#   own libraries export to each other. The executable exports its symbols, so that the runtime's
#   modules opened later (libquorvex_platform_ui_web.so, _media.so) bind to the runtime inside it.
#   Tests and other programs keep linking the shared libraries, whose DEPS stay the layering.
function(_quorvex_walk_inside lib)
  get_property(seen GLOBAL PROPERTY _QUORVEX_INSIDE_SEEN)
  if(lib IN_LIST seen)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY _QUORVEX_INSIDE_SEEN ${lib})
  get_target_property(type ${lib} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(items ${lib} INTERFACE_LINK_LIBRARIES)
  else()
    get_target_property(items ${lib} LINK_LIBRARIES)
  endif()
  if(NOT items)
    set(items "")
  endif()
  foreach(item IN LISTS items)
    if(item MATCHES "^::@")  # CMake's note of the folder a link was written in
      continue()
    elseif(TARGET ${item})
      get_target_property(ours ${item} QUORVEX_FOLDER_LIBRARY)
      if(ours)
        _quorvex_walk_inside(${item})
      else()
        set_property(GLOBAL APPEND PROPERTY _QUORVEX_INSIDE_OUTSIDE "${item}")
      endif()
    else()
      set_property(GLOBAL APPEND PROPERTY _QUORVEX_INSIDE_OUTSIDE "${item}")
    endif()
  endforeach()
  if(type STREQUAL "SHARED_LIBRARY")
    set_property(GLOBAL APPEND PROPERTY _QUORVEX_INSIDE_ORDER ${lib})
  endif()
endfunction()

# The libraries of ours under <libraries>, deepest first, into <order_var>; the outside libraries
# they link into <outside_var>.
function(_quorvex_inside_libraries order_var outside_var)
  set_property(GLOBAL PROPERTY _QUORVEX_INSIDE_SEEN "")
  set_property(GLOBAL PROPERTY _QUORVEX_INSIDE_ORDER "")
  set_property(GLOBAL PROPERTY _QUORVEX_INSIDE_OUTSIDE "")
  foreach(lib IN LISTS ARGN)
    _quorvex_walk_inside(${lib})
  endforeach()
  get_property(order GLOBAL PROPERTY _QUORVEX_INSIDE_ORDER)
  get_property(outside GLOBAL PROPERTY _QUORVEX_INSIDE_OUTSIDE)
  list(REMOVE_DUPLICATES outside)
  set(${order_var} ${order} PARENT_SCOPE)
  set(${outside_var} ${outside} PARENT_SCOPE)
endfunction()

function(quorvex_link_inside exe)
  _quorvex_inside_libraries(order outside ${ARGN})
  foreach(lib IN LISTS order)
    target_sources(${exe} PRIVATE $<TARGET_OBJECTS:${lib}>)
  endforeach()
  add_dependencies(${exe} ${order})  # and what they bring beside them (the runtime's modules)
  target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${exe} PRIVATE ${outside})
  # The runtime's modules are found in the libraries' folder, as beside the shared runtime.
  set_target_properties(${exe} PROPERTIES ENABLE_EXPORTS ON BUILD_RPATH ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
  target_link_options(${exe} PRIVATE -Wl,-O1 -Wl,-z,pack-relative-relocs)
endfunction()

# quorvex_link_archive(<executable> <libraries>...)
#   Links <executable> against the same object files as quorvex_link_inside, gathered in a thin
#   archive (it names the files instead of copying them), so that the linker takes only the objects
#   the executable reaches; and against the outside libraries only as far as those objects use
#   them (--as-needed). A program that reaches no window code so loads none of the toolkit's
#   libraries. The C and C++ runtimes come right after the allocator in its list of needed
#   libraries, as in quorvex_runtime_libraries_first, so that the loader's lookups of their
#   symbols (most of the lookups at start) do not first miss in every other library. The archive
#   needs CMAKE_CXX_ARCHIVE_CREATE to make thin archives in the folder of the caller
#   (src/CMakeLists.txt).
function(quorvex_link_archive exe)
  _quorvex_inside_libraries(order outside ${ARGN})
  set(archive ${exe}_objects)
  add_library(${archive} STATIC)
  foreach(lib IN LISTS order)
    target_sources(${archive} PRIVATE $<TARGET_OBJECTS:${lib}>)
  endforeach()
  add_dependencies(${exe} ${order})
  target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_options(${exe} PRIVATE -Wl,--as-needed -Wl,-O1 -Wl,-z,pack-relative-relocs)
  target_link_libraries(${exe} PRIVATE "-Wl,--push-state,--no-as-needed" -l:libstdc++.so.6 -l:libm.so.6
                        -l:libc.so.6 "-Wl,--pop-state" ${archive} ${outside})
endfunction()
