# Fails, naming them, when the objects of ARCHIVE refer to any symbol that none of them
# defines. The calls that a sanitizer's instrumentation adds go to its own runtime, which comes
# with the compiler that instruments: no library the code uses, so they do not count. Nor does
# the type information of function types that clang's check of indirect calls compares against.
# Run as: cmake -DNM=<nm> -DARCHIVE=<library> -P undefined_symbols.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${NM} --portability ${ARCHIVE}
                OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} could not read ${ARCHIVE}")
endif()
# In the portable format each symbol is a line "name type [value size]"; members head their
# lines. Undefined ones have type U; the others are defined by some member.
string(REGEX MATCHALL "[^\n]+ U[^\n]*" undefined_lines "${listing}")
string(REGEX MATCHALL "[^\n ]+ [^U\n][^\n]*" defined_lines "${listing}")
set(defined)
foreach(line ${defined_lines})
  string(REGEX REPLACE " .*" "" name "${line}")
  list(APPEND defined "${name}")
endforeach()
set(missing)
foreach(line ${undefined_lines})
  string(REGEX REPLACE " .*" "" name "${line}")
  if(NOT name IN_LIST defined AND NOT name MATCHES
     "^(__(asan|ubsan|lsan|msan|tsan|hwasan|sanitizer)_|_ZTVN10__cxxabiv120__function_type_infoE$)")
    list(APPEND missing "${name}")
  endif()
endforeach()
if(missing)
  list(REMOVE_DUPLICATES missing)
  list(JOIN missing "\n  " names)
  message(FATAL_ERROR "${ARCHIVE} needs symbols from elsewhere:\n  ${names}")
endif()
message(STATUS "${ARCHIVE} defines everything it uses")
