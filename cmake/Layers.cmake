# One static library per layer folder. Its headers are reached as
# "folder/name.h" through an include root of its own, which holds nothing but
# a link to the folder (and the folder's generated headers), so that code
# which does not link the layer cannot include it either.
function(tollendar_add_layer target folder)
  tollendar_include_root(root ${folder})
  add_library(${target} STATIC ${ARGN})
  target_include_directories(${target} PUBLIC "${root}" "${CMAKE_BINARY_DIR}/generated/${folder}")
endfunction()

# The include root of a folder of the source tree: it holds a link to the
# folder only, so that "folder/name.h" is all it lets through.
function(tollendar_include_root out folder)
  set(root "${CMAKE_BINARY_DIR}/layers/${folder}")
  file(MAKE_DIRECTORY "${root}")
  if(NOT EXISTS "${root}/${folder}")
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${folder}" "${root}/${folder}" SYMBOLIC)
  endif()
  set(${out} "${root}" PARENT_SCOPE)
endfunction()

# Where a layer's generated header goes, reached as "folder/name".
function(tollendar_generated_header out folder name)
  set(${out} "${CMAKE_BINARY_DIR}/generated/${folder}/${folder}/${name}" PARENT_SCOPE)
endfunction()

# What differs between the systems is in a file of its own per system,
# name_win.cpp or name_unix.cpp beside name.cpp, one header for both; a
# layer lists name_${TOLLENDAR_SYSTEM}.cpp.
if(WIN32)
  set(TOLLENDAR_SYSTEM win)
else()
  set(TOLLENDAR_SYSTEM unix)
endif()
