# What the Windows programs load besides Windows' own libraries: the tool
# chain's run-time libraries and zlib's, found where the compiler keeps them.
function(tollendar_windows_runtime_dlls out)
  set(dlls)
  foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll zlib1.dll)
    execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=${dll}
                    OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${found}")
      find_file(found_${dll} ${dll} PATH_SUFFIXES bin lib REQUIRED)
      set(found "${found_${dll}}")
    endif()
    list(APPEND dlls "${found}")
  endforeach()
  set(${out} ${dlls} PARENT_SCOPE)
endfunction()
