# Runs the drawing program and fails when its output differs from the committed drawing.
execute_process(COMMAND ${DRAW} ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${DRAW} failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${COMMITTED} RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "${COMMITTED} is not the drawing of the current class table: run velquor_quad_draw ${COMMITTED}")
endif()
