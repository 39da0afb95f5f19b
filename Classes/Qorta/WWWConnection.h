// The shell side of the engine's web requests: a connection delegate per
// request that keeps the received bytes and reports to the engine's download
// object, the request provider that builds the request, and the seven plain
// functions the engine calls (through its WWWConnectionSlots, main thread).
//
// The delegate and provider classes are chosen by name at run time from a
// small registry, so that a game can put its own subclass in place.
#pragma once

#include "platform/ios/DeviceURLConnection.h"
#include "runtime/ios/IosRegistrations.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The root of the classes that can be chosen by name.
class QortaWWWObject
{
public:
    virtual ~QortaWWWObject() = default;
};

// Process-wide class names; defaults "QortaWWWConnectionDelegate" and
// "QortaWWWRequestDefaultProvider".
extern const char* g_QortaWWWDelegateClassName;
extern const char* g_QortaWWWRequestProviderClassName;

typedef std::function<QortaWWWObject*()> QortaWWWClassFactory;
// Registers (or replaces) the class of that name.
void QortaWWWRegisterClass(const std::string& name, QortaWWWClassFactory factory);

class QortaWWWRequestProvider
{
public:
    virtual ~QortaWWWRequestProvider() = default;
    virtual DeviceURLRequest AllocRequestForHTTPMethod(const std::string& method, const std::string& url,
                                                       const WWWHeaderFields& headers) = 0;
};

// The URL, the method and every header field; nothing else (the device's
// defaults for time-out, caching and redirects).
class QortaWWWRequestDefaultProvider : public QortaWWWObject, public QortaWWWRequestProvider
{
public:
    DeviceURLRequest AllocRequestForHTTPMethod(const std::string& method, const std::string& url,
                                               const WWWHeaderFields& headers) override;
};

class QortaWWWConnectionDelegate : public QortaWWWObject, public DeviceURLConnectionDelegate
{
public:
    // Makes the configured class (the default one after an assertion when the
    // name is unknown or not a delegate) and initialises it.
    static QortaWWWConnectionDelegate* NewDelegateWithCStringURL(const char* url, void* udata);
    static QortaWWWConnectionDelegate* NewDelegateWithURL(const std::string& url, void* udata);
    // Through the configured provider, looked up on first use and kept.
    static DeviceURLRequest NewRequestForHTTPMethod(const std::string& method, const std::string& url,
                                                    const WWWHeaderFields& headers);
    // Forgets the provider looked up; for tests that change its name.
    static void ForgetRequestProvider();

    void InitWithURL(const std::string& url, void* udata);
    // Keeps the percent-decoded user and password; the URL without them.
    std::string ExtractUserPassFromUrl(const std::string& url);
    void Cleanup();

    void DidReceiveResponse(DeviceURLConnection& connection, const DeviceURLResponse& response) override;
    void DidReceiveData(DeviceURLConnection& connection, const uint8_t* bytes, size_t length) override;
    void DidSendBodyData(DeviceURLConnection& connection, int64_t bytesWritten, int64_t totalBytesWritten,
                         int64_t totalBytesExpectedToWrite) override;
    void DidFinishLoading(DeviceURLConnection& connection) override;
    void DidFailWithError(DeviceURLConnection& connection, const std::string& localizedDescription) override;
    void DidReceiveAuthenticationChallenge(DeviceURLConnection& connection,
                                           const DeviceURLAuthenticationChallenge& challenge) override;
    // A subclass settles challenges itself by answering the connection and
    // returning true.
    virtual bool HandleAuthenticationChallenge(DeviceURLConnection& connection,
                                               const DeviceURLAuthenticationChallenge& challenge);

    const uint8_t* Data() const { return m_HasData ? data.data() : nullptr; }

    void* udata = nullptr;                          // the engine's download (not owned)
    std::unique_ptr<DeviceURLConnection> connection;
    std::string url;                                // without user information
    std::string user, password;
    std::string responseHeader;
    int status = 200;
    uint32_t estimatedLength = 0;                   // 0: the response gave none
    int retryCount = 0;
    std::vector<uint8_t> data;
    bool shouldAbort = false;

private:
    bool m_HasData = false;
};

// For servers whose certificate a private CA signed: server-trust challenges
// are evaluated with the configured CA file as a further trust anchor (host
// and dates still checked); with none configured, the normal checks apply.
class QortaWWWConnectionSelfSignedCertDelegate : public QortaWWWConnectionDelegate
{
public:
    static void SetTrustedCAFile(const std::string& caFile);
    static const std::string& TrustedCAFile();

    bool CanAuthenticateAgainstProtectionSpace(DeviceURLConnection& connection,
                                               const DeviceURLProtectionSpace& space) override;
    bool HandleAuthenticationChallenge(DeviceURLConnection& connection,
                                       const DeviceURLAuthenticationChallenge& challenge) override;

private:
    bool m_TrustAnswered = false;
};

// The URL's user name and password (percent-decoded; empty when absent) and
// the URL without its user information; everything else stays as written.
struct UrlUserPass
{
    std::string user;
    std::string password;
    std::string url;
};
UrlUserPass extractUserPassFromUrl(const std::string& url);

void* QortaWWW_StartGet(void* udata, const WWWHeaderFields& headers, const char* url);
void* QortaWWW_StartPost(void* udata, const WWWHeaderFields& headers, const char* url, const void* body,
                         int length);
void QortaWWW_Destroy(void* delegate);
const uint8_t* QortaWWW_GetData(void* delegate);
size_t QortaWWW_GetDataLength(void* delegate);
const char* QortaWWW_GetUrl(void* delegate);
void QortaWWW_Abort(void* delegate);

// Fills the engine's connection slots with the functions above.
void RegisterWWWConnection();
