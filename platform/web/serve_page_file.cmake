# Copies the page's file SOURCE to TARGET, where it is served, without what only its reader
# needs: the indentation of the HTML, CSS and JavaScript, and the comments of the last two.
# What a visitor downloads is the page's size. The page's own way of writing makes this safe
# without parsing: no text spans lines, a JavaScript comment stands alone on its line or
# after two spaces (which no string holds before "// "), and a CSS comment holds no "*".
# @BMEDIT_VERSION@ and @BMEDIT_RELEASE_DATE@ become VERSION and RELEASE_DATE. A picture is
# copied as it is. With VERSION_OF (a list of the served files), "@PAGE_VERSION@" becomes the
# first 16 hexadecimal digits of a digest of them all.
get_filename_component(extension ${SOURCE} LAST_EXT)
if(extension STREQUAL ".png")
  configure_file(${SOURCE} ${TARGET} COPYONLY)
  return()
endif()
file(READ ${SOURCE} text)
string(REPLACE "@BMEDIT_VERSION@" "${VERSION}" text "${text}")
string(REPLACE "@BMEDIT_RELEASE_DATE@" "${RELEASE_DATE}" text "${text}")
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
# In a line of JavaScript with no text and no "/" (so no regular expression either), the
# spaces beside a punctuator other than + and - (which two could join into ++ or --) are
# only space: they go. Lines are taken one by one, their ; [ and ] kept out of CMake's lists.
if(extension STREQUAL ".js")
  string(ASCII 1 semicolon)
  string(ASCII 2 open)
  string(ASCII 3 close)
  string(REPLACE ";" "${semicolon}" text "${text}")
  string(REPLACE "[" "${open}" text "${text}")
  string(REPLACE "]" "${close}" text "${text}")
  set(packed "")
  while(NOT text STREQUAL "")
    string(FIND "${text}" "\n" end)
    if(end EQUAL -1)
      string(LENGTH "${text}" end)
    else()
      math(EXPR end "${end} + 1")
    endif()
    string(SUBSTRING "${text}" 0 ${end} line)
    string(SUBSTRING "${text}" ${end} -1 text)
    if(NOT line MATCHES "['\"`/]")
      string(REGEX REPLACE " *([=*<>!&|?:,{}()${semicolon}${open}${close}]) *" "\\1" line
             "${line}")
    endif()
    string(APPEND packed "${line}")
  endwhile()
  string(REPLACE "${semicolon}" ";" text "${packed}")
  string(REPLACE "${open}" "[" text "${text}")
  string(REPLACE "${close}" "]" text "${text}")
endif()
# A line break is only space to CSS and JavaScript after ; { } ( [ , and the operators that
# end a line here (: ? = & | >), before a text that follows a "+" and before the "." of a
# call: no statement ends there, as this code writes a semicolon after each, and no two
# tokens join.
if(extension MATCHES "^\\.(css|js)$")
  string(REGEX REPLACE "([;{}(,[:?=&|>])\n+" "\\1" text "${text}")
endif()
if(extension STREQUAL ".js")
  string(REGEX REPLACE "\\+\n+(['`])" "+\\1" text "${text}")
  string(REGEX REPLACE "\\)\n+\\." ")." text "${text}")
endif()
string(SUBSTRING "${text}" 1 -1 text)
file(WRITE ${TARGET} "${text}")
