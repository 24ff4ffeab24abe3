# cmake -DWEB_TESTS=<tests/web> -P check_modules.cmake
# Fails, naming the command that installs them, when the browser tests' playwright-core or
# axe-core is not installed in tests/web (a fresh clone has neither until `npm ci` has run
# there).
if(NOT EXISTS ${WEB_TESTS}/node_modules/playwright-core/package.json
   OR NOT EXISTS ${WEB_TESTS}/node_modules/axe-core/package.json)
  message(FATAL_ERROR
    "The browser tests need playwright-core and axe-core, which are not installed in "
    "${WEB_TESTS}. "
    "Run: (cd tests/web && npm ci --no-audit --no-fund), or tools/install-deps.sh, "
    "then ctest again.")
endif()
message(STATUS "playwright-core and axe-core are installed in ${WEB_TESTS}")
