// URLs may carry a user name and password ("http://user:secret@host/"): texts
// that scripts and logs see name the URL without them.
#pragma once

#include <string>
#include <string_view>

std::string StripUrlUserInfo(std::string_view url);
