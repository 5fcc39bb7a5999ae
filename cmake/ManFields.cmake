# cmake -DCLI=velmor-cli -DIN=page.1 -DOUT=page.1 -P ManFields.cmake
# Puts the writable fields and their bounds, as velmor-cli's own help prints them from the table
# of fields, where the page says @WRITABLE_FIELDS@, so the page never restates the numbers.
execute_process(COMMAND ${CLI} write --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${CLI} write --help failed")
endif()
string(REGEX MATCH "Writable fields and their bounds:\n([^\n]+\n)+" block "${help}")
string(REGEX REPLACE "^Writable fields and their bounds:\n" "" block "${block}")
string(REGEX REPLACE "\n$" "" block "${block}")
string(REPLACE "\\" "\\\\" block "${block}")
string(REPLACE "-" "\\-" block "${block}")
file(READ ${IN} page)
string(REPLACE "@WRITABLE_FIELDS@" ".nf\n${block}\n.fi" page "${page}")
file(WRITE ${OUT} "${page}")
