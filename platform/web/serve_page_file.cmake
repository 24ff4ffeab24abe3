# Copies the page's file SOURCE to TARGET, where it is served, without what only its reader
# needs: the indentation of the HTML, CSS and JavaScript, and the comments of the last two.
# What a visitor downloads is the page's size. The page's own way of writing makes this safe
# without parsing: no text spans lines, a JavaScript comment stands alone on its line or
# after two spaces (which no string holds before "// "), and a CSS comment holds no "*".
# @BMEDIT_VERSION@ and @BMEDIT_RELEASE_DATE@ become VERSION and RELEASE_DATE.
file(READ ${SOURCE} text)
string(REPLACE "@BMEDIT_VERSION@" "${VERSION}" text "${text}")
string(REPLACE "@BMEDIT_RELEASE_DATE@" "${RELEASE_DATE}" text "${text}")
set(text "\n${text}")
get_filename_component(extension ${SOURCE} LAST_EXT)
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
