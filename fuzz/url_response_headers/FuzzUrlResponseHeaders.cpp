// The URL connection's response header reading on outside bytes: the input's
// first byte picks the request's method, the rest is what the server sends
// before its body, handed over a line at a time as libcurl does (interim
// responses, redirects and a 401 included). Then the response's fields and
// length are made from the last response's lines, and its WWW-Authenticate
// values are read for a challenge.
//
// Seeds: header blocks as the test peer sends them (Python's HTTP server),
// for its plain, redirect, Basic and Digest routes.
#include "fuzz/FuzzProcess.h"
#include "platform/ios/DeviceURLHeaderParsing.h"

#include <strings.h>

namespace
{
const char* const kMethods[] = {"GET", "POST", "HEAD"};

std::string PeerBlock(const std::string& statusLine, const std::string& fields)
{
    return "HTTP/1.1 " + statusLine + "\r\nServer: BaseHTTP/0.6 Python/3.11.2\r\n"
           "Date: Thu, 17 Dec 2026 12:00:00 GMT\r\n" + fields + "\r\n";
}
} // namespace

void WriteFuzzSeeds()
{
    const std::string plain = PeerBlock("200 OK", "Content-Type: text/plain\r\nContent-Length: 5\r\n");
    const std::string basic =
        PeerBlock("401 Unauthorized", "WWW-Authenticate: Basic realm=\"qorta\"\r\nContent-Length: 12\r\n");
    const std::string digest = PeerBlock(
        "401 Unauthorized", "WWW-Authenticate: Digest realm=\"qorta\", qop=\"auth\", "
                            "nonce=\"5d41402abc4b2a76b9719d911017c592\", algorithm=MD5\r\nContent-Length: 13\r\n");
    const std::string moved = PeerBlock("302 Found", "Location: http://127.0.0.1:8080/auth?scheme=basic\r\n"
                                                     "Content-Length: 0\r\n");
    FuzzSeeds::Add("plain", std::string(1, '\0') + plain);
    FuzzSeeds::Add("basic", std::string(1, '\0') + basic);
    FuzzSeeds::Add("digest", std::string(1, '\1') + digest);
    FuzzSeeds::Add("post-redirect-basic", std::string(1, '\1') + moved + basic);
    FuzzSeeds::Add("continue-folded",
                   std::string(1, '\1') + "HTTP/1.1 100 Continue\r\n\r\n" +
                       PeerBlock("200 OK", "X-Folded: first\r\n second\r\nSet-Cookie: a=1\r\nSet-Cookie: b=2\r\n"));
    FuzzSeeds::Add("head-303", std::string(1, '\2') + PeerBlock("303 See Other", "Location: /echo\r\n") +
                                   PeerBlock("401 Unauthorized", "WWW-Authenticate: Bearer, Basic realm=qorta\r\n"));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const std::string method = kMethods[input.Take<uint8_t>() % 3];
    const std::string block = input.TakeRest();

    DeviceResponseHeaderLines seen;
    for (size_t start = 0; start < block.size();)
    {
        size_t end = block.find('\n', start);
        end = end == std::string::npos ? block.size() : end + 1;
        ReadDeviceResponseHeaderLine(block.substr(start, end - start), method, seen);
        start = end;
    }
    DeviceURLResponse response;
    FillDeviceResponseHeaderFields(seen.lines, response);
    if (response.expectedContentLength < -1 || response.headerFields.size() > seen.lines.size())
        __builtin_trap();

    std::vector<std::string> challenges;
    for (const auto& [name, value] : seen.lines)
        if (strcasecmp(name.c_str(), "WWW-Authenticate") == 0)
            challenges.push_back(value);
    DeviceURLProtectionSpace space;
    if (ParseDeviceAuthenticationChallenge(challenges, space) &&
        space.authenticationMethod != kDeviceAuthenticationMethodHTTPBasic &&
        space.authenticationMethod != kDeviceAuthenticationMethodHTTPDigest)
        __builtin_trap();
    return 0;
}
