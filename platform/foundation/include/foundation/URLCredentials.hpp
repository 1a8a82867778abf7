#pragma once

#include <string>
#include <string_view>

namespace platform {

// The text with the user information of every URL-like address in it shown
// as "***", as endpoints, URLs and error texts are printed: the user name
// goes too, since it is often the token itself ("http://TOKEN@host",
// "https://TOKEN:x-oauth-basic@host").
//
// Addresses are read as people type them and as libcurl reads them, not
// only as valid URLs: any number of "/" after the scheme
// ("http:/alice:pw@host"), none after http, https, ws, wss and ftp
// ("http:alice:pw@host"), no scheme at all for "name:password@host" standing
// as a word of its own, and user information holding "@", "/", "\", blanks
// or line breaks. An "@" after the path ("?to=a@b") and a mail address are
// not user information.
std::string withURLCredentialsMasked(std::string_view text);

}  // namespace platform
