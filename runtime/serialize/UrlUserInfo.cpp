// The user information sits between the start of the authority and its last
// "@"; the authority ends at the first "/", "?" or "#". Only a "//" right
// after a leading scheme opens it: one later in the path or the query belongs
// to another URL. Without "scheme://" the text begins with the authority, as
// the network back end reads a URL typed without its scheme.
#include "runtime/serialize/UrlUserInfo.h"

#include <algorithm>
#include <cctype>

namespace
{
// The length of "scheme://" at the start, or 0.
size_t SchemePrefixLength(std::string_view url)
{
    if (url.empty() || !isalpha(static_cast<unsigned char>(url[0])))
        return 0;
    size_t i = 1;
    while (i < url.size() && (isalnum(static_cast<unsigned char>(url[i])) || url[i] == '+' || url[i] == '-' ||
                              url[i] == '.'))
        ++i;
    return url.substr(i, 3) == "://" ? i + 3 : 0;
}
} // namespace

std::string StripUrlUserInfo(std::string_view url)
{
    size_t authority = SchemePrefixLength(url);
    if (authority == 0 && url.substr(0, 2) == "//")
        authority = 2;
    size_t authorityEnd = url.find_first_of("/?#", authority);
    if (authorityEnd == std::string_view::npos)
        authorityEnd = url.size();
    size_t at = url.substr(0, authorityEnd).rfind('@');
    if (at == std::string_view::npos || at < authority)
        return std::string(url);
    std::string stripped(url.substr(0, authority));
    stripped += url.substr(at + 1);
    return stripped;
}

std::string UrlForLog(std::string_view url)
{
    std::string shown = StripUrlUserInfo(url);
    // Neither "?" nor "#" belongs to a scheme, host or path.
    shown.resize(std::min(shown.find_first_of("?#"), shown.size()));
    return shown;
}
