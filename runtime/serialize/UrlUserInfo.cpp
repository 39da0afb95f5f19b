// The user information sits between "//" and the first "@" of the authority,
// which ends at the first "/", "?" or "#".
#include "runtime/serialize/UrlUserInfo.h"

std::string StripUrlUserInfo(std::string_view url)
{
    size_t slashes = url.find("//");
    if (slashes == std::string_view::npos || slashes == 0 || url[slashes - 1] != ':')
        return std::string(url);
    size_t authority = slashes + 2;
    size_t authorityEnd = url.find_first_of("/?#", authority);
    if (authorityEnd == std::string_view::npos)
        authorityEnd = url.size();
    size_t at = url.rfind('@', authorityEnd == 0 ? 0 : authorityEnd - 1);
    if (at == std::string_view::npos || at < authority)
        return std::string(url);
    std::string stripped(url.substr(0, authority));
    stripped += url.substr(at + 1);
    return stripped;
}
