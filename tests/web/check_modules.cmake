# cmake -DWEB_TESTS=<tests/web> -P check_modules.cmake
# Fails, naming the command that installs it, when the browser tests' playwright-core is not
# installed in tests/web (a fresh clone has none until `npm ci` has run there).
if(NOT EXISTS ${WEB_TESTS}/node_modules/playwright-core/package.json)
  message(FATAL_ERROR
    "The browser tests need playwright-core, which is not installed in ${WEB_TESTS}. "
    "Run: (cd tests/web && npm ci --no-audit --no-fund), or tools/install-deps.sh, "
    "then ctest again.")
endif()
message(STATUS "playwright-core is installed in ${WEB_TESTS}")
