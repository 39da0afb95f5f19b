// URLs may carry a user name and password ("http://user:secret@host/"): texts
// that scripts and logs see name the URL without them. Log lines name it
// without its query and fragment too, which may carry tokens.
#pragma once

#include <string>
#include <string_view>

std::string StripUrlUserInfo(std::string_view url);
// Scheme, host (and port) and path only.
std::string UrlForLog(std::string_view url);
