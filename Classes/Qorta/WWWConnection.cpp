// The connection delegate of the engine's web requests, its request provider
// and the functions the engine reaches through its connection slots.
#include "Classes/Qorta/WWWConnection.h"

#include "platform/ios/DeviceAssert.h"
#include "runtime/ios/WWWConnectionReports.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <strings.h>

// Runs one web request per delegate object and hands its progress to the engine. A start function
// makes the delegate by class name, strips the credentials from the URL, has the provider build
// the request and starts the connection, returning the delegate as an opaque handle. The
// connection then calls the delegate back, which stores header and body bytes and reports each
// step with the engine's udata. The class registry, the kept provider and the CA file path are
// shared by all requests. A handle stays valid until it is passed to QortaWWW_Destroy.
const char* g_QortaWWWDelegateClassName = "QortaWWWConnectionDelegate";
// Read only while no provider is kept, so a new name set after the first request has no effect
// until ForgetRequestProvider is called.
const char* g_QortaWWWRequestProviderClassName = "QortaWWWRequestDefaultProvider";

namespace
{
const char kAssertionSource[] = "Classes/Qorta/WWWConnection";
const int kDelegateAssertionLine = 85;
const int kProviderAssertionLine = 101;
const char kDefaultDelegateName[] = "QortaWWWConnectionDelegate";
const char kDefaultProviderName[] = "QortaWWWRequestDefaultProvider";
const char kSelfSignedDelegateName[] = "QortaWWWConnectionSelfSignedCertDelegate";
const size_t kFirstBufferCapacity = 1024;
const size_t kHeaderTextCapacity = 1024;

// Guards the map returned by Classes(); both users of the map take this lock before they touch it.
std::mutex s_ClassesMutex;

std::map<std::string, QortaWWWClassFactory>& Classes()
{
    // Built on the first call, so a class can be registered from another file's static initialiser
    // whatever the initialisation order.
    static std::map<std::string, QortaWWWClassFactory> classes{
        {kDefaultDelegateName, [] { return static_cast<QortaWWWObject*>(new QortaWWWConnectionDelegate); }},
        {kSelfSignedDelegateName,
         [] { return static_cast<QortaWWWObject*>(new QortaWWWConnectionSelfSignedCertDelegate); }},
        {kDefaultProviderName, [] { return static_cast<QortaWWWObject*>(new QortaWWWRequestDefaultProvider); }},
    };
    return classes;
}

// Returns a new object owned by the caller, or null when the name is not registered or its factory
// is empty.
QortaWWWObject* NewObjectOfClass(const char* name)
{
    QortaWWWClassFactory factory;
    {
        std::lock_guard<std::mutex> lock(s_ClassesMutex);
        auto found = Classes().find(name != nullptr ? name : "");
        if (found == Classes().end() || !found->second)
            return nullptr;
        // The factory is copied and then run outside the lock: it may register classes itself
        // without deadlocking, and replacing its entry meanwhile cannot destroy the function being
        // run.
        factory = found->second;
    }
    return factory();
}

// Owns the kept provider through its QortaWWWObject base. The pointer below addresses the same
// object through its other base, so the two are set and cleared together.
std::unique_ptr<QortaWWWObject> s_Provider;
QortaWWWRequestProvider* s_ProviderInterface = nullptr;

// Shared by every self-signed delegate and read when a trust challenge arrives; empty means no
// extra anchor.
std::string s_SelfSignedCAFile;

// Gives 0 to 15 for a hex digit in either case and -1 for anything else; 'b' gives 98 - 97 + 10 =
// 11.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string PercentDecode(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        // Only a full escape is decoded, so "p%40ss" becomes "p@ss", while a cut-off "%4" or an
        // invalid "%zz" is copied through as written.
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0)
        {
            out.push_back(char(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
            // Skips the two digits just used; the loop's own step moves past the percent sign.
            i += 2;
        }
        else
            out.push_back(text[i]);
    }
    return out;
}

// Where the authority of an absolute URL starts and ends; false without "//".
bool FindAuthority(const std::string& url, size_t& begin, size_t& end)
{
    size_t scheme = url.find("://");
    if (scheme == std::string::npos)
        return false;
    begin = scheme + 3;
    end = url.find_first_of("/?#", begin);
    if (end == std::string::npos)
        end = url.size();
    return true;
}

// The three values that must all match before URL credentials are sent. An empty host means the
// URL had no usable authority.
struct Origin
{
    std::string scheme;
    std::string host;
    int port = 0;
};

Origin OriginOf(const std::string& url)
{
    Origin origin;
    size_t begin = 0, end = 0;
    if (!FindAuthority(url, begin, end))
        return origin;
    for (size_t i = 0; i + 3 < begin; ++i)
        origin.scheme.push_back(char(tolower(static_cast<unsigned char>(url[i]))));
    // Searching backwards from the end of the authority finds its last '@'. A hit before begin
    // lies outside the authority and is ignored.
    size_t at = url.rfind('@', end - 1);
    if (at != std::string::npos && at >= begin)
        begin = at + 1;
    std::string hostPort = url.substr(begin, end - begin);
    size_t colon = hostPort.rfind(':');
    size_t bracket = hostPort.rfind(']');
    // A colon counts as the port separator only after any closing bracket: in "[::1]" the last
    // colon belongs to the address, so no port is read.
    if (colon != std::string::npos && (bracket == std::string::npos || colon > bracket))
    {
        origin.port = atoi(hostPort.c_str() + colon + 1);
        hostPort.resize(colon);
    }
    if (hostPort.size() >= 2 && hostPort.front() == '[' && hostPort.back() == ']')
        hostPort = hostPort.substr(1, hostPort.size() - 2);
    for (char& c : hostPort)
        c = char(tolower(static_cast<unsigned char>(c)));
    origin.host = hostPort;
    if (origin.port == 0)
        origin.port = origin.scheme == "https" ? 443 : origin.scheme == "http" ? 80 : 0;
    return origin;
}

// Credentials from the URL go only to the URL's own server: a redirect to
// another host, port or scheme must not receive them.
bool ChallengeIsFromOrigin(const std::string& url, const DeviceURLProtectionSpace& space)
{
    Origin origin = OriginOf(url);
    // The connection names an IPv6 host with its brackets.
    std::string host = space.host;
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    return !origin.host.empty() && strcasecmp(host.c_str(), origin.host.c_str()) == 0 &&
           strcasecmp(space.protocol.c_str(), origin.scheme.c_str()) == 0 && space.port == origin.port;
}

QortaWWWConnectionDelegate* Delegate(void* delegate)
{
    // Handles are made from a QortaWWWConnectionDelegate pointer and must be cast back to exactly
    // that type: the class has two bases, and a void pointer carries no adjustment between them.
    return static_cast<QortaWWWConnectionDelegate*>(delegate);
}

// Common path of GET and POST. The unique_ptr owns the delegate until the connection has started;
// release then passes ownership to the caller.
void* Start(void* udata, const WWWHeaderFields& headers, const char* url, const char* method, const void* body,
            int length)
{
    std::unique_ptr<QortaWWWConnectionDelegate> delegate(
        QortaWWWConnectionDelegate::NewDelegateWithCStringURL(url, udata));
    // Uses the delegate's URL rather than the argument, so user name and password are already
    // removed from the request.
    DeviceURLRequest request = QortaWWWConnectionDelegate::NewRequestForHTTPMethod(method, delegate->url, headers);
    // A null body or a length of 0 or less sends no body, and no Content-Length is set here.
    if (body != nullptr && length > 0)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(body);
        request.body.assign(bytes, bytes + length);
        request.SetHeaderField("Content-Length", std::to_string(length));
    }
    delegate->connection = DeviceURLConnection::Start(request, delegate.get());
    return delegate.release();
}
} // namespace

void QortaWWWRegisterClass(const std::string& name, QortaWWWClassFactory factory)
{
    std::lock_guard<std::mutex> lock(s_ClassesMutex);
    // Affects objects made from now on; delegates already running and a provider already kept stay
    // as they are.
    Classes()[name] = std::move(factory);
}

DeviceURLRequest QortaWWWRequestDefaultProvider::AllocRequestForHTTPMethod(const std::string& method,
                                                                           const std::string& url,
                                                                           const WWWHeaderFields& headers)
{
    DeviceURLRequest request;
    request.method = method;
    request.url = url;
    request.SetHeaderFields(headers);
    return request;
}

QortaWWWConnectionDelegate* QortaWWWConnectionDelegate::NewDelegateWithCStringURL(const char* url, void* udata)
{
    return NewDelegateWithURL(url != nullptr ? url : "", udata);
}

// The caller owns the result, which is never null.
QortaWWWConnectionDelegate* QortaWWWConnectionDelegate::NewDelegateWithURL(const std::string& url, void* udata)
{
    std::unique_ptr<QortaWWWObject> object(NewObjectOfClass(g_QortaWWWDelegateClassName));
    // The cast gives null both for an unknown name and for a registered class that is not a
    // delegate, so one fallback covers the two cases.
    QortaWWWConnectionDelegate* delegate = dynamic_cast<QortaWWWConnectionDelegate*>(object.get());
    if (delegate == nullptr)
    {
        DeviceMethodAssertionFailure(kAssertionSource, kDelegateAssertionLine,
                                     "You MUST subclass QortaWWWConnectionDelegate");
        object.reset(new QortaWWWConnectionDelegate);
        delegate = static_cast<QortaWWWConnectionDelegate*>(object.get());
    }
    object.release();
    delegate->InitWithURL(url, udata);
    return delegate;
}

DeviceURLRequest QortaWWWConnectionDelegate::NewRequestForHTTPMethod(const std::string& method,
                                                                     const std::string& url,
                                                                     const WWWHeaderFields& headers)
{
    if (s_ProviderInterface == nullptr)
    {
        std::unique_ptr<QortaWWWObject> object(NewObjectOfClass(g_QortaWWWRequestProviderClassName));
        // A cross-cast between two unrelated bases: the chosen class must derive from both
        // QortaWWWObject and QortaWWWRequestProvider to pass.
        QortaWWWRequestProvider* provider = dynamic_cast<QortaWWWRequestProvider*>(object.get());
        if (provider == nullptr)
        {
            DeviceMethodAssertionFailure(kAssertionSource, kProviderAssertionLine,
                                         "You MUST implement QortaWWWRequestProvider protocol");
            QortaWWWRequestDefaultProvider* fallback = new QortaWWWRequestDefaultProvider;
            object.reset(fallback);
            provider = fallback;
        }
        s_Provider = std::move(object);
        s_ProviderInterface = provider;
    }
    return s_ProviderInterface->AllocRequestForHTTPMethod(method, url, headers);
}

void QortaWWWConnectionDelegate::ForgetRequestProvider()
{
    // The interface pointer does not own the object, so it is cleared before the object it points
    // to is destroyed.
    s_ProviderInterface = nullptr;
    s_Provider.reset();
}

void QortaWWWConnectionDelegate::InitWithURL(const std::string& target, void* owner)
{
    retryCount = 0;
    // This call also fills user and password, which the authentication challenge reads later.
    url = ExtractUserPassFromUrl(target);
    udata = owner;
}

std::string QortaWWWConnectionDelegate::ExtractUserPassFromUrl(const std::string& target)
{
    UrlUserPass parts = extractUserPassFromUrl(target);
    user = parts.user;
    password = parts.password;
    return parts.url;
}

UrlUserPass extractUserPassFromUrl(const std::string& url)
{
    UrlUserPass parts;
    parts.url = url;
    size_t begin = 0, end = 0;
    if (!FindAuthority(url, begin, end) || end == begin)
        return parts;
    size_t at = url.rfind('@', end - 1);
    if (at == std::string::npos || at < begin)
        return parts;
    std::string userInfo = url.substr(begin, at - begin);
    // The split is made on the raw text before decoding, so an encoded colon (%3A) stays inside
    // the user name. Later colons belong to the password.
    size_t colon = userInfo.find(':');
    parts.user = PercentDecode(userInfo.substr(0, colon));
    if (colon != std::string::npos)
        parts.password = PercentDecode(userInfo.substr(colon + 1));
    parts.url = url.substr(0, begin) + url.substr(at + 1);
    return parts;
}

void QortaWWWConnectionDelegate::Cleanup()
{
    url.clear();
    responseHeader.clear();
    // The connection is cancelled before it is destroyed and before the received bytes are
    // released.
    if (connection != nullptr)
        connection->Cancel();
    connection.reset();
    // Swapping with an empty vector gives the memory back, whereas clear() would keep the
    // capacity.
    std::vector<uint8_t>().swap(data);
    m_HasData = false;
}

void QortaWWWConnectionDelegate::DidReceiveResponse(DeviceURLConnection& from, const DeviceURLResponse& response)
{
    // A response that is not HTTP counts as 200, is reported with a null header and leaves
    // estimatedLength as it was.
    status = 200;
    bool haveHeader = false;
    if (response.isHTTP)
    {
        responseHeader.clear();
        responseHeader.reserve(kHeaderTextCapacity);
        for (const auto& field : response.headerFields)
        {
            responseHeader += field.first;
            responseHeader += ": ";
            responseHeader += field.second;
            responseHeader += '\n';
        }
        haveHeader = true;
        status = response.statusCode;
        int64_t expected = response.expectedContentLength;
        const int64_t largest = std::numeric_limits<uint32_t>::max();
        // An unknown or zero length becomes 0, and a larger one is capped to the field's range:
        // 5368709120 is stored as 4294967295.
        estimatedLength = expected > 0 ? uint32_t(std::min(expected, largest)) : 0;
        // Anything outside 200 to 299, such as 304 or 404, is reported as an error and cancels the
        // transfer; the normal response report below still follows.
        if (status < 200 || status > 299)
        {
            QortaWWW_ReportStatusError(udata, status, DeviceLocalizedStringForStatusCode(status));
            from.Cancel();
        }
    }
    QortaWWW_ReportResponse(udata, status, estimatedLength, haveHeader ? responseHeader.c_str() : nullptr);
}

void QortaWWWConnectionDelegate::DidReceiveData(DeviceURLConnection& from, const uint8_t* bytes, size_t length)
{
    if (!m_HasData)
    {
        // Sized by the announced length, so a body of that length is one buffer.
        data.reserve(estimatedLength != 0 ? estimatedLength : kFirstBufferCapacity);
        // Set by the first packet, even an empty one; until then Data() returns null.
        m_HasData = true;
    }
    data.insert(data.end(), bytes, bytes + length);
    // Reports the running total, not the size of this packet.
    QortaWWW_ReportReceivedData(udata, data.size(), estimatedLength);
    // The packet just received stays and has been reported.
    if (shouldAbort)
        from.Cancel();
}

void QortaWWWConnectionDelegate::DidSendBodyData(DeviceURLConnection&, int64_t, int64_t totalBytesWritten,
                                                 int64_t totalBytesExpectedToWrite)
{
    // Negative counts become 0 before the conversion; -1 would otherwise turn into the largest
    // unsigned 64-bit value.
    QortaWWW_ReportSentData(udata, uint64_t(std::max<int64_t>(totalBytesWritten, 0)),
                            uint64_t(std::max<int64_t>(totalBytesExpectedToWrite, 0)));
}

void QortaWWWConnectionDelegate::DidFinishLoading(DeviceURLConnection&)
{
    QortaWWW_ReportFinished(udata);
}

void QortaWWWConnectionDelegate::DidFailWithError(DeviceURLConnection&, const std::string& localizedDescription)
{
    QortaWWW_ReportFailure(udata, localizedDescription.c_str());
}

bool QortaWWWConnectionDelegate::HandleAuthenticationChallenge(DeviceURLConnection&,
                                                               const DeviceURLAuthenticationChallenge&)
{
    return false;
}

// Asks the subclass hook first, then leaves server trust to the device, and only then considers
// the URL's credentials.
void QortaWWWConnectionDelegate::DidReceiveAuthenticationChallenge(DeviceURLConnection& from,
                                                                   const DeviceURLAuthenticationChallenge& challenge)
{
    if (HandleAuthenticationChallenge(from, challenge))
        return;
    // Trust is never settled here: only the device's own checks decide it.
    if (challenge.protectionSpace.authenticationMethod == kDeviceAuthenticationMethodServerTrust)
    {
        from.PerformDefaultHandling();
        return;
    }
    // Only the first challenge that gets this far may be answered: a second one means the
    // credentials were refused, and repeating them could loop. Trust challenges return earlier and
    // do not use up the try.
    const bool first = retryCount++ == 0;
    // A decoded NUL would cut the name or password short on the wire: such
    // credentials are not sent at all rather than sent wrong.
    const bool sendable = user.find('\0') == std::string::npos && password.find('\0') == std::string::npos;
    if (first && sendable && !user.empty() && !password.empty() &&
        ChallengeIsFromOrigin(url, challenge.protectionSpace))
        from.UseCredential(user, password);
    else
        from.CancelAuthenticationChallenge();
}

void QortaWWWConnectionSelfSignedCertDelegate::SetTrustedCAFile(const std::string& caFile)
{
    s_SelfSignedCAFile = caFile;
}

const std::string& QortaWWWConnectionSelfSignedCertDelegate::TrustedCAFile()
{
    return s_SelfSignedCAFile;
}

bool QortaWWWConnectionSelfSignedCertDelegate::CanAuthenticateAgainstProtectionSpace(DeviceURLConnection&,
                                                                                    const DeviceURLProtectionSpace&)
{
    // Accepts every protection space, so the decision falls to the challenge handlers.
    return true;
}

bool QortaWWWConnectionSelfSignedCertDelegate::HandleAuthenticationChallenge(
    DeviceURLConnection& from, const DeviceURLAuthenticationChallenge& challenge)
{
    // Returning false passes password challenges on to the base class, which applies its usual
    // credential rules.
    if (challenge.protectionSpace.authenticationMethod != kDeviceAuthenticationMethodServerTrust)
        return false;
    // One evaluation with the CA: a server that fails it too gets the normal
    // checks, which fail it, instead of being asked again and again.
    const bool answered = m_TrustAnswered;
    // The flag belongs to the delegate, so each request gets its own single evaluation with the
    // CA.
    m_TrustAnswered = true;
    if (s_SelfSignedCAFile.empty() || answered)
        from.PerformDefaultHandling();
    else
        from.UseServerTrustAnchors(s_SelfSignedCAFile);
    return true;
}

void* QortaWWW_StartGet(void* udata, const WWWHeaderFields& headers, const char* url)
{
    return Start(udata, headers, url, "GET", nullptr, 0);
}

void* QortaWWW_StartPost(void* udata, const WWWHeaderFields& headers, const char* url, const void* body, int length)
{
    return Start(udata, headers, url, "POST", body, length);
}

void QortaWWW_Destroy(void* delegate)
{
    if (delegate == nullptr)
        return;
    // Cleanup cancels the connection first, as it holds a pointer to this delegate. The handle and
    // pointers obtained through it are invalid afterwards.
    Delegate(delegate)->Cleanup();
    delete Delegate(delegate);
}

const uint8_t* QortaWWW_GetData(void* delegate)
{
    // Points into the growing buffer: a later packet may move it, so fetch it again after new
    // data.
    return Delegate(delegate)->Data();
}

size_t QortaWWW_GetDataLength(void* delegate)
{
    return Delegate(delegate)->data.size();
}

const char* QortaWWW_GetUrl(void* delegate)
{
    // The text lacks the user information, belongs to the delegate and lasts only until the handle
    // is destroyed.
    return Delegate(delegate)->url.c_str();
}

void QortaWWW_Abort(void* delegate)
{
    // Only sets a flag, which DidReceiveData checks after storing its next packet; without further
    // data nothing is cancelled.
    Delegate(delegate)->shouldAbort = true;
}

void RegisterWWWConnection()
{
    // The slots are filled by position, so this order must match the field order of
    // WWWConnectionSlots.
    Registered<WWWConnectionSlots>() = {QortaWWW_StartGet, QortaWWW_StartPost, QortaWWW_Destroy, QortaWWW_GetData,
                               QortaWWW_GetDataLength, QortaWWW_GetUrl, QortaWWW_Abort};
}
