# Makes the installer of the stripped folder STAGE/Tollendar:
#   cmake -DWIXL=... -DWIXL_HEAT=... -DSTAGE=... -DICON=... -DWXS=... -DUPGRADE_CODE={...} -DVERSION=1.2.3
#         -DOUTPUT=x.msi -P msi.cmake
# wixl takes the files' names relative to the folder it runs in.
foreach(variable WIXL WIXL_HEAT STAGE ICON WXS UPGRADE_CODE VERSION OUTPUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "msi.cmake: ${variable} is not set")
  endif()
endforeach()

# The file list, the folder's own files before those of its subfolders:
# wixl-heat gives a folder one Directory element per run of its files.
file(GLOB top RELATIVE "${STAGE}" LIST_DIRECTORIES false "${STAGE}/Tollendar/*")
file(GLOB_RECURSE all RELATIVE "${STAGE}" "${STAGE}/Tollendar/*")
list(REMOVE_ITEM all ${top})
list(SORT top)
list(SORT all)
list(JOIN top "\n" top_lines)
list(JOIN all "\n" all_lines)
set(work "${STAGE}/msi")
file(MAKE_DIRECTORY "${work}")
file(WRITE "${work}/files.txt" "${top_lines}\n${all_lines}\n")
execute_process(COMMAND "${WIXL_HEAT}" -p Tollendar/ --directory-ref INSTALLFOLDER --component-group ProgramFiles
                        --var var.SourceDir --win64
                INPUT_FILE "${work}/files.txt" OUTPUT_FILE "${work}/files.wxs" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "wixl-heat failed")
endif()

file(COPY_FILE "${ICON}" "${STAGE}/tollendar.ico")
execute_process(COMMAND "${WIXL}" -a x64 -D Win64=yes -D Version=${VERSION} -D UpgradeCode=${UPGRADE_CODE}
                        -D SourceDir=Tollendar
                        -D Icon=tollendar.ico -o "${OUTPUT}" "${WXS}" "${work}/files.wxs"
                WORKING_DIRECTORY "${STAGE}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "wixl failed")
endif()
