# Copies the page's file SOURCE to TARGET, where it is served, without what only its reader
# needs: the indentation of the HTML, CSS and JavaScript, and the comments of the last two.
# What a visitor downloads is the page's size. The page's own way of writing makes this safe
# without parsing: no text spans lines, a JavaScript comment stands alone on its line or
# after two spaces (which no string holds before "// "), and a CSS comment holds no "*".
# A picture is copied as it is. With VERSION_OF (a list of the served files), "@PAGE_VERSION@"
# becomes the first 16 hexadecimal digits of a digest of them all.
get_filename_component(extension ${SOURCE} LAST_EXT)
if(extension STREQUAL ".png")
  configure_file(${SOURCE} ${TARGET} COPYONLY)
  return()
endif()
file(READ ${SOURCE} text)
if(VERSION_OF)
  set(digests "")
  foreach(served ${VERSION_OF})
    file(SHA256 ${served} digest)
    string(APPEND digests "${digest}")
  endforeach()
  string(SHA256 version "${digests}")
  string(SUBSTRING "${version}" 0 16 version)
  string(REPLACE "@PAGE_VERSION@" "${version}" text "${text}")
endif()
set(text "\n${text}")
if(extension MATCHES "^\\.(html|css|js)$")
  string(REGEX REPLACE "\n[ ]+" "\n" text "${text}")
endif()
if(extension STREQUAL ".js")
  string(REGEX REPLACE "\n//[^\n]*" "" text "${text}")
  string(REGEX REPLACE "  // [^\n]*" "" text "${text}")
elseif(extension STREQUAL ".css")
  string(REGEX REPLACE "/\\*[^*]*\\*/" "" text "${text}")
endif()
string(SUBSTRING "${text}" 1 -1 text)
file(WRITE ${TARGET} "${text}")
