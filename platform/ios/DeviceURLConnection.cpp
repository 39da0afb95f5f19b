// URL connections over libcurl. One worker thread owns the multi handle and
// every easy handle; the main thread talks to it through a locked command
// queue and curl_multi_wakeup. The worker's events for a connection wait in
// that connection's queue, drained by one run-loop item at a time, so received
// bytes that arrive while the main thread is busy join the pending data event
// instead of becoming run-loop items of their own.
//
// A 401 with a Basic or Digest challenge is held whole (headers and body) until
// the delegate has answered; a failed TLS verification becomes a server-trust
// challenge. Either answer that retries starts a new transfer at the URL that
// asked, so credentials and anchors go only to the host whose challenge they
// answer.
#include "platform/ios/DeviceURLConnection.h"

#include "platform/ios/DeviceRunLoop.h"
#include "platform/ios/DeviceURLHeaderParsing.h"
#include "platform/ios/DeviceUTF8Text.h"

#include <atomic>
#include <cstring>
#include <curl/curl.h>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <strings.h>
#include <thread>
#include <unordered_map>

const char* const kDeviceAuthenticationMethodHTTPBasic = "NSURLAuthenticationMethodHTTPBasic";
const char* const kDeviceAuthenticationMethodHTTPDigest = "NSURLAuthenticationMethodHTTPDigest";
const char* const kDeviceAuthenticationMethodServerTrust = "NSURLAuthenticationMethodServerTrust";

namespace
{
// Given to CURLOPT_MAXREDIRS: a 17th redirect ends the transfer with CURLE_TOO_MANY_REDIRECTS,
// which FailureText turns into its own message.
const long kMaxRedirects = 16;
// Stalled transfers end like the device's default request time-out.
const long kTimeoutSeconds = 60;
// Room reserved when a data event is opened, so that the small reads PostData joins to it seldom
// make the buffer grow and copy.
const size_t kFirstDataCapacity = 64 * 1024;
// Larger reads than libcurl's 16 KiB default: fewer callbacks and locks per body.
const long kReceiveBufferSize = 256 * 1024;

const char* const kTextChallengeCancelled = "The operation couldn\u2019t be completed.";
const char* const kTextCannotConnect = "Could not connect to the server.";
const char* const kTextHostNotFound = "A server with the specified hostname could not be found.";
const char* const kTextTimedOut = "The request timed out.";
const char* const kTextSecureConnectionFailed =
    "An SSL error has occurred and a secure connection to the server cannot be made.";
// Besides being an error text, this travels with a server-trust challenge and becomes the
// connection's error if nobody answers it with anchors.
const char* const kTextCertificateInvalid = "The certificate for this server is invalid.";
const char* const kTextTooManyRedirects = "too many HTTP redirects";
const char* const kTextUnsupportedURL = "unsupported URL";
const char* const kTextRedirectRefused = "A redirect to a scheme other than http or https was refused.";
const char* const kTextFileNotFound = "The requested URL was not found on this server.";
const char* const kTextConnectionLost = "The network connection was lost.";

// Guards s_ExtraCAFile, which SetExtraTrustedCAFile writes on the caller's thread and Configure
// reads on the worker.
std::mutex s_ExtraCALock;
std::string s_ExtraCAFile;

bool EqualsNoCase(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// Changes ASCII letters only, whatever the locale, so UTF-8 bytes in a header name stay as they
// are. The result serves as a lookup key; the fields keep the spelling they came with.
std::string LowerCased(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

std::string Trim(const std::string& text)
{
    size_t start = text.find_first_not_of(" \t\r\n");
    // Text that is all blanks must leave here: substr with npos as its start would throw.
    if (start == std::string::npos)
        return std::string();
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(start, end - start + 1);
}

// Header bytes as text: UTF-8 where they are well formed, each other byte
// read as ISO-8859-1 (what older servers send), so a stray byte in one value
// never makes the whole header block unreadable as text.
std::string HeaderBytesAsText(const std::string& bytes)
{
    std::string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();)
    {
        const size_t length = UTF8SequenceLength(bytes, i);
        if (length > 0)
        {
            text.append(bytes, i, length);
            i += length;
            continue;
        }
        const unsigned char byte = (unsigned char)bytes[i++];
        // Writes the byte as the two-byte UTF-8 form of the same code point. For 0xE9 the top two
        // bits give 0xC0 | 3 = 0xC3 and the low six give 0x80 | 0x29 = 0xA9, which together are
        // U+00E9.
        text += char(0xC0 | (byte >> 6));
        text += char(0x80 | (byte & 0x3F));
    }
    return text;
}

// A file that cannot be opened reads as empty text, with no error to the caller.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The URL with its user information removed; unchanged when it has none or
// does not parse (curl then reports it as malformed). A URL without a scheme
// is read as libcurl reads it when it fetches one, with http guessed: its
// user information would otherwise reach the wire.
std::string WithoutUserInfo(const std::string& url)
{
    CURLU* parts = curl_url();
    std::string result = url;
    // Schemes libcurl does not support are let through here, so that their user information is
    // removed too; the transfer itself reports them later. The guess is a second try, so a URL
    // that names its scheme is never guessed at.
    if (curl_url_set(parts, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK ||
        curl_url_set(parts, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME | CURLU_GUESS_SCHEME) == CURLUE_OK)
    {
        char* user = nullptr;
        char* password = nullptr;
        // The password is read only when there is no user name; either one alone is enough to need
        // stripping. Both pointers start null, and curl_free accepts null.
        bool hasUserInfo = curl_url_get(parts, CURLUPART_USER, &user, 0) == CURLUE_OK ||
                           curl_url_get(parts, CURLUPART_PASSWORD, &password, 0) == CURLUE_OK;
        curl_free(user);
        curl_free(password);
        char* stripped = nullptr;
        if (hasUserInfo && curl_url_set(parts, CURLUPART_USER, nullptr, 0) == CURLUE_OK &&
            curl_url_set(parts, CURLUPART_PASSWORD, nullptr, 0) == CURLUE_OK &&
            curl_url_get(parts, CURLUPART_URL, &stripped, 0) == CURLUE_OK)
            result = stripped;
        curl_free(stripped);
    }
    curl_url_cleanup(parts);
    return result;
}

// Fills host, port and protocol from a URL. Parts that cannot be read, or a URL that does not
// parse, leave the space's own defaults in place.
DeviceURLProtectionSpace SpaceOfURL(const std::string& url)
{
    DeviceURLProtectionSpace space;
    CURLU* parts = curl_url();
    if (curl_url_set(parts, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK)
    {
        char* value = nullptr;
        if (curl_url_get(parts, CURLUPART_HOST, &value, 0) == CURLUE_OK)
            space.host = value;
        curl_free(value);
        value = nullptr;
        if (curl_url_get(parts, CURLUPART_PORT, &value, CURLU_DEFAULT_PORT) == CURLUE_OK)
            space.port = atoi(value);
        curl_free(value);
        value = nullptr;
        if (curl_url_get(parts, CURLUPART_SCHEME, &value, 0) == CURLUE_OK)
            space.protocol = value;
        curl_free(value);
    }
    curl_url_cleanup(parts);
    return space;
}

} // namespace

// A value may list several challenges: a challenge starts at the value's start
// or after a comma (outside quotes) with a token that is not a parameter's name.
bool ParseDeviceAuthenticationChallenge(const std::vector<std::string>& values, DeviceURLProtectionSpace& space)
{
    // The first Basic or Digest challenge in the server's order wins, not the stronger of the two.
    // Other schemes are passed over, and false means that none of the values held a usable one.
    for (const std::string& value : values)
    {
        // For `Negotiate, Digest realm="a,b", nonce="x"` the starts are 0, 10 and 30: the comma
        // inside the quotes does not count. Negotiate is skipped, the start at 10 gives Digest
        // with realm `a,b`, and the one at 30 is not reached.
        std::vector<size_t> starts = { 0 };
        bool quoted = false;
        for (size_t i = 0; i < value.size(); ++i)
        {
            if (value[i] == '"')
                quoted = !quoted;
            else if (value[i] == ',' && !quoted)
                starts.push_back(i + 1);
        }
        for (size_t start : starts)
        {
            size_t begin = value.find_first_not_of(" \t", start);
            if (begin == std::string::npos)
                continue;
            // A word that runs straight into '=' is a parameter of the challenge before it, such
            // as nonce= after a comma. A scheme may also stand alone, ended by a comma or by the
            // end of the value.
            size_t end = value.find_first_of(" \t,=", begin);
            if (end != std::string::npos && value[end] == '=')
                continue;
            std::string scheme = value.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
            if (EqualsNoCase(scheme, "Basic"))
                space.authenticationMethod = kDeviceAuthenticationMethodHTTPBasic;
            else if (EqualsNoCase(scheme, "Digest"))
                space.authenticationMethod = kDeviceAuthenticationMethodHTTPDigest;
            else
                continue;
            size_t realm = end == std::string::npos ? std::string::npos : value.find("realm=", end);
            if (realm != std::string::npos)
            {
                // Steps over the six characters of "realm=". A quoted realm runs to the next
                // quote, or to the end of the value if none follows; an unquoted one runs to the
                // next comma and is trimmed.
                realm += 6;
                if (realm < value.size() && value[realm] == '"')
                {
                    size_t close = value.find('"', realm + 1);
                    space.realm = value.substr(realm + 1, close == std::string::npos ? std::string::npos
                                                                                     : close - realm - 1);
                }
                else
                {
                    size_t comma = value.find(',', realm);
                    space.realm = Trim(value.substr(realm, comma == std::string::npos ? std::string::npos
                                                                                      : comma - realm));
                }
            }
            return true;
        }
    }
    return false;
}

namespace
{
// What one attempt of a request sends: the request itself, or its repeat
// after a challenge was answered.
struct Attempt
{
    // Not empty in practice: Start turns an empty method into GET, and Configure compares against
    // the upper-case names.
    std::string method;
    std::string url;
    DeviceHeaderFields headerFields;
    std::vector<uint8_t> body;
    long httpAuth = 0; // CURLAUTH_BASIC or CURLAUTH_DIGEST when credentials are given
    std::string user;
    std::string password;
    std::string anchorsFile;
};

struct Event
{
    // The kind decides which fields count. Data uses bytes, sent the three counters, failed the
    // text. Both challenges use space and retry; a credentials challenge also carries the held
    // response and bytes, and a server-trust challenge the text to fail with.
    enum Kind
    {
        kResponse,
        kData,
        kSent,
        kFinished,
        kFailed,
        kCredentialsChallenge,
        kServerTrustChallenge,
    };
    Kind kind = kFinished;
    DeviceURLResponse response;
    std::vector<uint8_t> bytes;
    // Bytes sent since the last report the delegate got, summed over joined events, while the two
    // totals below hold the latest figures.
    int64_t bytesWritten = 0;
    int64_t totalBytesWritten = 0;
    int64_t totalBytesExpected = 0;
    std::string text;
    DeviceURLProtectionSpace space;
    Attempt retry; // a challenge's attempt, repeated when it is answered
};
} // namespace

struct DeviceURLConnection::State
{
    // Fixed at the start.
    DeviceURLRequest request;

    // Main thread only.
    DeviceURLConnection* connection = nullptr;
    // Not owned, and used by each delivery: it must stay valid until the connection has finished,
    // failed or been cancelled.
    DeviceURLConnectionDelegate* delegate = nullptr;
    // Counts only the answers that repeated the request. It is handed out as previousFailureCount,
    // so the first challenge shows 0 and one that follows a rejected credential shows 1.
    int answeredChallenges = 0;
    // True from just before the delegate hears of a challenge until the first answer takes it, so
    // a second answer to the same challenge finds nothing and does nothing.
    bool challengePending = false;
    Event challenge; // the pending one, with the held 401 response and body

    // Set on the main thread, read by the worker to stop early.
    std::atomic<bool> cancelled{ false };

    // The worker's events waiting for the main thread.
    std::mutex lock;
    // Filled by the worker, and by QueueOnMain on the main thread; Drain empties it in order. The
    // lock above guards this queue and the flag below.
    std::deque<Event> events;
    bool drainPosted = false;
};

namespace
{
typedef DeviceURLConnection::State State;

void Drain(const std::shared_ptr<State>& state);

// The caller holds state->lock. The flag keeps at most one drain waiting in the run loop, however
// many events are added before it runs.
void PostLocked(const std::shared_ptr<State>& state)
{
    if (state->drainPosted)
        return;
    state->drainPosted = true;
    // The captured pointer keeps the state alive even if the connection is destroyed before the
    // drain runs. Drain takes the lock held here, so this depends on the item running later and
    // not inside the call.
    DeviceRunLoop::PerformOnMainThread([state] { Drain(state); });
}

void PostEvent(const std::shared_ptr<State>& state, Event event)
{
    std::lock_guard<std::mutex> guard(state->lock);
    state->events.push_back(std::move(event));
    PostLocked(state);
}

void PostData(const std::shared_ptr<State>& state, const char* bytes, size_t length)
{
    std::lock_guard<std::mutex> guard(state->lock);
    // Only the last event is looked at: joining bytes to an earlier one would move them ahead of
    // what was queued in between. Three reads of 1000 bytes while the main thread is busy thus
    // arrive as one event of 3000.
    if (state->events.empty() || state->events.back().kind != Event::kData)
    {
        Event event;
        event.kind = Event::kData;
        event.bytes.reserve(std::max(length, kFirstDataCapacity));
        state->events.push_back(std::move(event));
    }
    std::vector<uint8_t>& pending = state->events.back().bytes;
    pending.insert(pending.end(), bytes, bytes + length);
    PostLocked(state);
}

void PostSent(const std::shared_ptr<State>& state, int64_t written, int64_t total, int64_t expected)
{
    std::lock_guard<std::mutex> guard(state->lock);
    if (state->events.empty() || state->events.back().kind != Event::kSent)
    {
        Event event;
        event.kind = Event::kSent;
        state->events.push_back(std::move(event));
    }
    Event& sent = state->events.back();
    // The step is added and the totals are replaced. Reports of 100 (total 100) and 150 (total
    // 250) that wait together reach the delegate as 250 written, 250 in total.
    sent.bytesWritten += written;
    sent.totalBytesWritten = total;
    sent.totalBytesExpected = expected;
    PostLocked(state);
}

// One attempt on the worker: its easy handle and what it has seen so far.
struct Transfer
{
    // Shares ownership, so the callbacks can use the state after the connection object is gone.
    std::shared_ptr<State> state;
    Attempt attempt;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    // libcurl reads these certificates in place, without a copy, so the text must stay unchanged
    // for as long as the easy handle exists.
    std::string trustedBlob;
    char errorText[CURL_ERROR_SIZE] = {};

    // The header lines of the latest response, and the redirects so far.
    DeviceResponseHeaderLines headers;
    // Set once, when the final response's headers are complete. From then on header lines count as
    // trailers, upload progress is no longer reported and a certificate failure can no longer
    // become a challenge.
    bool responseTaken = false;
    bool holding = false; // a 401 with a challenge: kept for the delegate
    Event held;
    int64_t lastSent = 0;

    ~Transfer()
    {
        // The destructor's body runs before the members go, so the handle is closed while the
        // body, certificates and error buffer it points to still exist. The header list goes after
        // the handle for the same reason.
        if (easy)
            curl_easy_cleanup(easy);
        curl_slist_free_all(headerList);
    }
};

DeviceURLResponse ResponseOf(Transfer& transfer)
{
    DeviceURLResponse response;
    const char* scheme = nullptr;
    curl_easy_getinfo(transfer.easy, CURLINFO_SCHEME, &scheme);
    response.isHTTP = scheme && (strcasecmp(scheme, "http") == 0 || strcasecmp(scheme, "https") == 0);
    const char* url = nullptr;
    curl_easy_getinfo(transfer.easy, CURLINFO_EFFECTIVE_URL, &url);
    // The effective URL is the one that answered after any redirects, which is also where a
    // challenge's retry must go.
    response.url = url ? url : transfer.attempt.url;
    if (!response.isHTTP)
    {
        // A file transfer has a size but no status or header fields, so it returns before those
        // are read. The size stays -1 when libcurl does not know it.
        curl_off_t size = -1;
        curl_easy_getinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
        response.expectedContentLength = size;
        return response;
    }
    long status = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    response.statusCode = (int)status;
    FillDeviceResponseHeaderFields(transfer.headers.lines, response);
    return response;
}
} // namespace

void FillDeviceResponseHeaderFields(const DeviceHeaderFields& lines, DeviceURLResponse& response)
{
    // Field index by lower-cased name: a server's thousands of header lines
    // must not cost a pass over the fields each.
    std::map<std::string, size_t> places;
    // Fields already in the response take part too, so lines added by a later call join them
    // instead of repeating their names.
    for (size_t i = 0; i < response.headerFields.size(); ++i)
        places.emplace(LowerCased(response.headerFields[i].first), i);
    for (const auto& [name, value] : lines)
    {
        // emplace leaves an existing entry alone and returns it. The size passed in is the index
        // the new field will get. "Vary: a" followed by "vary: b" gives one field, "Vary" with the
        // value "a, b".
        auto [place, added] = places.emplace(LowerCased(name), response.headerFields.size());
        if (added)
            response.headerFields.emplace_back(name, value);
        else
            response.headerFields[place->second].second += ", " + value;
        // The wire length, also for a gzip body that arrives decoded.
        if (EqualsNoCase(name, "Content-Length"))
        {
            // Only a value that is a whole, non-negative number counts: "12abc", "-1" and an empty
            // value leave the expected length as it was.
            char* end = nullptr;
            long long length = strtoll(value.c_str(), &end, 10);
            if (end != value.c_str() && *end == '\0' && length >= 0)
                response.expectedContentLength = length;
        }
    }
}

namespace
{

// The request that a challenge's answer repeats: at the URL that asked, as
// the redirects before it left the method.
Attempt RetryOf(const Transfer& transfer, const std::string& url)
{
    Attempt retry = transfer.attempt;
    retry.url = url;
    if (transfer.headers.becameGet)
    {
        // After a redirect that turned the request into a GET, the URL that asked never saw the
        // body, so the repeat leaves it out along with the two fields that describe it.
        retry.method = "GET";
        retry.body.clear();
        DeviceHeaderFields kept;
        for (const auto& field : retry.headerFields)
            if (!EqualsNoCase(field.first, "Content-Type") && !EqualsNoCase(field.first, "Content-Length"))
                kept.push_back(field);
        retry.headerFields = kept;
    }
    return retry;
}

// Runs once per transfer, at the first body byte or at completion when there is no body. It either
// posts the response or, for a 401 with a Basic or Digest challenge, starts holding it.
void TakeResponse(Transfer& transfer)
{
    transfer.responseTaken = true;
    DeviceURLResponse response = ResponseOf(transfer);
    if (response.isHTTP && response.statusCode == 401)
    {
        std::vector<std::string> challenges;
        for (const auto& [name, value] : transfer.headers.lines)
            if (EqualsNoCase(name, "WWW-Authenticate"))
                challenges.push_back(value);
        // Built from the URL that answered, so after a redirect the delegate sees the host that
        // really asks.
        DeviceURLProtectionSpace space = SpaceOfURL(response.url);
        if (ParseDeviceAuthenticationChallenge(challenges, space))
        {
            transfer.holding = true;
            transfer.held.kind = Event::kCredentialsChallenge;
            transfer.held.space = space;
            // Reads response.url, so it has to come before the response is moved away on the next
            // line.
            transfer.held.retry = RetryOf(transfer, response.url);
            transfer.held.response = std::move(response);
            return;
        }
    }
    // Every other response goes to the delegate at once, including a 401 that offers neither Basic
    // nor Digest.
    Event event;
    event.kind = Event::kResponse;
    event.response = std::move(response);
    PostEvent(transfer.state, std::move(event));
}

// libcurl calls this for each header line of each response in the chain. Any return value other
// than the full length would abort the transfer.
size_t OnHeader(char* data, size_t size, size_t count, void* context)
{
    Transfer& transfer = *static_cast<Transfer*>(context);
    size_t total = size * count;
    if (transfer.responseTaken)
        return total; // trailers
    ReadDeviceResponseHeaderLine(std::string(data, total), transfer.attempt.method, transfer.headers);
    return total;
}
} // namespace

void ReadDeviceResponseHeaderLine(const std::string& rawLine, const std::string& method,
                                  DeviceResponseHeaderLines& seen)
{
    // Works on one line at a time and keeps its state in seen. Once the line end is cut, the blank
    // line that closes a header block is empty and matches none of the branches.
    std::string line = HeaderBytesAsText(rawLine);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    if (line.compare(0, 5, "HTTP/") == 0)
    {
        // A new response (an interim one, a redirect or an auth round came before).
        seen.lines.clear();
        // "HTTP/1.1 302 Found" gives 302, because atoi stops at the blank after the digits. A
        // status line without a space counts as 0 and sets neither flag.
        size_t space = line.find(' ');
        int status = space == std::string::npos ? 0 : atoi(line.c_str() + space + 1);
        // Unlike the lines, both flags last for the whole transfer: FailureText and RetryOf need
        // to know what happened before the latest response.
        if (status >= 300 && status < 400)
            seen.sawRedirect = true;
        // Follows the usual redirect rules: a POST becomes a GET on 301 and 302, and 303 does so
        // for everything but HEAD. A PUT answered with 302 stays a PUT, and 307 and 308 change
        // nothing.
        if ((status == 303 && method != "HEAD") || ((status == 301 || status == 302) && method == "POST"))
            seen.becameGet = true;
    }
    else if (!line.empty() && (line[0] == ' ' || line[0] == '\t'))
    {
        // A line that starts with a blank continues the value before it, joined by one space. With
        // no field yet to continue, it is dropped.
        if (!seen.lines.empty())
            seen.lines.back().second += " " + Trim(line);
    }
    else if (!line.empty())
    {
        size_t colon = line.find(':');
        if (colon != std::string::npos)
            seen.lines.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
    }
}

namespace
{

size_t OnData(char* data, size_t size, size_t count, void* context)
{
    Transfer& transfer = *static_cast<Transfer*>(context);
    size_t total = size * count;
    // Taking fewer bytes than offered makes libcurl end the transfer; Complete then sees the same
    // flag and posts nothing.
    if (transfer.state->cancelled.load())
        return 0;
    // libcurl does not pass on the bodies of redirects it follows, so the first byte here belongs
    // to the final response, whose headers are complete by now.
    if (!transfer.responseTaken)
        TakeResponse(transfer);
    if (transfer.holding)
        transfer.held.bytes.insert(transfer.held.bytes.end(), data, data + total);
    else if (total > 0)
        PostData(transfer.state, data, total);
    return total;
}

// libcurl calls this regularly, even when no bytes move, so a cancelled transfer also stops while
// the server is silent. A non-zero return aborts it.
int OnProgress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded)
{
    Transfer& transfer = *static_cast<Transfer*>(context);
    if (transfer.state->cancelled.load())
        return 1;
    // Upload progress belongs before the response, as the device reports it.
    if (!transfer.responseTaken && uploaded != transfer.lastSent && !transfer.attempt.body.empty())
    {
        // The step is the difference from the last report, so it has to be worked out before
        // lastSent moves on: 250 after 100 reports 150.
        PostSent(transfer.state, uploaded - transfer.lastSent, uploaded, (int64_t)transfer.attempt.body.size());
        transfer.lastSent = uploaded;
    }
    return 0;
}

std::string FailureText(Transfer& transfer, CURLcode result)
{
    switch (result)
    {
    case CURLE_COULDNT_CONNECT:
        return kTextCannotConnect;
    case CURLE_COULDNT_RESOLVE_HOST:
        return kTextHostNotFound;
    case CURLE_OPERATION_TIMEDOUT:
        return kTextTimedOut;
    case CURLE_SSL_CONNECT_ERROR:
        return kTextSecureConnectionFailed;
    case CURLE_PEER_FAILED_VERIFICATION:
        return kTextCertificateInvalid;
    case CURLE_TOO_MANY_REDIRECTS:
        return kTextTooManyRedirects;
    case CURLE_UNSUPPORTED_PROTOCOL:
        // libcurl gives the same code for a first URL and for a redirect target with a scheme it
        // may not use; whether a 3xx was seen tells the two apart.
        return transfer.headers.sawRedirect ? kTextRedirectRefused : kTextUnsupportedURL;
    case CURLE_URL_MALFORMAT:
        return kTextUnsupportedURL;
    case CURLE_FILE_COULDNT_READ_FILE:
        return kTextFileNotFound;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return kTextConnectionLost;
    default:
        // The buffer holds libcurl's detailed message when it wrote one; an empty buffer falls
        // back to the general text for the code.
        return transfer.errorText[0] ? transfer.errorText : curl_easy_strerror(result);
    }
}

// Posts the transfer's closing event: finished, failed or a challenge. A cancelled connection gets
// none.
void Complete(Transfer& transfer, CURLcode result)
{
    if (transfer.state->cancelled.load())
        return;
    if (result == CURLE_OK)
    {
        // A response without a body, such as one to HEAD or a 204, never reaches OnData, so its
        // headers are taken here. This may still turn it into a held 401, which is why holding is
        // checked afterwards.
        if (!transfer.responseTaken)
            TakeResponse(transfer);
        Event event;
        if (transfer.holding)
            event = std::move(transfer.held);
        else
            event.kind = Event::kFinished;
        PostEvent(transfer.state, std::move(event));
        return;
    }
    Event event;
    // Worked out for a certificate failure as well: the challenge carries this text as the error
    // to report if it is not answered with anchors.
    event.text = FailureText(transfer, result);
    // Only while no response has been taken, since a retry after that would give the delegate a
    // second response for the same request.
    if (result == CURLE_PEER_FAILED_VERIFICATION && !transfer.responseTaken)
    {
        const char* url = nullptr;
        curl_easy_getinfo(transfer.easy, CURLINFO_EFFECTIVE_URL, &url);
        std::string failedURL = url ? url : transfer.attempt.url;
        event.kind = Event::kServerTrustChallenge;
        event.space = SpaceOfURL(failedURL);
        event.space.authenticationMethod = kDeviceAuthenticationMethodServerTrust;
        event.retry = RetryOf(transfer, failedURL);
    }
    else
        event.kind = Event::kFailed;
    PostEvent(transfer.state, std::move(event));
}

void Configure(Transfer& transfer)
{
    const Attempt& attempt = transfer.attempt;
    CURL* easy = transfer.easy;
    // Lets Run get from a finished easy handle back to its Transfer. The pointers given to libcurl
    // here need the Transfer to stay at one address, which its unique_ptr ensures.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
    curl_easy_setopt(easy, CURLOPT_URL, attempt.url.c_str());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorText);
    // Keeps libcurl from using signals for time-outs, which affect the whole process and do not
    // suit a worker thread.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBufferSize);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // Narrower than the list above: a caller may load a file URL, but a server's redirect cannot
    // lead to one.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    // libcurl decodes the body before OnData sees it, so the delegate can receive more bytes than
    // the response's expected length.
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip");
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, kTimeoutSeconds);
    // Together with the next option: less than one byte per second over 60 seconds ends the
    // transfer as timed out. There is no limit on the total time, so a slow but steady download
    // goes on.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, kTimeoutSeconds);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to match the host name, in addition to the chain check
    // above.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);

    // Debian's bundle stays libcurl's default; added anchors come as one blob.
    std::string extraFile;
    {
        std::lock_guard<std::mutex> guard(s_ExtraCALock);
        extraFile = s_ExtraCAFile;
    }
    // The added line break keeps a file that lacks a final one from running its last line into the
    // first line of the next file. The file is read after the lock is released.
    if (!extraFile.empty())
        transfer.trustedBlob += ReadFile(extraFile) + "\n";
    if (!attempt.anchorsFile.empty())
        transfer.trustedBlob += ReadFile(attempt.anchorsFile) + "\n";
    if (!transfer.trustedBlob.empty())
    {
        curl_blob blob = { transfer.trustedBlob.data(), transfer.trustedBlob.size(), CURL_BLOB_NOCOPY };
        curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
    }

    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
    // Progress calls are off by default; without this OnProgress would not run, and neither upload
    // reports nor cancelling a silent transfer would work.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);

    // Without NOBODY libcurl would wait for a body that a HEAD response announces but never sends.
    if (attempt.method == "HEAD")
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    else if (attempt.method != "GET" || !attempt.body.empty())
    {
        // Giving libcurl post fields makes the request a POST, so any other method, including a
        // GET with a body, has to be named. A DELETE without a body needs only this line.
        if (attempt.method != "POST")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, attempt.method.c_str());
        if (!attempt.body.empty() || attempt.method == "POST")
        {
            // The size is explicit because a body may contain zero bytes. libcurl does not copy
            // the data, which stays in the transfer's attempt. An empty POST passes "" because a
            // null pointer would make libcurl ask a read callback for the body.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t)attempt.body.size());
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, attempt.body.empty() ? "" : (const char*)attempt.body.data());
        }
    }

    // The body's length is what goes on the wire; the caller's Content-Length
    // gives way to it. No 100-continue round trip, as the device sends bodies.
    // Each line goes on at the list's tail, kept here: curl_slist_append walks
    // the whole list for every line, which many fields make quadratic.
    curl_slist* tail = nullptr;
    const auto appendLine = [&](const char* line) {
        // Appending to a null list makes a single node with its own copy of the text, which is
        // then linked behind the tail. If memory runs out, that line is left out.
        curl_slist* node = curl_slist_append(nullptr, line);
        if (node == nullptr)
            return;
        (tail != nullptr ? tail->next : transfer.headerList) = node;
        tail = node;
    };
    // A name with a colon and no value tells libcurl to leave out a header it would otherwise add
    // itself.
    appendLine("Expect:");
    for (const auto& [name, value] : attempt.headerFields)
    {
        // A line break in a name or value would start a header line of its own, and a colon in a
        // name would shift where the name ends, so such fields are not sent.
        if (EqualsNoCase(name, "Content-Length") || name.empty() ||
            name.find_first_of(":\r\n") != std::string::npos || value.find_first_of("\r\n") != std::string::npos)
            continue;
        // For an empty value libcurl wants "Name;" to send the header; "Name:" would remove it
        // instead.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        appendLine(line.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headerList);

    // Zero on a first attempt, so credentials are set only on a repeat. For Digest libcurl may
    // need an extra round to get the server's nonce; that round's header lines are cleared when
    // the next status line arrives.
    if (attempt.httpAuth != 0)
    {
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, attempt.httpAuth);
        curl_easy_setopt(easy, CURLOPT_USERNAME, attempt.user.c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, attempt.password.c_str());
    }
}

// The thread that runs every transfer. It lives from the first connection to
// the process's end, when its static instance joins it.
class URLWorker
{
public:
    static URLWorker& Get()
    {
        // Made on the first call and destroyed at exit, where the destructor stops and joins the
        // thread.
        static URLWorker s_Worker;
        return s_Worker;
    }

    void Add(const std::shared_ptr<State>& state, Attempt attempt)
    {
        Command command;
        command.state = state;
        command.attempt = std::move(attempt);
        Send(std::move(command));
    }

    void Cancel(const std::shared_ptr<State>& state)
    {
        Command command;
        command.state = state;
        command.cancel = true;
        Send(std::move(command));
    }

    // False once the worker has been joined at the process's end: a
    // connection destroyed after that has nothing left to cancel.
    static bool Alive() { return s_Alive.load(); }

    ~URLWorker()
    {
        // Cleared first, so that a connection destroyed later during exit does not reach for this
        // object. The wake-up then spares the wait for poll to time out, and the join comes before
        // the cleanup because the thread uses the multi handle until it ends.
        s_Alive = false;
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            m_Stop = true;
        }
        curl_multi_wakeup(m_Multi);
        m_Thread.join();
        curl_multi_cleanup(m_Multi);
    }

private:
    struct Command
    {
        // Owning the state keeps the raw pointer that serves as the key of m_Transfers valid while
        // the command waits.
        std::shared_ptr<State> state;
        Attempt attempt;
        bool cancel = false;
    };

    URLWorker()
    {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        m_Multi = curl_multi_init();
        // Started last: Run uses the multi handle and the queue at once.
        m_Thread = std::thread([this] { Run(); });
    }

    void Send(Command command)
    {
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            m_Commands.push_back(std::move(command));
        }
        // The one multi call that other threads may make. If the worker is not in poll at that
        // moment, its next poll returns at once, so a command does not wait for the time-out.
        curl_multi_wakeup(m_Multi);
    }

    // Takes the handle out of the multi handle before erasing the Transfer, which closes it. A
    // cancel that comes after the transfer has ended finds nothing and does nothing.
    void Remove(State* state)
    {
        auto found = m_Transfers.find(state);
        if (found == m_Transfers.end())
            return;
        curl_multi_remove_handle(m_Multi, found->second->easy);
        m_Transfers.erase(found);
    }

    void Start(Command& command)
    {
        // A connection has at most one transfer. Should an earlier one still be there, it has to
        // leave the multi handle properly before the map entry is replaced.
        Remove(command.state.get());
        auto transfer = std::make_unique<Transfer>();
        transfer->state = command.state;
        transfer->attempt = std::move(command.attempt);
        transfer->easy = curl_easy_init();
        if (!transfer->easy)
        {
            // The failure goes to the delegate through the event queue like any other, since
            // nobody waits for a result from this thread.
            Event event;
            event.kind = Event::kFailed;
            event.text = curl_easy_strerror(CURLE_OUT_OF_MEMORY);
            PostEvent(command.state, std::move(event));
            return;
        }
        Configure(*transfer);
        curl_multi_add_handle(m_Multi, transfer->easy);
        m_Transfers[command.state.get()] = std::move(transfer);
    }

    void Run()
    {
        for (;;)
        {
            std::deque<Command> commands;
            bool stop;
            {
                std::lock_guard<std::mutex> guard(m_Lock);
                // Swapping the queue out keeps the lock short, so the main thread does not wait
                // while commands are carried out.
                commands.swap(m_Commands);
                stop = m_Stop;
            }
            for (Command& command : commands)
            {
                // Commands run in the order they were sent. The flag is checked as well, so a
                // connection cancelled before its start was read is never opened.
                if (command.cancel)
                    Remove(command.state.get());
                else if (!command.state->cancelled.load())
                    Start(command);
            }
            if (stop)
                break;

            int running = 0;
            // The header, data and progress callbacks run inside this call, on this thread, which
            // is why a Transfer needs no lock.
            curl_multi_perform(m_Multi, &running);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(m_Multi, &left))
            {
                if (message->msg != CURLMSG_DONE)
                    continue;
                Transfer* transfer = nullptr;
                curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
                // Copied out first, because the message is no longer valid once its handle has
                // been removed. Remove comes last since it destroys the Transfer that Complete
                // reads.
                CURLcode result = message->data.result;
                Complete(*transfer, result);
                Remove(transfer->state.get());
            }
            // Sleeps until a socket is ready, a wake-up arrives or a second has passed; libcurl
            // shortens the wait for its own timers.
            curl_multi_poll(m_Multi, nullptr, 0, 1000, nullptr);
        }
        // Transfers still running at exit end without an event. Their handles must leave the multi
        // handle before the destructor cleans it up.
        while (!m_Transfers.empty())
            Remove(m_Transfers.begin()->first);
    }

    static std::atomic<bool> s_Alive;
    CURLM* m_Multi = nullptr;
    std::thread m_Thread;
    std::mutex m_Lock;
    std::deque<Command> m_Commands;
    bool m_Stop = false;
    // Worker thread only.
    std::map<State*, std::unique_ptr<Transfer>> m_Transfers;
};

// Kept outside the instance so that Alive can still be asked after the instance has been
// destroyed.
std::atomic<bool> URLWorker::s_Alive{ true };

// Events queued from the main thread (a challenge answered by delivering or
// failing): they go through the same queue, after anything already in it.
void QueueOnMain(const std::shared_ptr<State>& state, std::vector<Event> events)
{
    // One lock for the whole group, so no event from the worker can slip in between a response,
    // its body and its end.
    std::lock_guard<std::mutex> guard(state->lock);
    for (Event& event : events)
        state->events.push_back(std::move(event));
    PostLocked(state);
}

// A held 401 as an ordinary response: response, body, finished.
std::vector<Event> DeliveryOfHeld(Event& held)
{
    std::vector<Event> events(1);
    events[0].kind = Event::kResponse;
    events[0].response = std::move(held.response);
    if (!held.bytes.empty())
    {
        // An empty body makes no data event, so the delegate gets the response followed directly
        // by the finish, as for any other empty response.
        Event data;
        data.kind = Event::kData;
        data.bytes = std::move(held.bytes);
        events.push_back(std::move(data));
    }
    events.emplace_back();
    events.back().kind = Event::kFinished;
    return events;
}

std::vector<Event> Failure(const std::string& text)
{
    std::vector<Event> events(1);
    events[0].kind = Event::kFailed;
    events[0].text = text;
    return events;
}

// A challenge that nobody answers: a held 401 is delivered as it came, a
// failed server trust fails the connection.
std::vector<Event> DefaultHandlingOf(Event& challenge)
{
    return challenge.kind == Event::kCredentialsChallenge ? DeliveryOfHeld(challenge) : Failure(challenge.text);
}

// The pending challenge, taken for its answer; none once the connection is
// cancelled.
std::optional<Event> TakePendingChallenge(State& state)
{
    if (!state.challengePending || state.cancelled.load())
        return std::nullopt;
    // Cleared as the challenge is taken, which makes the first answer the only one that counts.
    // The stored event is then reset, so nothing of a held body stays behind.
    state.challengePending = false;
    std::optional<Event> challenge(std::move(state.challenge));
    state.challenge = Event();
    return challenge;
}

// An answer that repeats the request takes the pending challenge when it is of
// the answer's kind; one of another kind gets the default handling.
std::optional<Event> TakeChallengeToRetry(const std::shared_ptr<State>& state, Event::Kind kind)
{
    std::optional<Event> challenge = TakePendingChallenge(*state);
    if (!challenge)
        return std::nullopt;
    // For example, a credential given to a server-trust challenge repeats nothing: the connection
    // fails with the certificate's error text.
    if (challenge->kind != kind)
    {
        QueueOnMain(state, DefaultHandlingOf(*challenge));
        return std::nullopt;
    }
    ++state->answeredChallenges;
    return challenge;
}

void Deliver(const std::shared_ptr<State>& state, Event& event)
{
    // Valid here because Drain has just checked the cancelled flag, which the connection's
    // destructor sets.
    DeviceURLConnection& connection = *state->connection;
    DeviceURLConnectionDelegate& delegate = *state->delegate;
    switch (event.kind)
    {
    case Event::kResponse:
        delegate.DidReceiveResponse(connection, event.response);
        break;
    case Event::kData:
        delegate.DidReceiveData(connection, event.bytes.data(), event.bytes.size());
        break;
    case Event::kSent:
        delegate.DidSendBodyData(connection, event.bytesWritten, event.totalBytesWritten, event.totalBytesExpected);
        break;
    case Event::kFinished:
        delegate.DidFinishLoading(connection);
        break;
    case Event::kFailed:
        delegate.DidFailWithError(connection, event.text);
        break;
    case Event::kCredentialsChallenge:
    case Event::kServerTrustChallenge:
    {
        bool asks = delegate.CanAuthenticateAgainstProtectionSpace(connection, event.space);
        // The question just asked is a delegate callback and may have cancelled or destroyed the
        // connection, so neither may be used before this check.
        if (state->cancelled.load())
            return;
        if (!asks)
        {
            QueueOnMain(state, DefaultHandlingOf(event));
            return;
        }
        // The challenge is stored before the delegate hears of it, because the delegate may answer
        // from inside the callback. It is given a separate copy, since such an answer resets the
        // stored event.
        state->challengePending = true;
        state->challenge = std::move(event);
        DeviceURLAuthenticationChallenge challenge;
        challenge.protectionSpace = state->challenge.space;
        challenge.previousFailureCount = state->answeredChallenges;
        delegate.DidReceiveAuthenticationChallenge(connection, challenge);
        break;
    }
    }
}

void Drain(const std::shared_ptr<State>& state)
{
    std::deque<Event> events;
    {
        std::lock_guard<std::mutex> guard(state->lock);
        // The callbacks run without the lock, so they may queue events themselves. With the flag
        // cleared under the same lock, whatever arrives from now on posts a new drain.
        events.swap(state->events);
        state->drainPosted = false;
    }
    for (Event& event : events)
    {
        // A callback may cancel or destroy the connection.
        if (state->cancelled.load())
            return;
        Deliver(state, event);
    }
}
} // namespace

bool DeviceURLConnectionDelegate::CanAuthenticateAgainstProtectionSpace(DeviceURLConnection&,
                                                                        const DeviceURLProtectionSpace& space)
{
    // The default accepts both password methods and declines server trust, so a certificate
    // failure ends the connection unless the delegate overrides this.
    return space.authenticationMethod == kDeviceAuthenticationMethodHTTPBasic ||
           space.authenticationMethod == kDeviceAuthenticationMethodHTTPDigest;
}

const char* DeviceLocalizedStringForStatusCode(int statusCode)
{
    struct StatusText
    {
        int code;
        const char* text;
    };
    static const StatusText kTexts[] = {
        { 100, "continue" },
        { 101, "switching protocols" },
        { 200, "no error" },
        { 201, "created" },
        { 202, "accepted" },
        { 203, "non-authoritative information" },
        { 204, "no content" },
        { 205, "reset content" },
        { 206, "partial content" },
        { 300, "multiple choices" },
        { 301, "moved permanently" },
        { 302, "found" },
        { 303, "see other" },
        { 304, "not modified" },
        { 305, "needs proxy" },
        { 307, "temporarily redirected" },
        { 308, "permanently redirected" },
        { 400, "bad request" },
        { 401, "unauthorized" },
        { 402, "payment required" },
        { 403, "forbidden" },
        { 404, "not found" },
        { 405, "method not allowed" },
        { 406, "unacceptable" },
        { 407, "proxy authentication required" },
        { 408, "request timed out" },
        { 409, "conflict" },
        { 410, "no longer exists" },
        { 411, "length required" },
        { 412, "precondition failed" },
        { 413, "request too large" },
        { 414, "requested URL too long" },
        { 415, "unsupported media type" },
        { 416, "requested range not satisfiable" },
        { 417, "expectation failed" },
        { 500, "internal server error" },
        { 501, "unimplemented" },
        { 502, "bad gateway" },
        { 503, "service unavailable" },
        { 504, "gateway timed out" },
        { 505, "unsupported version" },
    };
    for (const StatusText& entry : kTexts)
        if (entry.code == statusCode)
            return entry.text;
    // Codes missing from the table get the text of their class: 418 / 100 is 4, "client error".
    // Anything outside 100 to 499 ends in the default, so 0 gives "server error" too.
    switch (statusCode / 100)
    {
    case 1:
        return "informational";
    case 2:
        return "success";
    case 3:
        return "redirected";
    case 4:
        return "client error";
    default:
        return "server error";
    }
}

void DeviceURLRequest::SetHeaderField(const std::string& name, const std::string& value)
{
    SetHeaderFields({{name, value}});
}

void DeviceURLRequest::SetHeaderFields(const DeviceHeaderFields& fields)
{
    // Field index by lower-cased name: a script's many header fields must not
    // cost a pass over those already set each.
    std::unordered_map<std::string, size_t> places;
    places.reserve(headerFields.size() + fields.size());
    for (size_t i = 0; i < headerFields.size(); ++i)
        places.emplace(LowerCased(headerFields[i].first), i);
    for (const auto& [name, value] : fields)
    {
        // A later value replaces the earlier one here, where response fields are joined. Setting
        // "accept" after "Accept" keeps the first spelling and its place in the list and changes
        // only the value.
        auto [place, added] = places.emplace(LowerCased(name), headerFields.size());
        if (added)
            headerFields.emplace_back(name, value);
        else
            headerFields[place->second].second = value;
    }
}

DeviceURLConnection::DeviceURLConnection(std::shared_ptr<State> state) : m_State(std::move(state)) {}

std::unique_ptr<DeviceURLConnection> DeviceURLConnection::Start(const DeviceURLRequest& request,
                                                                DeviceURLConnectionDelegate* delegate)
{
    auto state = std::make_shared<State>();
    state->request = request;
    // User information never reaches the wire from here: credentials go only
    // to a challenge that asks for them.
    state->request.url = WithoutUserInfo(request.url);
    state->delegate = delegate;
    std::unique_ptr<DeviceURLConnection> connection(new DeviceURLConnection(state));
    // Set before the request is handed to the worker, since deliveries read this pointer.
    state->connection = connection.get();

    Attempt attempt;
    // From here on the connection works with copies, so the caller may change or drop its request.
    // A bad URL still returns a connection, and the delegate hears of the failure.
    attempt.method = request.method.empty() ? "GET" : request.method;
    attempt.url = state->request.url;
    attempt.headerFields = request.headerFields;
    attempt.body = request.body;
    URLWorker::Get().Add(state, std::move(attempt));
    return connection;
}

DeviceURLConnection::~DeviceURLConnection() { Cancel(); }

void DeviceURLConnection::Cancel()
{
    // The exchange lets only the first call through, so the destructor does nothing more after an
    // explicit cancel. From this moment Drain delivers nothing further, even before the worker has
    // read the command.
    if (!m_State || m_State->cancelled.exchange(true))
        return;
    m_State->challengePending = false;
    if (URLWorker::Alive())
        URLWorker::Get().Cancel(m_State);
}

// The address the request started with, without user information; redirects do not change it.
const std::string& DeviceURLConnection::GetURL() const { return m_State->request.url; }

void DeviceURLConnection::UseCredential(const std::string& user, const std::string& password)
{
    std::optional<Event> challenge = TakeChallengeToRetry(m_State, Event::kCredentialsChallenge);
    if (!challenge)
        return;
    Attempt retry = std::move(challenge->retry);
    // The server's challenge picks the method, not the caller. The space is still readable because
    // only the retry was moved out of the challenge.
    retry.httpAuth = challenge->space.authenticationMethod == kDeviceAuthenticationMethodHTTPDigest ? CURLAUTH_DIGEST
                                                                                                    : CURLAUTH_BASIC;
    retry.user = user;
    retry.password = password;
    URLWorker::Get().Add(m_State, std::move(retry));
}

void DeviceURLConnection::UseServerTrustAnchors(const std::string& caFile)
{
    std::optional<Event> challenge = TakeChallengeToRetry(m_State, Event::kServerTrustChallenge);
    if (!challenge)
        return;
    Attempt retry = std::move(challenge->retry);
    // Only the path is kept: the worker reads the file when it sets up the new transfer, so the
    // file has to exist until then.
    retry.anchorsFile = caFile;
    URLWorker::Get().Add(m_State, std::move(retry));
}

void DeviceURLConnection::ContinueWithoutCredential() { PerformDefaultHandling(); }

void DeviceURLConnection::PerformDefaultHandling()
{
    // Main thread only, like the other answers. The outcome is queued and not delivered inside
    // this call, so the delegate is not called back from within its own answer.
    if (std::optional<Event> challenge = TakePendingChallenge(*m_State))
        QueueOnMain(m_State, DefaultHandlingOf(*challenge));
}

void DeviceURLConnection::CancelAuthenticationChallenge()
{
    std::optional<Event> challenge = TakePendingChallenge(*m_State);
    if (!challenge)
        return;
    // Unlike the default handling, a held 401 is thrown away here and the connection fails; a
    // server-trust challenge fails with the certificate text either way.
    QueueOnMain(m_State, Failure(challenge->kind == Event::kCredentialsChallenge ? kTextChallengeCancelled
                                                                                 : challenge->text));
}

void DeviceURLConnection::SetExtraTrustedCAFile(const std::string& caFile)
{
    // Applies to transfers set up after this call, retries included; running ones keep the
    // certificates they started with. An empty path means no extra file.
    std::lock_guard<std::mutex> guard(s_ExtraCALock);
    s_ExtraCAFile = caFile;
}
