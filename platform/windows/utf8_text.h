// UTF-8, which the command line and its texts are in, to and from Windows' UTF-16.
#pragma once

#include <string>

namespace Utf8Text {

// `text` as UTF-8; empty for an empty text or one Windows cannot convert.
std::string FromWide(const wchar_t* text);
// `utf8` as UTF-16; empty for an empty text or one Windows cannot convert.
std::wstring ToWide(const std::string& utf8);

}  // namespace Utf8Text
