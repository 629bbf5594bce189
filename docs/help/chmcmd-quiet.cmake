# Runs chmcmd on a help project and shows only what is worth reading: chmcmd
# prints its banner and progress notes on every run, and ends with status 0
# even when it could not read the project, so success is judged by the file.
#   cmake -DCHMCMD=... -DPROJECT=egold.hhp -DOUTPUT=egold.chm -P chmcmd-quiet.cmake
# (run in the project's folder)
execute_process(COMMAND "${CHMCMD}" --no-html-scan "${PROJECT}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
string(REPLACE "\n" ";" lines "${out}\n${err}")
set(shown)
foreach(line IN LISTS lines)
  if(line STREQUAL "" OR line MATCHES "^chmcmd, a CHM compiler\\." OR line MATCHES "^Note: "
     OR line MATCHES "^Writing CHM ")
    continue()
  endif()
  string(APPEND shown "${line}\n")
endforeach()
if(NOT status EQUAL 0 OR NOT EXISTS "${OUTPUT}")
  message(FATAL_ERROR "chmcmd could not compile ${PROJECT} (status ${status}):\n${shown}")
endif()
if(shown)
  message(WARNING "chmcmd on ${PROJECT}:\n${shown}")
endif()
