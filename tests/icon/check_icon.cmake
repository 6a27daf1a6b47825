# Regenerates an icon from its picture into the build tree and fails when the result differs
# from the committed .ico. Run by CTest with GENERATOR, PICTURE, OUTPUT and COMMITTED.
file(REMOVE "${OUTPUT}")
execute_process(COMMAND "${GENERATOR}" "${PICTURE}" "${OUTPUT}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "make_ico failed: ${result}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUTPUT}" "${COMMITTED}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${COMMITTED} is not what ${PICTURE} gives; regenerate it with "
                      "make_ico ${PICTURE} ${COMMITTED}")
endif()
