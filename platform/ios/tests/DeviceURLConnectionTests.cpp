// URL connections against the loopback peer, the main run loop stepped by
// hand: what each request delivers, in which order, and what reached the wire.
#include "platform/ios/DeviceRunLoop.h"
#include "platform/ios/DeviceURLConnection.h"
#include "platform/ios/DeviceURLHeaderParsing.h"
#include "testing/PeerProcess.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The apostrophe is U+2019, not the ASCII one, and the tests compare whole strings, so retyping
// the text with a plain ' would make the comparison fail.
const char* const kChallengeCancelled = "The operation couldn\u2019t be completed.";
const char* const kCertificateInvalid = "The certificate for this server is invalid.";

// Records every callback and checks the order a connection promises: body
// sent only before the response, data only after it, nothing after the end.
class Recorder : public DeviceURLConnectionDelegate
{
public:
    // Filled by Note, which folds neighbouring repeats: three data callbacks in a row leave one
    // "data". Tests that need a number of calls use dataCalls, challenges or sentTotals instead.
    std::vector<std::string> log;
    // Faults are collected here instead of being asserted in the callbacks. Run compares the list
    // with an empty one, so a failure prints what went wrong; a test that starts its connection
    // without Run has to make that comparison itself.
    std::vector<std::string> orderFaults;
    DeviceURLResponse response;
    std::string body;
    int dataCalls = 0;
    // One cumulative total per progress callback, while sentSum adds up the increments. The two
    // are kept apart so that a test can check one against the other.
    std::vector<int64_t> sentTotals;
    int64_t sentSum = 0;
    int64_t sentExpected = 0;
    std::string error;
    // Set by both success and failure. It is what TurnUntil waits for, and from then on Note
    // reports any further callback as a fault.
    bool ended = false;
    std::vector<DeviceURLAuthenticationChallenge> challenges;
    // Off by default, so a server trust space is declined and a bad certificate fails without a
    // challenge. Basic and digest spaces go by takesCredentials, which starts out on.
    bool takesServerTrust = false;
    bool takesCredentials = true;
    // Answers challenges; the default cancels them.
    std::function<void(DeviceURLConnection&, const DeviceURLAuthenticationChallenge&)> answer;
    // May cancel or even destroy the connection it is given.
    std::function<void(DeviceURLConnection&)> onData;

    void DidReceiveResponse(DeviceURLConnection&, const DeviceURLResponse& r) override
    {
        Note("response");
        if (m_Response)
            orderFaults.push_back("second response");
        m_Response = true;
        // A copy, since the tests read the response after the callback has returned.
        response = r;
    }
    void DidReceiveData(DeviceURLConnection& connection, const uint8_t* bytes, size_t length) override
    {
        Note("data");
        if (!m_Response)
            orderFaults.push_back("data before the response");
        ++dataCalls;
        body.append(reinterpret_cast<const char*>(bytes), length);
        // Has to stay the last step: the hook may destroy the connection, after which the
        // reference is no longer valid.
        if (onData)
            onData(connection);
    }
    void DidSendBodyData(DeviceURLConnection&, int64_t written, int64_t total, int64_t expected) override
    {
        Note("sent");
        if (m_Response)
            orderFaults.push_back("body sent after the response");
        sentSum += written;
        sentTotals.push_back(total);
        sentExpected = expected;
    }
    void DidFinishLoading(DeviceURLConnection&) override
    {
        Note("finished");
        // Set after Note, so that the ending call is not itself reported as coming after the end,
        // while a second ending call is.
        ended = true;
    }
    void DidFailWithError(DeviceURLConnection&, const std::string& text) override
    {
        Note("failed");
        ended = true;
        error = text;
    }
    bool CanAuthenticateAgainstProtectionSpace(DeviceURLConnection&, const DeviceURLProtectionSpace& space) override
    {
        if (space.authenticationMethod == kDeviceAuthenticationMethodServerTrust)
            return takesServerTrust;
        return takesCredentials;
    }
    void DidReceiveAuthenticationChallenge(DeviceURLConnection& connection,
                                           const DeviceURLAuthenticationChallenge& challenge) override
    {
        Note("challenge");
        // Stored before the answer is given, so the challenge is on record whatever the answer
        // sets off.
        challenges.push_back(challenge);
        // A test that wants a challenge left pending must set an answer that does nothing; leaving
        // the hook empty cancels.
        if (answer)
            answer(connection, challenge);
        else
            connection.CancelAuthenticationChallenge();
    }

    // "sent response data finished": the calls in order, repeats folded.
    std::string Sequence() const
    {
        std::string text;
        for (const std::string& entry : log)
            text += (text.empty() ? "" : " ") + entry;
        return text;
    }

private:
    void Note(const char* call)
    {
        // A late call is reported but still logged below, so it also shows up in Sequence.
        if (ended)
            orderFaults.push_back(std::string(call) + " after the end");
        // Only neighbours are folded: data, data, finished, data would give "data finished data".
        // The comparison is by content, as the log holds std::string.
        if (log.empty() || log.back() != call)
            log.push_back(call);
    }
    bool m_Response = false;
};

// Turns the run loop as the application host does, until the condition holds.
bool TurnUntil(const std::function<bool()>& done, double seconds = 20)
{
    // The steady clock keeps the deadline right when the system time is changed during a test.
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done())
    {
        // Looked at only after done() has said no, so a condition met in the very last turn counts
        // as success and not as a time-out.
        if (std::chrono::steady_clock::now() > end)
            return false;
        // The wait is kept short so that the condition and the deadline are looked at again even
        // when no work arrives. Its result is ignored, since a turn is run either way.
        DeviceRunLoop::WaitForWork(0.05);
        DeviceRunLoop::RunOneTurn();
    }
    return true;
}

// Turns the loop for the whole time with no condition to end it early. It serves tests that show
// that something does not happen, where there is no event to wait for.
void TurnFor(double seconds)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end)
    {
        DeviceRunLoop::WaitForWork(0.02);
        DeviceRunLoop::RunOneTurn();
    }
}

std::string HeaderOf(const DeviceURLResponse& response, const std::string& name)
{
    for (const auto& [field, value] : response.headerFields)
        if (field == name)
            return value;
    return "<none>";
}

// The peer's log line of the request whose line contains the text.
std::string SeenLine(const std::vector<std::string>& seen, const std::string& containing)
{
    for (const std::string& line : seen)
        if (line.find(containing) != std::string::npos)
            return line;
    // A check that some text is absent also passes on this marker, so where absence is the point,
    // compare with "<not seen>" first, as the /located request does.
    return "<not seen>";
}

// Gives each test the shared peer, an emptied run loop and no extra CA. Run carries a request to
// its end and checks the callback order; the concurrency tests call Start directly because they
// have to act in the middle of a transfer.
class DeviceURLConnectionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the test framework skip the test's body, so no test runs
        // without its peer.
        ASSERT_TRUE(Peer().Start()) << Peer().Error();
        DeviceRunLoop::Reset();
        // The extra CA is set on the class and not on a connection, so it would carry over from
        // one test to the next. It is cleared here and again in TearDown.
        DeviceURLConnection::SetExtraTrustedCAFile("");
        // The result is dropped on purpose: this reads what was logged before the test makes
        // requests of its own.
        Peer().Seen();
    }
    void TearDown() override { DeviceURLConnection::SetExtraTrustedCAFile(""); }

    static PeerProcess& Peer() { return PeerProcess::Shared(); }

    // Runs the request to its end (or a time-out) and returns the connection.
    std::unique_ptr<DeviceURLConnection> Run(const DeviceURLRequest& request, Recorder& recorder)
    {
        // The connection is given the recorder's address, so the recorder must outlive it. Callers
        // declare the recorder first, which makes it the last to be destroyed.
        auto connection = DeviceURLConnection::Start(request, &recorder);
        // EXPECT and not ASSERT, because the fatal form can only be used in functions that return
        // void.
        EXPECT_TRUE(TurnUntil([&] { return recorder.ended; })) << request.url << " did not end";
        EXPECT_EQ(recorder.orderFaults, std::vector<std::string>()) << request.url;
        // Handed back for tests that read GetURL. Where the caller ignores it, the connection is
        // destroyed at the end of that statement, after the request has ended.
        return connection;
    }

    static DeviceURLRequest Get(const std::string& url)
    {
        DeviceURLRequest request;
        request.url = url;
        return request;
    }
};
} // namespace

TEST(DeviceURLStatusText, FixedTableWithClassFallbacks)
{
    // Some codes have a text of their own, such as 404 and 302. Others fall back on their class:
    // 418 gives "client error", 299 "success" and 599 "server error". A code outside the classes,
    // here 0, also reads "server error".
    const std::pair<int, const char*> cases[] = {
        { 200, "no error" },          { 404, "not found" },    { 401, "unauthorized" },
        { 500, "internal server error" }, { 418, "client error" }, { 299, "success" },
        { 599, "server error" },      { 302, "found" },        { 0, "server error" },
    };
    for (const auto& [code, text] : cases)
        EXPECT_STREQ(DeviceLocalizedStringForStatusCode(code), text) << code;
}

// Header bytes become text: UTF-8 where well formed, ISO-8859-1 otherwise;
// repeated names (any case) join at the first one's place.
TEST(DeviceURLResponseHeaders, BytesBecomeTextAndRepeatsJoin)
{
    // E9 alone is not UTF-8, so it is read as ISO-8859-1 and becomes C3 A9. E2 82 is a three-byte
    // sequence cut short, and ED A0 80 encodes a surrogate, which UTF-8 forbids; in both, each
    // byte is converted by itself, as E2 to C3 A2 and 82 to C2 82.
    const char* const lines[] = {
        "HTTP/1.1 200 OK\r\n",    "X-Latin: caf\xE9\r\n", "X-Utf8: caf\xC3\xA9\r\n", "Set-Cookie: a=1\r\n",
        "X-Cut: \xE2\x82\r\n",  "set-cookie: b=2\r\n",   "X-Surrogate: \xED\xA0\x80\r\n", "Content-Length: 12\r\n",
    };
    DeviceResponseHeaderLines seen;
    // The lines go one by one into the same object, which gathers them; the joining of repeats
    // shows only after the fill below.
    for (const char* line : lines)
        ReadDeviceResponseHeaderLine(line, "GET", seen);
    DeviceURLResponse response;
    FillDeviceResponseHeaderFields(seen.lines, response);
    // The order counts. Set-Cookie keeps the place and spelling of its first line although
    // "set-cookie" comes two lines later, and the status line yields no field.
    const DeviceHeaderFields expected = {
        { "X-Latin", "caf\xC3\xA9" },   { "X-Utf8", "caf\xC3\xA9" },  { "Set-Cookie", "a=1, b=2" },
        { "X-Cut", "\xC3\xA2\xC2\x82" }, { "X-Surrogate", "\xC3\xAD\xC2\xA0\xC2\x80" }, { "Content-Length", "12" },
    };
    EXPECT_EQ(response.headerFields, expected);
    EXPECT_EQ(response.expectedContentLength, 12);
}

// The third call finds the first field despite the different case and turns "9" into "4", keeping
// the original spelling and position; X-A stays second.
TEST(DeviceURLRequest, SetHeaderFieldReplacesWithoutCaseOrAppends)
{
    DeviceURLRequest request;
    request.SetHeaderField("Content-Length", "9");
    request.SetHeaderField("X-A", "1");
    request.SetHeaderField("content-length", "4");
    EXPECT_EQ(request.headerFields, (DeviceHeaderFields{ { "Content-Length", "4" }, { "X-A", "1" } }));
}

TEST_F(DeviceURLConnectionTest, TransfersDeliverTheFinalResponseAndBody)
{
    std::string file = Peer().ScratchFolder() + "/local.txt";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the request reads it.
    std::ofstream(file) << "local file";
    std::string text = "";
    // 200 times 10 characters make 2000 bytes, repetitive enough for gzip to shrink them well
    // below that. The wire length and the decoded length then differ clearly.
    for (int i = 0; i < 200; ++i)
        text += "gzip body ";

    struct Case
    {
        const char* name;
        std::string url;
        const char* method;
        std::string body;
        int status;           // 0: not HTTP
        int64_t length;       // -2: not checked
        std::string bodyText; // prefix of the body; "*" not checked
        std::string header;   // "Name=value" expected among the response's fields
    };
    // A length of -1 is a real expectation, the value reported when the server gives none, unlike
    // -2, which skips the check. The chain of 16 redirects is the longest that is followed;
    // FailuresCarryReadableTexts has the one of 17 that fails.
    const Case cases[] = {
        { "200", Peer().Url("http", "/plain"), "GET", "", 200, -2, "direct GET /plain HTTP/1.1", "Content-Type=text/plain" },
        { "404 keeps headers and length", Peer().Url("http", "/status?code=404"), "GET", "", 404, 4, "oops",
          "Content-Length=4" },
        { "no length", Peer().Url("http", "/nolength?n=5000"), "GET", "", 200, -1, "*", "Connection=close" },
        { "gzip decoded, wire length kept", Peer().Url("http", "/gzip"), "GET", "", 200, -2, text,
          "Content-Encoding=gzip" },
        { "repeated names joined", Peer().Url("http", "/setcookie?c=a&c=b"), "GET", "", 200, 7, "cookies",
          "Set-Cookie=a, b" },
        { "16 redirects followed", Peer().Url("http", "/chain/16"), "GET", "", 200, 3, "end", "Content-Length=3" },
        { "POST body with its own length", Peer().Url("http", "/post"), "POST", "a=1&b=2", 200, -2,
          "direct POST /post HTTP/1.1", "" },
        { "file URL", "file://" + file, "GET", "", 0, 10, "local file", "" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Recorder recorder;
        DeviceURLRequest request = Get(c.url);
        request.method = c.method;
        request.body.assign(c.body.begin(), c.body.end());
        // Set for the GET and file cases too, not just for the POST.
        request.SetHeaderField("Content-Length", "999"); // the body's own length wins
        auto connection = Run(request, recorder);
        EXPECT_EQ(recorder.error, "");
        EXPECT_EQ(recorder.response.isHTTP, c.status != 0);
        EXPECT_EQ(recorder.response.statusCode, c.status);
        if (c.length != -2)
        {
            EXPECT_EQ(recorder.response.expectedContentLength, c.length);
        }
        if (c.bodyText != "*")
        {
            // A body shorter than the expected text fails the comparison and does not throw, since
            // substr from position 0 is valid for any length.
            EXPECT_EQ(recorder.body.substr(0, c.bodyText.size()), c.bodyText);
        }
        if (!c.header.empty())
        {
            // Split at the first '=', so the value may hold more of them.
            size_t equals = c.header.find('=');
            EXPECT_EQ(HeaderOf(recorder.response, c.header.substr(0, equals)), c.header.substr(equals + 1));
        }
        // The URL stays the one asked for, even after the 16 redirects.
        EXPECT_EQ(connection->GetURL(), c.url);
    }

    // What the peer saw of the POST, and how the gzip and no-length bodies came.
    std::vector<std::string> seen = Peer().Seen();
    std::string post = SeenLine(seen, "POST /post");
    // "a=1&b=2" is 7 bytes, so the peer must see 7 and not the 999 set by hand; body=7 then shows
    // that the bytes came as well.
    EXPECT_NE(post.find("Content-Length: 7"), std::string::npos) << post;
    EXPECT_NE(post.find("body=7"), std::string::npos) << post;
    EXPECT_NE(SeenLine(seen, "GET /gzip").find("Accept-Encoding: gzip"), std::string::npos);

    Recorder gzipped;
    Run(Get(Peer().Url("http", "/gzip")), gzipped);
    EXPECT_GT((int64_t)gzipped.body.size(), gzipped.response.expectedContentLength)
        << "the decoded body outgrows the wire length";
    Recorder unsized;
    Run(Get(Peer().Url("http", "/nolength?n=5000")), unsized);
    EXPECT_EQ(unsized.body.size(), 5000u);
    // A request without a body reports no upload progress, so there is no "sent" at the front.
    EXPECT_EQ(unsized.Sequence(), "response data finished");
}

TEST_F(DeviceURLConnectionTest, FailuresCarryReadableTexts)
{
    struct Case
    {
        const char* name;
        std::string url;
        std::string error;
    };
    // 17 redirects are one more than the limit. The redirect to a file URL must fail instead of
    // delivering the local file: a server may not lead a connection to the device's own files.
    const Case cases[] = {
        { "17 redirects", Peer().Url("http", "/chain/17"), "too many HTTP redirects" },
        { "redirect to file", Peer().Url("http", "/redirect?to=file:///etc/hostname"),
          "A redirect to a scheme other than http or https was refused." },
        { "unsupported scheme", "ftp://127.0.0.1/x", "unsupported URL" },
        { "nothing listening", "http://127.0.0.1:1/", "Could not connect to the server." },
        { "missing file", "file:///nonexistent/qorta", "The requested URL was not found on this server." },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Recorder recorder;
        Run(Get(c.url), recorder);
        // "failed" alone means that no response came first. In the redirect cases, the redirecting
        // answers are therefore not passed on as responses either.
        EXPECT_EQ(recorder.Sequence(), "failed");
        EXPECT_EQ(recorder.error, c.error);
    }
}

TEST_F(DeviceURLConnectionTest, UploadProgressComesBeforeTheResponse)
{
    // More than the socket buffers take at once, read in slow pieces.
    const int64_t size = 16 * 1024 * 1024;
    // 16 MiB in pieces of 262144 bytes are 64 pieces; with 0.005 s between them the upload takes
    // about a third of a second, long enough for progress to be reported more than once.
    DeviceURLRequest request = Get(Peer().Url("http", "/slowupload?piece=262144&pause=0.005"));
    request.method = "POST";
    request.body.assign(size, 'u');
    Recorder recorder;
    Run(request, recorder);
    EXPECT_EQ(recorder.body, "got " + std::to_string(size));
    ASSERT_FALSE(recorder.sentTotals.empty());
    EXPECT_GT(recorder.sentTotals.size(), 1u) << "a slow reader shows progress in steps";
    EXPECT_EQ(recorder.sentTotals.back(), size);
    // The increments must add up to the last total and to the body's size, so no bytes are skipped
    // or counted twice.
    EXPECT_EQ(recorder.sentSum, size);
    EXPECT_EQ(recorder.sentExpected, size);
    EXPECT_TRUE(std::is_sorted(recorder.sentTotals.begin(), recorder.sentTotals.end()));
    // rfind with position 0 can match only at the start, so this is a test for a prefix.
    EXPECT_EQ(recorder.Sequence().rfind("sent response data finished", 0), 0u) << recorder.Sequence();
}

TEST_F(DeviceURLConnectionTest, AuthenticationChallengesGoToTheDelegate)
{
    struct Case
    {
        const char* name;
        const char* scheme;
        const char* method;
        std::vector<std::string> answers; // "user:pass", "continue" or "cancel", one per challenge
        std::string sequence;
        int status;
        std::string bodyOrError;
    };
    // With a wrong password and then "cancel", the first challenge has failure count 0 and gets
    // u:wrong, the second has 1 and is cancelled. Both fold into one "challenge" in the sequence.
    // Continuing without credentials is no failure: the 401 and its body arrive as an ordinary
    // response.
    const Case cases[] = {
        { "basic answered", "basic", kDeviceAuthenticationMethodHTTPBasic, { "u:p" },
          "challenge response data finished", 200, "authorized u" },
        { "digest answered", "digest", kDeviceAuthenticationMethodHTTPDigest, { "u:p" },
          "challenge response data finished", 200, "authorized u" },
        { "wrong password, second challenge cancelled", "basic", kDeviceAuthenticationMethodHTTPBasic,
          { "u:wrong", "cancel" }, "challenge failed", 0, kChallengeCancelled },
        { "digest wrong then right", "digest", kDeviceAuthenticationMethodHTTPDigest, { "u:wrong", "u:p" },
          "challenge response data finished", 200, "authorized u" },
        { "continue without credentials", "basic", kDeviceAuthenticationMethodHTTPBasic, { "continue" },
          "challenge response data finished", 401, "basic needed" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Recorder recorder;
        recorder.answer = [&](DeviceURLConnection& connection, const DeviceURLAuthenticationChallenge& challenge) {
            // The failure count picks the answer, so it must rise by one with each refused answer.
            // at() throws if there are more challenges than answers, where operator[] would read
            // past the end.
            const std::string& answer = c.answers.at(challenge.previousFailureCount);
            if (answer == "continue")
                connection.ContinueWithoutCredential();
            else if (answer == "cancel")
                connection.CancelAuthenticationChallenge();
            else
                connection.UseCredential(answer.substr(0, answer.find(':')), answer.substr(answer.find(':') + 1));
        };
        std::string path = std::string("/auth?scheme=") + c.scheme + "&user=u&pass=p&realm=games";
        Run(Get(Peer().Url("http", path)), recorder);
        EXPECT_EQ(recorder.Sequence(), c.sequence);
        // The folded sequence cannot tell one challenge from two, so their number is checked here.
        ASSERT_EQ(recorder.challenges.size(), c.answers.size());
        for (size_t i = 0; i < recorder.challenges.size(); ++i)
        {
            const DeviceURLAuthenticationChallenge& challenge = recorder.challenges[i];
            EXPECT_EQ(challenge.previousFailureCount, (int)i);
            EXPECT_EQ(challenge.protectionSpace.authenticationMethod, c.method);
            EXPECT_EQ(challenge.protectionSpace.realm, "games");
            EXPECT_EQ(challenge.protectionSpace.host, "127.0.0.1");
            EXPECT_EQ(challenge.protectionSpace.port, Peer().Port("http"));
            EXPECT_EQ(challenge.protectionSpace.protocol, "http");
        }
        EXPECT_EQ(recorder.response.statusCode, c.status);
        // Status 0 marks the cases that end without a response; there the last column holds the
        // error text and not the body.
        EXPECT_EQ(c.status ? recorder.body : recorder.error, c.bodyOrError);
    }
}

TEST_F(DeviceURLConnectionTest, ChallengeSchemeAndRealmAreReadFromTheHeader)
{
    struct Case
    {
        const char* header;
        const char* method; // nullptr: no challenge, the 401 is a response
        const char* realm;
    };
    // Scheme names match in any case, and a realm may come without quotes. In the fourth header,
    // "Basic x" stands inside the quoted realm of Bearer and must not be taken for a scheme; the
    // real Basic after it gives realm b. Bearer or Negotiate alone raise no challenge.
    const Case cases[] = {
        { "Basic realm=\"b\"", kDeviceAuthenticationMethodHTTPBasic, "b" },
        { "basic realm=plain", kDeviceAuthenticationMethodHTTPBasic, "plain" },
        { "Digest realm=\"d\", qop=\"auth\", nonce=\"n\"", kDeviceAuthenticationMethodHTTPDigest, "d" },
        { "Bearer realm=\"a, Basic x\", Basic realm=\"b\"", kDeviceAuthenticationMethodHTTPBasic, "b" },
        { "Bearer realm=\"a\"", nullptr, "" },
        { "Negotiate", nullptr, "" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.header);
        // The bars stand where a response has its line ends. Two in a row make the empty line
        // before the body, "no", whose 2 bytes match the Content-Length.
        std::string raw = std::string("HTTP/1.1 401 No|WWW-Authenticate: ") + c.header + "|Content-Length: 2||no";
        std::string escaped;
        for (char ch : raw)
        {
            // Room for '%', two hex digits and the terminating null.
            char hex[4];
            // Without the cast, a negative char would be widened to an int with more than two hex
            // digits. A quote becomes %22 and a space %20, so nothing in the header can end or
            // split the query.
            snprintf(hex, sizeof(hex), "%%%02X", (unsigned char)ch);
            escaped += isalnum((unsigned char)ch) ? std::string(1, ch) : std::string(hex);
        }
        Recorder recorder;
        // Continuing lets the 401 through, so the challenged and the unchallenged cases end alike
        // and share the checks below.
        recorder.answer = [](DeviceURLConnection& connection, const DeviceURLAuthenticationChallenge&) {
            connection.ContinueWithoutCredential();
        };
        Run(Get(Peer().Url("http", "/raw?r=" + escaped)), recorder);
        EXPECT_EQ(recorder.response.statusCode, 401);
        EXPECT_EQ(recorder.body, "no");
        // Fatal, because the checks below read the first element.
        ASSERT_EQ(recorder.challenges.size(), c.method ? 1u : 0u);
        if (c.method)
        {
            EXPECT_EQ(recorder.challenges[0].protectionSpace.authenticationMethod, c.method);
            EXPECT_EQ(recorder.challenges[0].protectionSpace.realm, c.realm);
        }
    }
}

TEST_F(DeviceURLConnectionTest, CredentialsStayWithTheHostThatAsked)
{
    int port = Peer().Port("http");
    std::string other = "http://localhost:" + std::to_string(port);

    // User information is never sent: the URL's host gets no Authorization.
    Recorder fromURL;
    std::string withUser = "http://u:p@127.0.0.1:" + std::to_string(port) + "/auth?scheme=basic&user=u&pass=p#top";
    auto connection = Run(Get(withUser), fromURL);
    // Only the user information is taken out; the query and the fragment stay.
    EXPECT_EQ(connection->GetURL(), "http://127.0.0.1:" + std::to_string(port) + "/auth?scheme=basic&user=u&pass=p#top");
    // Had u:p been sent along, the peer would have accepted it and no challenge would have come.
    EXPECT_EQ(fromURL.challenges.size(), 1u);

    // A challenge after a redirect names the host that answered.
    Recorder redirected;
    // The '?' and '=' of the target are escaped so that they belong to the redirect's target and
    // not to the query of /redirect itself.
    Run(Get(Peer().Url("http", "/redirect?to=" + other + "/auth%3Fscheme%3Dbasic")), redirected);
    ASSERT_EQ(redirected.challenges.size(), 1u);
    EXPECT_EQ(redirected.challenges[0].protectionSpace.host, "localhost");

    // Credentials answered for one host do not follow its redirect to another.
    Recorder answered;
    answered.answer = [](DeviceURLConnection& c, const DeviceURLAuthenticationChallenge&) { c.UseCredential("u", "p"); };
    Run(Get(Peer().Url("http", "/auth?scheme=basic&user=u&pass=p&then=" + other + "/landed")), answered);
    EXPECT_EQ(answered.response.statusCode, 200);

    std::vector<std::string> seen = Peer().Seen();
    for (const std::string& line : seen)
    {
        // The one request that may carry credentials is the answered one to 127.0.0.1. Each other
        // line, the redirected /landed included, must have no Authorization.
        bool answeredRequest = line.find("GET /auth?scheme=basic&user=u&pass=p&then=") != std::string::npos &&
                               line.find("Authorization: Basic") != std::string::npos;
        if (!answeredRequest)
        {
            EXPECT_EQ(line.find("Authorization"), std::string::npos) << line;
        }
    }
    EXPECT_NE(SeenLine(seen, "GET /landed").find("Host: localhost:"), std::string::npos);

    // Nor does user information in a redirect's location reach the wire.
    Recorder located;
    Run(Get(Peer().Url("http", "/redirect?to=http://a:b@localhost:" + std::to_string(port) + "/located")), located);
    EXPECT_EQ(located.response.statusCode, 200);
    std::string landed = SeenLine(Peer().Seen(), "GET /located");
    // Shows that the request arrived; without this, the next check would pass on a request that
    // was never made.
    EXPECT_NE(landed, "<not seen>");
    EXPECT_EQ(landed.find("Authorization"), std::string::npos) << landed;
    // Looks in the lines read earlier, which hold the first request. The " HTTP" after pass=p
    // picks that one out from the request that goes on with "&then=".
    EXPECT_EQ(SeenLine(seen, "GET /auth?scheme=basic&user=u&pass=p HTTP").find("u:p"), std::string::npos);
}

TEST_F(DeviceURLConnectionTest, UserInfoOfASchemelessURLStaysOffTheWire)
{
    // libcurl guesses http for a URL without a scheme: its user information
    // must go the same way as a full URL's.
    std::string hostAndPort = "127.0.0.1:" + std::to_string(Peer().Port("http"));
    // One URL with user and password, one with the user alone; the '@' has to be recognised
    // without a "//" before it.
    const std::string cases[] = { "u:p@" + hostAndPort + "/plain?schemeless=1", "u@" + hostAndPort + "/plain?schemeless=2" };
    for (const std::string& url : cases)
    {
        SCOPED_TRACE(url);
        Recorder recorder;
        auto connection = Run(Get(url), recorder);
        EXPECT_EQ(connection->GetURL().find("u:p"), std::string::npos) << connection->GetURL();
        EXPECT_EQ(connection->GetURL().find("u@"), std::string::npos) << connection->GetURL();
        std::string line = SeenLine(Peer().Seen(), "/plain?schemeless=");
        EXPECT_EQ(line.find("Authorization"), std::string::npos) << line;
    }
}

TEST_F(DeviceURLConnectionTest, HeaderFieldsCannotSplitTheRequest)
{
    struct Case
    {
        const char* name;
        std::string field;
        std::string value;
    };
    // The last value needs its explicit length of 19, since a string built from the bare literal
    // would stop at the NUL and lose the line break behind it.
    const Case cases[] = {
        { "CR LF in a value", "X-A", "1\r\nX-Injected: yes" },
        { "LF in a value", "X-A", "1\nX-Injected: yes" },
        { "CR in a value", "X-A", "1\rX-Injected: yes" },
        { "CR LF in a name", "X-Injected: yes\r\nX-A", "1" },
        { "colon in a name", "X-Injected: yes", "1" },
        { "NUL in a value", "X-A", std::string("1\0\r\nX-Injected: yes", 19) },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DeviceURLRequest request = Get(Peer().Url("http", "/plain?inject=1"));
        // Put straight into the list and not through SetHeaderField, so the field reaches the
        // connection exactly as written here.
        request.headerFields.emplace_back(c.field, c.value);
        // Shows that a refused field is left out by itself: the request still goes out, with the
        // fields that follow it.
        request.headerFields.emplace_back("X-After", "kept");
        Recorder recorder;
        Run(request, recorder);
        EXPECT_EQ(recorder.response.statusCode, 200);
        std::string line = SeenLine(Peer().Seen(), "/plain?inject=1");
        // The text must not appear in any form, so stripping the line break and sending the rest
        // of the field would fail as well.
        EXPECT_EQ(line.find("X-Injected"), std::string::npos) << line;
        EXPECT_NE(line.find("X-After"), std::string::npos) << line;
    }
}

TEST_F(DeviceURLConnectionTest, TlsChecksPeerAndHost)
{
    std::string ca = Peer().Setting("ca");
    std::string selfSigned = Peer().Setting("selfsignedcert");
    struct Case
    {
        const char* name;
        const char* server;
        bool extraCA;
        bool takesServerTrust;
        std::vector<std::string> answers; // "anchors:FILE", "default", "cancel"
        std::string error;                // empty: success
    };
    // Anchors replace the trusted roots but not the host check, so "wronghost" fails even with the
    // right CA. Refused anchors lead to a second challenge with failure count 1. Cancelling that
    // one reports the certificate error, not the general text that a cancelled password challenge
    // gives.
    const Case cases[] = {
        { "extra CA trusted", "https", true, false, {}, "" },
        { "Debian's bundle alone", "https", false, false, {}, kCertificateInvalid },
        { "wrong host", "wronghost", true, false, {}, kCertificateInvalid },
        { "expired", "expired", true, false, {}, kCertificateInvalid },
        { "unknown CA", "unknownca", true, false, {}, kCertificateInvalid },
        { "unknown CA, delegate declines", "unknownca", true, true, { "default" }, kCertificateInvalid },
        { "self-signed with its certificate", "selfsigned", false, true, { "anchors:" + selfSigned }, "" },
        { "self-signed, wrong anchors", "selfsigned", false, true, { "anchors:" + ca, "cancel" },
          kCertificateInvalid },
        { "self-signed without anchors", "selfsigned", false, false, {}, kCertificateInvalid },
        { "wrong host even with anchors", "wronghost", false, true, { "anchors:" + ca, "cancel" },
          kCertificateInvalid },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Set before the connection starts, and in each case, since the value of the case before
        // would otherwise remain.
        DeviceURLConnection::SetExtraTrustedCAFile(c.extraCA ? ca : "");
        Recorder recorder;
        recorder.takesServerTrust = c.takesServerTrust;
        recorder.answer = [&](DeviceURLConnection& connection, const DeviceURLAuthenticationChallenge& challenge) {
            EXPECT_EQ(challenge.protectionSpace.authenticationMethod, kDeviceAuthenticationMethodServerTrust);
            EXPECT_EQ(challenge.protectionSpace.host, "localhost");
            EXPECT_EQ(challenge.protectionSpace.protocol, "https");
            const std::string& answer = c.answers.at(challenge.previousFailureCount);
            // "anchors:" is 8 characters long; what follows is the file's path.
            if (answer.rfind("anchors:", 0) == 0)
                connection.UseServerTrustAnchors(answer.substr(8));
            else if (answer == "default")
                connection.PerformDefaultHandling();
            else
                connection.CancelAuthenticationChallenge();
        };
        Run(Get(Peer().Url(c.server, "/secure", "localhost")), recorder);
        // The cases where the delegate declines server trust have no answers, so they must see no
        // challenge at all.
        EXPECT_EQ(recorder.challenges.size(), c.answers.size());
        EXPECT_EQ(recorder.error, c.error);
        if (c.error.empty())
        {
            EXPECT_EQ(recorder.body.rfind("direct GET /secure", 0), 0u) << recorder.body;
        }
    }
}

// Transfers while the main thread turns or does not: the worker's events for
// one connection stay one run-loop item, and nothing arrives after a cancel.
class DeviceURLConnectionConcurrency : public DeviceURLConnectionTest
{
};

TEST_F(DeviceURLConnectionConcurrency, BytesArrivingBetweenTurnsJoinOnePendingItem)
{
    const size_t size = 8 * 1024 * 1024;
    Recorder recorder;
    auto connection = DeviceURLConnection::Start(Get(Peer().Url("http", "/big?n=" + std::to_string(size))), &recorder);
    // Returns once the first event is queued. The loop is not turned yet, so the transfer goes on
    // while the main thread sleeps below.
    ASSERT_TRUE(DeviceRunLoop::WaitForWork(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(DeviceRunLoop::PendingCount(), 1u) << "one drain for everything that arrived";
    DeviceRunLoop::RunOneTurn();
    // Zero is allowed too, as the turn may have had just the response to deliver; what matters is
    // that the joined bytes do not come as several calls.
    EXPECT_LE(recorder.dataCalls, 1);
    ASSERT_TRUE(TurnUntil([&] { return recorder.ended; }));
    EXPECT_EQ(recorder.orderFaults, std::vector<std::string>());
    ASSERT_EQ(recorder.body.size(), size);
    // The byte at i is i % 256, so at 4093 it is 253. As the step is odd, the samples run through
    // all 256 values, and a lost or repeated stretch shows up without comparing 8 million bytes.
    for (size_t i = 0; i < size; i += 4093)
        ASSERT_EQ((uint8_t)recorder.body[i], (uint8_t)(i % 256)) << i;
}

TEST_F(DeviceURLConnectionConcurrency, NoCallbackAfterCancelOrDestruction)
{
    enum Stop
    {
        kCancelOnFirstData,
        kDestroyOnFirstData,
        kCancelRightAfterStart,
        kDestroyWhileChallenged,
    };
    struct Case
    {
        const char* name;
        Stop stop;
        std::string path;
    };
    const Case cases[] = {
        { "cancel in the first data callback", kCancelOnFirstData, "/drip?n=400000&seed=5" },
        { "destroy in the first data callback", kDestroyOnFirstData, "/drip?n=400000&seed=6" },
        { "cancel before any event", kCancelRightAfterStart, "/drip?n=400000&seed=7" },
        { "destroy with a challenge pending", kDestroyWhileChallenged, "/auth?scheme=digest" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Recorder recorder;
        std::unique_ptr<DeviceURLConnection> connection;
        // Captures the owning pointer by reference because it is filled only further down. In the
        // destroy case the connection is deleted while its own callback is still running, so self
        // must not be used afterwards.
        recorder.onData = [&](DeviceURLConnection& self) {
            if (c.stop == kCancelOnFirstData)
                self.Cancel();
            else if (c.stop == kDestroyOnFirstData)
                connection.reset();
        };
        bool challenged = false;
        // Notes the challenge and leaves it unanswered, so the connection is destroyed while it
        // waits.
        recorder.answer = [&](DeviceURLConnection&, const DeviceURLAuthenticationChallenge&) { challenged = true; };
        connection = DeviceURLConnection::Start(Get(Peer().Url("http", c.path)), &recorder);
        // No turn has been run since Start, so the recorder has been told nothing yet.
        if (c.stop == kCancelRightAfterStart)
            connection->Cancel();
        if (c.stop == kDestroyWhileChallenged)
        {
            ASSERT_TRUE(TurnUntil([&] { return challenged; }));
            connection.reset();
        }
        // Gives events already on their way from the worker time to reach the loop, where a late
        // callback would be seen.
        TurnFor(0.4);
        EXPECT_FALSE(recorder.ended);
        // The stops made in a data callback allow exactly the one call that made them; the other
        // two allow none.
        EXPECT_EQ(recorder.dataCalls, c.stop == kCancelOnFirstData || c.stop == kDestroyOnFirstData ? 1 : 0);
        EXPECT_EQ(recorder.orderFaults, std::vector<std::string>());
    }
}
