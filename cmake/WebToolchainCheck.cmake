# BMEDIT_WEB_DEFAULT is ON when a clang that targets wasm32, wasm-ld and wasm-opt are there,
# so that a build without them still works without the web page.
set(BMEDIT_WEB_DEFAULT OFF)
find_program(BMEDIT_WASM_CXX NAMES clang++ clang++-19 clang++-18 clang++-17 clang++-16 clang++-15
             clang++-14)
find_program(BMEDIT_WASM_LD NAMES wasm-ld wasm-ld-19 wasm-ld-18 wasm-ld-17 wasm-ld-16 wasm-ld-15
             wasm-ld-14)
find_program(BMEDIT_WASM_OPT wasm-opt)
if(BMEDIT_WASM_CXX AND BMEDIT_WASM_LD AND BMEDIT_WASM_OPT)
  set(probe ${CMAKE_BINARY_DIR}/CMakeFiles/wasm_probe.cpp)
  file(WRITE ${probe} "#include <stdint.h>\nextern \"C\" uint32_t probe() { return 4; }\n")
  execute_process(
    COMMAND ${BMEDIT_WASM_CXX} --target=wasm32 -ffreestanding -nostdlib -c ${probe}
            -o ${CMAKE_BINARY_DIR}/CMakeFiles/wasm_probe.o
    RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
  if(probe_result EQUAL 0)
    set(BMEDIT_WEB_DEFAULT ON)
  endif()
endif()
