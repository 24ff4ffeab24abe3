# Fails, naming them, when the objects of ARCHIVE refer to any symbol they do not define.
# The calls that a sanitizer's instrumentation adds go to its own runtime, which comes with
# the compiler that instruments: no library the code uses, so they do not count. Nor does the
# type information of function types that clang's check of indirect calls compares against.
# Run as: cmake -DNM=<nm> -DARCHIVE=<library> -P undefined_symbols.cmake
execute_process(COMMAND ${NM} --undefined-only --portability ${ARCHIVE}
                OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} could not read ${ARCHIVE}")
endif()
# In the portable format each undefined symbol is a line "name U"; members head their lines.
string(REGEX MATCHALL "[^\n]+ U[^\n]*" undefined "${listing}")
list(FILTER undefined EXCLUDE REGEX
     "^(__(asan|ubsan|lsan|msan|tsan|hwasan|sanitizer)_|_ZTVN10__cxxabiv120__function_type_infoE )")
if(undefined)
  list(JOIN undefined "\n  " names)
  message(FATAL_ERROR "${ARCHIVE} needs symbols from elsewhere:\n  ${names}")
endif()
message(STATUS "${ARCHIVE} defines everything it uses")
