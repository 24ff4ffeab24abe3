# Fails when bmedit.wasm and bmedit.js in WEB_DIR together exceed LIMIT bytes.
file(SIZE ${WEB_DIR}/bmedit.wasm wasm_bytes)
file(SIZE ${WEB_DIR}/bmedit.js loader_bytes)
math(EXPR total "${wasm_bytes} + ${loader_bytes}")
message(STATUS "bmedit.wasm ${wasm_bytes} + bmedit.js ${loader_bytes} = ${total} bytes (limit ${LIMIT})")
if(total GREATER LIMIT)
  message(FATAL_ERROR "the page's code is ${total} bytes, more than ${LIMIT}")
endif()
