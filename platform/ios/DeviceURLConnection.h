// URL connections of the headless device, over libcurl: one request each, its
// callbacks delivered in order on the main run loop's turns, as the system's
// URL loading does. One worker thread drives every transfer through libcurl's
// multi interface; the main thread only sees whole events.
//
// What a connection does on its own: redirects are followed (16 at most, to
// http and https only; `file:` only as the request's own URL), gzip is offered
// and decoded, TLS checks peer and host against Debian's CA bundle plus the
// added trust anchors below (never switched off), and a 401 carrying a Basic or
// Digest challenge is put to the delegate before it is delivered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

typedef std::vector<std::pair<std::string, std::string>> DeviceHeaderFields;

struct DeviceURLRequest
{
    std::string method = "GET";
    std::string url;
    DeviceHeaderFields headerFields; // in the order set
    std::vector<uint8_t> body;

    // Replaces the value of a field of that name (compared without case), or
    // adds the field at the end.
    void SetHeaderField(const std::string& name, const std::string& value);
    // SetHeaderField for each field in order, in time linear in the fields.
    void SetHeaderFields(const DeviceHeaderFields& fields);
};

struct DeviceURLResponse
{
    bool isHTTP = false; // a file: response is not
    int statusCode = 0;
    std::string url; // after redirects
    // The final response's fields in wire order; a repeated name is one field
    // whose values are joined by ", " at its first place.
    DeviceHeaderFields headerFields;
    int64_t expectedContentLength = -1; // -1: the response gives none
};

// The device's text for an HTTP status code, lower case ("not found"); codes
// without one of their own get their class's text ("server error").
const char* DeviceLocalizedStringForStatusCode(int statusCode);

extern const char* const kDeviceAuthenticationMethodHTTPBasic;  // "NSURLAuthenticationMethodHTTPBasic"
extern const char* const kDeviceAuthenticationMethodHTTPDigest; // "NSURLAuthenticationMethodHTTPDigest"
extern const char* const kDeviceAuthenticationMethodServerTrust; // "NSURLAuthenticationMethodServerTrust"

struct DeviceURLProtectionSpace
{
    std::string host;
    int port = 0;
    std::string protocol; // "http" or "https"
    std::string realm;
    std::string authenticationMethod;
};

struct DeviceURLAuthenticationChallenge
{
    DeviceURLProtectionSpace protectionSpace;
    // Challenges of this request answered before this one.
    int previousFailureCount = 0;
};

class DeviceURLConnection;

// The connection's callbacks, on the main thread. After Cancel (or the
// connection's destruction) none arrives.
class DeviceURLConnectionDelegate
{
public:
    virtual ~DeviceURLConnectionDelegate() = default;
    virtual void DidReceiveResponse(DeviceURLConnection& connection, const DeviceURLResponse& response) = 0;
    virtual void DidReceiveData(DeviceURLConnection& connection, const uint8_t* bytes, size_t length) = 0;
    virtual void DidSendBodyData(DeviceURLConnection& connection, int64_t bytesWritten, int64_t totalBytesWritten,
                                 int64_t totalBytesExpectedToWrite) = 0;
    virtual void DidFinishLoading(DeviceURLConnection& connection) = 0;
    virtual void DidFailWithError(DeviceURLConnection& connection, const std::string& localizedDescription) = 0;
    // Whether challenges of this kind go to the delegate. The default takes
    // Basic and Digest and leaves server trust to the device's own checks.
    virtual bool CanAuthenticateAgainstProtectionSpace(DeviceURLConnection& connection,
                                                       const DeviceURLProtectionSpace& space);
    // Answered now or later through the connection's Use/Continue/Cancel calls.
    virtual void DidReceiveAuthenticationChallenge(DeviceURLConnection& connection,
                                                   const DeviceURLAuthenticationChallenge& challenge) = 0;
};

class DeviceURLConnection
{
public:
    // Starts the transfer at once; the delegate is not owned and must outlive
    // the connection (or its Cancel).
    static std::unique_ptr<DeviceURLConnection> Start(const DeviceURLRequest& request,
                                                      DeviceURLConnectionDelegate* delegate);
    // Cancels.
    ~DeviceURLConnection();

    // Stops the transfer; no callback arrives after it returns. Main thread.
    void Cancel();
    const std::string& GetURL() const;

    // Answers to the pending challenge (main thread; ignored when none is pending):
    // a user and password that are not stored anywhere, used for this request only;
    void UseCredential(const std::string& user, const std::string& password);
    // a server-trust challenge evaluated again with the certificates of this PEM
    // file as further trust anchors (peer and host are still checked);
    void UseServerTrustAnchors(const std::string& caFile);
    // go on without credentials (a 401 is then delivered as a response);
    void ContinueWithoutCredential();
    // the device's own handling (server trust: the normal checks);
    void PerformDefaultHandling();
    // fail the request.
    void CancelAuthenticationChallenge();

    // Trust anchors added to every connection's TLS checks besides Debian's CA
    // bundle: a PEM file, or empty for none. For tests and private servers.
    static void SetExtraTrustedCAFile(const std::string& caFile);

    struct State;

private:
    explicit DeviceURLConnection(std::shared_ptr<State> state);
    std::shared_ptr<State> m_State;
};
