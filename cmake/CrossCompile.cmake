# The builds for another machine (BMEDIT.COM and its test programs, the web page's module)
# compile each source in a custom command of its own: CMake's own compiler is the host's.
#
# bmedit_cross_compile(<objects variable> COMPILER <compiler> FOR <what the messages say>
#                      OBJECT_DIR <directory> FLAGS <flags>... [ASM_FLAGS <flags>...]
#                      SOURCES <files>...)
# Adds a command that compiles each of SOURCES with COMPILER into OBJECT_DIR, a .S file with
# ASM_FLAGS and every other with FLAGS, rebuilt when the source or a header it includes
# changes; sets <objects variable> to the objects, in the order of SOURCES. An object is named
# after its source's path in the tree, so that sources of one name in two rooms do not meet.
function(bmedit_cross_compile objects_variable)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "COMPILER;FOR;OBJECT_DIR" "FLAGS;ASM_FLAGS;SOURCES")
  set(objects)
  foreach(source ${arg_SOURCES})
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
    string(REPLACE "/" "_" object_name ${relative})
    set(object ${arg_OBJECT_DIR}/${object_name}.o)
    if(source MATCHES "\\.S$")
      set(flags ${arg_ASM_FLAGS})
    else()
      set(flags ${arg_FLAGS})
    endif()
    add_custom_command(
      OUTPUT ${object}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${arg_OBJECT_DIR}
      COMMAND ${arg_COMPILER} ${flags} -MD -MF ${object}.d -c ${source} -o ${object}
      DEPENDS ${source}
      DEPFILE ${object}.d
      COMMENT "Compiling ${relative} for ${arg_FOR}"
      VERBATIM)
    list(APPEND objects ${object})
  endforeach()
  set(${objects_variable} ${objects} PARENT_SCOPE)
endfunction()

# bmedit_core_sources(<variable>): the core rooms' sources, as bmedit_core lists them.
function(bmedit_core_sources variable)
  get_target_property(sources bmedit_core SOURCES)
  set(${variable} ${sources} PARENT_SCOPE)
endfunction()
