# cmake -DFILE=<program> -DBUDGET=<bytes> -P size_budget.cmake
# Reports a DOS program's size against its budget; fails when the program is larger.
file(SIZE ${FILE} size)
get_filename_component(name ${FILE} NAME)
if(size GREATER BUDGET)
  math(EXPR over "${size} - ${BUDGET}")
  message(FATAL_ERROR "${name}: ${size} bytes, ${over} over its budget of ${BUDGET}")
endif()
math(EXPR room "${BUDGET} - ${size}")
message(STATUS "${name}: ${size} bytes of its budget of ${BUDGET} (${room} to spare)")
