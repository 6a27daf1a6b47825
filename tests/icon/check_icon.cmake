# Regenerates the icon from its picture into the build tree and fails when the result differs
# from the committed res/vornak.ico. Run by CTest with GENERATOR, PICTURE, OUTPUT and COMMITTED.
file(REMOVE "${OUTPUT}")
execute_process(COMMAND "${GENERATOR}" "${PICTURE}" "${OUTPUT}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "make_ico failed: ${result}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUTPUT}" "${COMMITTED}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "res/vornak.ico is not what res/vornak_icon.txt gives; regenerate it with "
                      "make_ico res/vornak_icon.txt res/vornak.ico")
endif()
