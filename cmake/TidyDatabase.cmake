# Compile databases for clang-tidy (tools/check-tidy.sh), for the builds that compile in
# custom commands, which no database of CMake's records.
#
# bmedit_tidy_database(<directory> FLAGS <clang flags> SOURCES <files>
#                      [TIDY_ARGUMENTS <arguments of clang-tidy>])
# Writes <directory>/compile_commands.json in the build directory, with each source compiled
# by clang++ with FLAGS, and lists <directory> among the databases that clang-tidy reads, with
# TIDY_ARGUMENTS for it.
function(bmedit_tidy_database directory)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FLAGS;SOURCES;TIDY_ARGUMENTS")
  set(entries)
  foreach(source ${arg_SOURCES})
    set(arguments "\"clang++\"")
    foreach(flag ${arg_FLAGS} -c ${source})
      string(REPLACE "\"" "\\\"" flag "${flag}")
      string(APPEND arguments ", \"${flag}\"")
    endforeach()
    list(APPEND entries
         "  {\"directory\": \"${CMAKE_SOURCE_DIR}\", \"file\": \"${source}\", \"arguments\": [${arguments}]}")
  endforeach()
  list(JOIN entries ",\n" entries)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/${directory}/compile_commands.json
       CONTENT "[\n${entries}\n]\n" @ONLY)
  bmedit_tidy_arguments(${CMAKE_BINARY_DIR}/${directory} ${arg_TIDY_ARGUMENTS})
  set_property(GLOBAL APPEND PROPERTY BMEDIT_TIDY_DATABASES ${directory})
endfunction()

# bmedit_tidy_arguments(<database directory> <arguments>...)
# What clang-tidy must be told for the database in <database directory> beyond it, one
# argument a line in its tidy-arguments file (none: an empty file).
function(bmedit_tidy_arguments directory)
  set(lines "")
  foreach(argument ${ARGN})
    string(APPEND lines "${argument}\n")
  endforeach()
  file(CONFIGURE OUTPUT ${directory}/tidy-arguments CONTENT "${lines}" @ONLY)
endfunction()
