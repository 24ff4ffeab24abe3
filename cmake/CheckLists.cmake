# bmedit-lists.sh in the build directory: the lists and figures of this build that
# tools/check-*.sh and bench/bench.py use, written at configure time so that the scripts repeat
# none of them.
set(lines "# Written by CMake when it configures the build; read by tools/check-*.sh, tools/make-release.sh and bench/bench.py.")
list(JOIN BMEDIT_CORE_ROOMS " " rooms)
string(APPEND lines "\ncore_rooms=(${rooms})")
list(JOIN BMEDIT_FREESTANDING_ROOMS " " rooms)
string(APPEND lines "\nfreestanding_rooms=(${rooms})")
# The freestanding check compiles the core as BMEDIT.COM's build does.
set(dos_flags)
foreach(flag ${BMEDIT_DOS_CXX_FLAGS})
  string(APPEND dos_flags " '${flag}'")
endforeach()
string(APPEND lines "\ndos_cxx_flags=(${dos_flags} )")
# BMEDIT.COM's size budget, for bench/bench.py and the check of what the docs say of it.
string(APPEND lines "\ndos_budget=${BMEDIT_DOS_BUDGET}")
# The version and its release date, for tools/make-release.sh and the release test.
string(APPEND lines "\nversion=${PROJECT_VERSION}\nrelease_date=${BMEDIT_RELEASE_DATE}")
# clang-tidy's compile databases (directories of this build: the build's own first) and the
# rooms it cannot check here, with the reason.
get_property(databases GLOBAL PROPERTY BMEDIT_TIDY_DATABASES)
list(JOIN databases " " databases)
string(APPEND lines "\ntidy_databases=(. ${databases})")
get_property(left_out GLOBAL PROPERTY BMEDIT_TIDY_LEFT_OUT)
set(quoted)
foreach(room ${left_out})
  string(APPEND quoted " '${room}'")
endforeach()
string(APPEND lines "\ntidy_left_out=(${quoted} )")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/bmedit-lists.sh CONTENT "${lines}\n" @ONLY)
