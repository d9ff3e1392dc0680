# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DIN=file -DOUT=file.gz [-DSCDOC=scdoc] -P gzip.cmake: IN compressed
# as Debian wants it (best, no name or time stamp), through scdoc first
# when SCDOC is given.
if(SCDOC)
  execute_process(COMMAND ${SCDOC} INPUT_FILE ${IN} OUTPUT_FILE ${OUT}.tmp RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "scdoc could not read ${IN}")
  endif()
  set(IN ${OUT}.tmp)
endif()
execute_process(COMMAND gzip -9 -n -c INPUT_FILE ${IN} OUTPUT_FILE ${OUT} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip could not compress ${IN}")
endif()
if(SCDOC)
  file(REMOVE ${OUT}.tmp)
endif()
