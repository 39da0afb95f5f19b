// The engine's download object over the shell's connection delegate against
// the loopback peer, the run loop turned by hand: answers and errors,
// progress, what goes on the wire, credentials, redirects, abort and
// destruction, TLS, and a web container decoded while it arrives.
#include "Classes/Qorta/WWWConnection.h"
#include "platform/ios/DeviceRunLoop.h"
#include "runtime/core/threads/ThreadID.h"
#include "runtime/ios/iPhoneWWW.h"
#include "runtime/serialize/tests/WebStreamTestSupport.h"
#include "testing/PeerProcess.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
// What the download answered right after each callback of the connection.
struct Sample
{
    std::string kind;
    float progress;
    float uploadProgress;
    bool done;
};

iPhoneWWW* s_Watched = nullptr;
std::vector<Sample> s_Samples;
bool s_CancelAtFirstData = false;
int s_ProbesEnded = 0;
bool s_ProbeEndedOnMainThread = false;

class ProbeDelegate : public QortaWWWConnectionDelegate
{
public:
    ~ProbeDelegate() override
    {
        ++s_ProbesEnded;
        s_ProbeEndedOnMainThread = CurrentThreadIsMainThread();
    }
    void DidReceiveResponse(DeviceURLConnection& connection, const DeviceURLResponse& response) override
    {
        QortaWWWConnectionDelegate::DidReceiveResponse(connection, response);
        Record("response");
    }
    void DidReceiveData(DeviceURLConnection& connection, const uint8_t* bytes, size_t length) override
    {
        QortaWWWConnectionDelegate::DidReceiveData(connection, bytes, length);
        Record("data");
        if (s_CancelAtFirstData && s_Watched != nullptr)
        {
            s_CancelAtFirstData = false;
            s_Watched->Cancel();
        }
    }
    void DidSendBodyData(DeviceURLConnection& connection, int64_t written, int64_t total, int64_t expected) override
    {
        QortaWWWConnectionDelegate::DidSendBodyData(connection, written, total, expected);
        Record("sent");
    }
    void DidFinishLoading(DeviceURLConnection& connection) override
    {
        QortaWWWConnectionDelegate::DidFinishLoading(connection);
        Record("finished");
    }
    void DidFailWithError(DeviceURLConnection& connection, const std::string& text) override
    {
        QortaWWWConnectionDelegate::DidFailWithError(connection, text);
        Record("failed");
    }

private:
    static void Record(const char* kind)
    {
        if (s_Watched == nullptr)
            return;
        s_Samples.push_back({kind, s_Watched->GetProgress(), s_Watched->GetUploadProgress(), s_Watched->IsDone()});
    }
};

std::vector<Sample> SamplesOf(const std::string& kind)
{
    std::vector<Sample> found;
    for (const Sample& sample : s_Samples)
        if (sample.kind == kind)
            found.push_back(sample);
    return found;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

void TurnFor(double seconds)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end)
    {
        DeviceRunLoop::WaitForWork(0.02);
        DeviceRunLoop::RunOneTurn();
    }
}

class WWWEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PeerProcess& peer = PeerProcess::Shared();
        ASSERT_TRUE(peer.Start()) << peer.Error();
        RegisterWWWConnection();
        QortaWWWRegisterClass("ProbeDelegate", [] { return static_cast<QortaWWWObject*>(new ProbeDelegate); });
        g_QortaWWWDelegateClassName = "ProbeDelegate";
        DeviceURLConnection::SetExtraTrustedCAFile(peer.Setting("ca"));
        QortaWWWConnectionSelfSignedCertDelegate::SetTrustedCAFile("");
        s_Samples.clear();
        s_CancelAtFirstData = false;
        s_ProbesEnded = 0;
        peer.Seen();
    }
    void TearDown() override
    {
        for (iPhoneWWW* www : m_Downloads)
            www->DropReference();
        m_Downloads.clear();
        s_Watched = nullptr;
        TurnFor(0.05);
        g_QortaWWWDelegateClassName = "QortaWWWConnectionDelegate";
        DeviceURLConnection::SetExtraTrustedCAFile("");
        QortaWWWConnectionSelfSignedCertDelegate::SetTrustedCAFile("");
        Registered<WWWConnectionSlots>() = {};
    }

    PeerProcess& Peer() { return PeerProcess::Shared(); }

    iPhoneWWW* Start(const std::string& url, const std::string* post = nullptr, const WWWHeaders& headers = {})
    {
        iPhoneWWW* www = new iPhoneWWW(url.c_str(), post != nullptr ? post->data() : nullptr,
                                       post != nullptr ? int(post->size()) : 0, headers, false, 0, 0);
        m_Downloads.push_back(www);
        s_Watched = www;
        return www;
    }
    // Turns the run loop until the download is done (at most a while).
    static bool RunUntilDone(iPhoneWWW* www, double seconds = 20.0)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!www->IsDone() && std::chrono::steady_clock::now() < end)
        {
            DeviceRunLoop::WaitForWork(0.05);
            DeviceRunLoop::RunOneTurn();
        }
        return www->IsDone();
    }
    static std::string Body(iPhoneWWW* www)
    {
        const uint8_t* data = www->GetData();
        return data != nullptr ? std::string(reinterpret_cast<const char*>(data), www->GetSize()) : std::string();
    }

    std::vector<iPhoneWWW*> m_Downloads;
};
} // namespace

TEST_F(WWWEndToEndTest, AnswersAndStatusErrors)
{
    struct Case
    {
        const char* path;
        const char* error; // null: none
        const char* bodyHas;
        const char* headerHas;
        uint32_t expectedSize;
    } cases[] = {
        {"/hello", nullptr, "direct GET /hello HTTP/1.1", "Content-Type: text/plain\n", 0},
        {"/status?code=404", "404: not found", "", "Content-Length: 4\n", 4},
        {"/status?code=500", "500: ", "", "Content-Length: 4\n", 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        iPhoneWWW* www = Start(Peer().Url("http", c.path));
        ASSERT_TRUE(RunUntilDone(www));
        if (c.error == nullptr)
        {
            EXPECT_EQ(www->GetError(), nullptr) << www->GetError();
            EXPECT_NE(Body(www).find(c.bodyHas), std::string::npos) << Body(www);
            EXPECT_EQ(www->GetExpectedSize(), www->GetSize());
        }
        else
        {
            ASSERT_NE(www->GetError(), nullptr);
            EXPECT_EQ(std::string(www->GetError()).rfind(c.error, 0), 0u) << www->GetError();
            // The body of a refused status is never kept nor fed.
            EXPECT_EQ(www->GetSize(), 0u);
            EXPECT_TRUE(SamplesOf("data").empty());
            EXPECT_EQ(www->GetExpectedSize(), c.expectedSize);
        }
        EXPECT_NE(www->GetResponseHeaders().find(c.headerHas), std::string::npos) << www->GetResponseHeaders();
        EXPECT_EQ(www->GetProgress(), 1.0f);
        s_Samples.clear();
    }
    EXPECT_STREQ(m_Downloads[1]->GetError(), "404: not found");
}

TEST_F(WWWEndToEndTest, DownloadProgressFollowsTheAnnouncedLength)
{
    struct Case
    {
        const char* name;
        const char* path;
        bool noLength;
        bool passesOne;
    } cases[] = {
        {"no length", "/close", true, false},
        {"gzip", "/gzip", false, true},
        {"plain", "/big?n=300000", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        s_Samples.clear();
        iPhoneWWW* www = Start(Peer().Url("http", c.path));
        ASSERT_TRUE(RunUntilDone(www));
        EXPECT_EQ(www->GetError(), nullptr) << www->GetError();
        std::vector<Sample> data = SamplesOf("data");
        ASSERT_FALSE(data.empty());
        bool passedOne = false;
        for (const Sample& sample : data)
        {
            EXPECT_FALSE(sample.done);
            if (c.noLength)
            {
                EXPECT_EQ(sample.progress, 0.0f);
            }
            passedOne = passedOne || sample.progress > 1.0f;
        }
        EXPECT_EQ(passedOne, c.passesOne);
        EXPECT_EQ(www->GetProgress(), 1.0f);
    }
}

TEST_F(WWWEndToEndTest, WhatTheServerSees)
{
    const std::string empty;
    const std::string hello = "hello";
    struct Case
    {
        const char* name;
        const std::string* body;
        WWWHeaders headers;
        std::vector<std::string> seen;
        std::vector<std::string> notSeen;
    } cases[] = {
        {"empty POST goes as GET", &empty, {}, {"direct GET /seen HTTP/1.1", "body=0"}, {"POST"}},
        {"POST length replaced", &hello, {{"Content-Length", "99"}, {"X-A", "1"}},
         {"direct POST /seen HTTP/1.1", "Content-Length: 5", "X-A: 1", "body=5"}, {"Content-Length: 99"}},
        {"headers in key order", nullptr, {{"X-B", "2"}, {"X-A", "1"}}, {"X-A: 1 | X-B: 2"}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        iPhoneWWW* www = Start(Peer().Url("http", "/seen"), c.body, c.headers);
        ASSERT_TRUE(RunUntilDone(www));
        EXPECT_EQ(www->GetError(), nullptr) << www->GetError();
        std::vector<std::string> seen = Peer().Seen();
        ASSERT_EQ(seen.size(), 1u) << Joined(seen);
        for (const std::string& text : c.seen)
            EXPECT_NE(seen[0].find(text), std::string::npos) << text << " in " << seen[0];
        for (const std::string& text : c.notSeen)
            EXPECT_EQ(seen[0].find(text), std::string::npos) << text << " in " << seen[0];
    }
}

TEST_F(WWWEndToEndTest, UploadProgressBeforeAndAfterTheResponse)
{
    const std::string body(4 * 1024 * 1024, 'u');
    iPhoneWWW* www = Start(Peer().Url("http", "/upload"), &body);
    EXPECT_EQ(www->GetUploadProgress(), 0.0f);
    ASSERT_TRUE(RunUntilDone(www));
    EXPECT_EQ(www->GetError(), nullptr) << www->GetError();
    bool responded = false;
    float last = 0.0f;
    size_t sentBeforeResponse = 0;
    for (const Sample& sample : s_Samples)
    {
        responded = responded || sample.kind == "response";
        if (responded)
            EXPECT_EQ(sample.uploadProgress, 1.0f) << sample.kind;
        else if (sample.kind == "sent")
        {
            ++sentBeforeResponse;
            EXPECT_GT(sample.uploadProgress, 0.0f);
            EXPECT_LE(sample.uploadProgress, 1.0f);
            EXPECT_GE(sample.uploadProgress, last);
            last = sample.uploadProgress;
        }
    }
    EXPECT_GE(sentBeforeResponse, 1u);
    EXPECT_EQ(last, 1.0f);
}

TEST_F(WWWEndToEndTest, FileRedirectIsRefused)
{
    iPhoneWWW* www = Start(Peer().Url("http", "/redirect?to=file:///etc/hostname"));
    ASSERT_TRUE(RunUntilDone(www));
    EXPECT_NE(www->GetError(), nullptr);
    EXPECT_EQ(www->GetSize(), 0u);
    EXPECT_TRUE(SamplesOf("data").empty());
}

TEST_F(WWWEndToEndTest, CancelStopsAtTheNextPacket)
{
    std::string file = Peer().ScratchFolder() + "/drip-cancel.bin";
    std::ofstream(file, std::ios::binary) << std::string(200000, 'd');
    s_CancelAtFirstData = true;
    iPhoneWWW* www = Start(Peer().Url("http", "/wwwfile?largest=2048&seed=5&path=" + file));
    TurnFor(1.5);
    EXPECT_FALSE(www->IsDone());
    EXPECT_EQ(www->GetError(), nullptr);
    // The packet after the cancel is kept and reported; nothing after it.
    std::vector<Sample> data = SamplesOf("data");
    EXPECT_EQ(data.size(), 2u);
    EXPECT_TRUE(SamplesOf("finished").empty());
    EXPECT_LT(www->GetSize(), 200000u);
}

TEST_F(WWWEndToEndTest, NothingReachesADownloadAfterItsEnd)
{
    std::string file = Peer().ScratchFolder() + "/drip-end.bin";
    std::ofstream(file, std::ios::binary) << std::string(200000, 'e');
    for (bool otherThread : {false, true})
    {
        SCOPED_TRACE(otherThread ? "last reference on another thread" : "on the main thread");
        s_Samples.clear();
        s_ProbesEnded = 0;
        iPhoneWWW* www = Start(Peer().Url("http", "/wwwfile?largest=2048&seed=6&path=" + file));
        m_Downloads.pop_back();
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (SamplesOf("data").empty() && std::chrono::steady_clock::now() < end)
            TurnFor(0.01);
        ASSERT_FALSE(SamplesOf("data").empty());
        s_Watched = nullptr;
        if (otherThread)
            std::thread([www] { www->DropReference(); }).join();
        else
            www->DropReference();
        TurnFor(0.5);
        EXPECT_EQ(s_ProbesEnded, 1);
        EXPECT_TRUE(s_ProbeEndedOnMainThread);
    }
}

TEST_F(WWWEndToEndTest, TrustNeedsAValidChainNameAndDate)
{
    struct Case
    {
        const char* server;
        bool extraCA;
        bool passes;
    } cases[] = {
        {"https", true, true},
        {"https", false, false},
        {"wronghost", true, false},
        {"expired", true, false},
        {"unknownca", true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.server) + (c.extraCA ? " with the CA" : " without the CA"));
        DeviceURLConnection::SetExtraTrustedCAFile(c.extraCA ? Peer().Setting("ca") : "");
        iPhoneWWW* www = Start(Peer().Url(c.server, "/tls", "localhost"));
        ASSERT_TRUE(RunUntilDone(www));
        EXPECT_EQ(www->GetError() == nullptr, c.passes) << (www->GetError() ? www->GetError() : "");
        EXPECT_EQ(www->GetSize() > 0, c.passes);
    }
}

TEST_F(WWWEndToEndTest, WebContainerDecodesWhileItArrives)
{
    // Several of the stream's 100 KB blocks, arriving in small pieces over more than a second, so that
    // some are decoded before the end even on a busy machine.
    WebContainerWriter writer = TwoFileWriter(true, 700000, 400000);
    std::string file = Peer().ScratchFolder() + "/container.qortaweb";
    std::ofstream(file, std::ios::binary) << writer.Build();
    iPhoneWWW* www = Start(Peer().Url("http", "/wwwfile?largest=4000&seed=11&path=" + file));
    // The stream's worker decodes on its own thread: looked at between turns.
    bool decodingBeforeDone = false;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!www->IsDone() && std::chrono::steady_clock::now() < end)
    {
        DeviceRunLoop::WaitForWork(0.01);
        DeviceRunLoop::RunOneTurn();
        WebStream* stream = www->GetWebStream();
        decodingBeforeDone = decodingBeforeDone || (stream != nullptr && stream->PayloadBytesReceived() > 0 &&
                                                    !www->IsDone());
    }
    ASSERT_TRUE(www->IsDone());
    EXPECT_EQ(www->GetError(), nullptr) << www->GetError();
    EXPECT_TRUE(decodingBeforeDone);
    ASSERT_NE(www->GetWebStream(), nullptr);
    EXPECT_TRUE(www->WaitForCompletion());
    WebStream& stream = *www->GetWebStream();
    EXPECT_TRUE(stream.IsDone());
    EXPECT_FALSE(stream.HasError()) << stream.GetError();
    EXPECT_TRUE(DataAreaOf(stream) == writer.BuildDataArea());
    EXPECT_EQ(EntriesOf(stream), ExpectedEntries(writer));
}

namespace
{
std::string Escaped(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text)
    {
        if (isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~')
            out.push_back(char(c));
        else
        {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}
} // namespace

TEST_F(WWWEndToEndTest, CredentialsFromTheUrlGoOnlyToItsOwnServerOnce)
{
    const std::string port = std::to_string(Peer().Port("http"));
    const std::string basic = "/auth?scheme=basic&user=" + Escaped("u@x") + "&pass=" + Escaped("p:w");
    const std::string digest = "/auth?scheme=digest&user=" + Escaped("u@x") + "&pass=" + Escaped("p:w");
    const std::string elsewhere = "http://localhost:" + port + basic;
    const std::string otherSchemeAndPort = "https://127.0.0.1:" + std::to_string(Peer().Port("https")) + basic;
    struct Case
    {
        const char* name;
        std::string userInfo;
        std::string pathAndQuery;
        bool passes;
        size_t requests; // 0: not checked (digest may probe once more before it answers)
        size_t authorized; // requests that carried credentials
    } cases[] = {
        {"basic", "u%40x:p%3aw@", basic + "#frag", true, 2, 1},
        {"digest", "u%40x:p%3aw@", digest, true, 0, 1},
        {"wrong password: the second challenge fails", "u%40x:nope@", basic, false, 2, 1},
        {"no credentials", "", basic, false, 1, 0},
        {"same-host redirect", "u%40x:p%3aw@", "/redirect?to=" + Escaped(basic), true, 3, 1},
        {"cross-host redirect", "u%40x:p%3aw@", "/redirect?to=" + Escaped(elsewhere), false, 2, 0},
        {"redirect to the same host's https port", "u%40x:p%3aw@", "/redirect?to=" + Escaped(otherSchemeAndPort),
         false, 2, 0},
        // Sent, it would go out cut short as "u", which this route accepts.
        {"a NUL in the user: not sent", "u%00x:p%3aw@", "/auth?scheme=basic&user=u&pass=" + Escaped("p:w"), false, 1,
         0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string url = "http://" + c.userInfo + "127.0.0.1:" + port + c.pathAndQuery;
        iPhoneWWW* www = Start(url);
        ASSERT_TRUE(RunUntilDone(www));
        EXPECT_EQ(www->GetError() == nullptr, c.passes) << (www->GetError() ? www->GetError() : "");
        if (c.passes)
        {
            EXPECT_EQ(Body(www), "authorized u@x");
        }
        if (www->GetError() != nullptr)
        {
            EXPECT_EQ(std::string(www->GetError()).find("p%3aw"), std::string::npos);
            EXPECT_EQ(std::string(www->GetError()).find("p:w"), std::string::npos);
        }
        EXPECT_EQ(std::string(www->GetUrl()).find('@'), std::string::npos) << www->GetUrl();
        std::vector<std::string> seen = Peer().Seen();
        if (c.requests != 0)
        {
            EXPECT_EQ(seen.size(), c.requests) << Joined(seen);
        }
        size_t authorized = 0;
        for (const std::string& line : seen)
        {
            // The user information is written with lower-case escapes, the
            // query (which the server checks against) with upper-case ones.
            EXPECT_EQ(line.find("p%3aw"), std::string::npos) << line;
            EXPECT_EQ(line.find("u%40x:"), std::string::npos) << line;
            EXPECT_EQ(line.find("#frag"), std::string::npos) << line;
            authorized += line.find("Authorization: ") != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(authorized, c.authorized) << Joined(seen);
        if (!seen.empty())
        {
            EXPECT_NE(seen[0].find("GET /"), std::string::npos) << seen[0];
        }
    }
}

TEST_F(WWWEndToEndTest, SelfSignedDelegateTrustsOnlyItsConfiguredCA)
{
    struct Case
    {
        const char* name;
        const char* delegateClass;
        const char* server;
        const char* caSetting; // the peer's file for the delegate's CA; "" for none
        bool passes;
    } cases[] = {
        {"with its CA", "QortaWWWConnectionSelfSignedCertDelegate", "selfsigned", "selfsignedcert", true},
        {"without a CA: the normal checks", "QortaWWWConnectionSelfSignedCertDelegate", "selfsigned", "", false},
        {"another CA", "QortaWWWConnectionSelfSignedCertDelegate", "selfsigned", "ca", false},
        {"the CA does not excuse a wrong host", "QortaWWWConnectionSelfSignedCertDelegate", "wronghost", "ca", false},
        {"the default delegate", "QortaWWWConnectionDelegate", "selfsigned", "selfsignedcert", false},
    };
    DeviceURLConnection::SetExtraTrustedCAFile("");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_QortaWWWDelegateClassName = c.delegateClass;
        QortaWWWConnectionSelfSignedCertDelegate::SetTrustedCAFile(*c.caSetting ? Peer().Setting(c.caSetting) : "");
        iPhoneWWW* www = Start(Peer().Url(c.server, "/tls", "localhost"));
        ASSERT_TRUE(RunUntilDone(www));
        EXPECT_EQ(www->GetError() == nullptr, c.passes) << (www->GetError() ? www->GetError() : "");
    }
}

namespace
{
// A server on the IPv6 loopback (the peer listens on IPv4 only): 401 with a
// Basic challenge until a request carries "u:p", then 200. One request per
// connection.
class IPv6AuthServer
{
public:
    IPv6AuthServer()
    {
        m_Socket = socket(AF_INET6, SOCK_STREAM, 0);
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_loopback;
        socklen_t size = sizeof(address);
        if (m_Socket < 0 || bind(m_Socket, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            listen(m_Socket, 8) != 0 || getsockname(m_Socket, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        m_Port = ntohs(address.sin6_port);
        m_Thread = std::thread([this] { Serve(); });
    }
    ~IPv6AuthServer()
    {
        m_Stop = true;
        shutdown(m_Socket, SHUT_RDWR);
        if (m_Thread.joinable())
            m_Thread.join();
        close(m_Socket);
    }
    int Port() const { return m_Port; }
    int Authorized() const { return m_Authorized; }

private:
    void Serve()
    {
        while (!m_Stop)
        {
            int client = accept(m_Socket, nullptr, nullptr);
            if (client < 0)
                return;
            std::string request;
            char buffer[4096];
            ssize_t got = 0;
            while (request.find("\r\n\r\n") == std::string::npos && (got = read(client, buffer, sizeof(buffer))) > 0)
                request.append(buffer, size_t(got));
            const bool authorized = request.find("Authorization: Basic dTpw\r\n") != std::string::npos;
            m_Authorized += request.find("Authorization:") != std::string::npos ? 1 : 0;
            const std::string answer =
                authorized ? "HTTP/1.1 200 OK\r\nContent-Length: 10\r\nConnection: close\r\n\r\nauthorized"
                           : "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"r\"\r\n"
                             "Content-Length: 0\r\nConnection: close\r\n\r\n";
            ssize_t sent = write(client, answer.data(), answer.size());
            (void)sent;
            close(client);
        }
    }

    int m_Socket = -1;
    int m_Port = 0;
    std::atomic<bool> m_Stop{false};
    std::atomic<int> m_Authorized{0};
    std::thread m_Thread;
};
} // namespace

TEST_F(WWWEndToEndTest, CredentialsReachAnIPv6HostOfTheUrlOnly)
{
    struct Case
    {
        const char* name;
        bool direct; // else from the IPv4 peer, redirected to the IPv6 server
        bool passes;
        int authorized;
    } cases[] = {
        {"the URL's own IPv6 host", true, true, 1},
        {"redirected there from another host", false, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        IPv6AuthServer server;
        ASSERT_NE(server.Port(), 0);
        const std::string v6 = "http://[::1]:" + std::to_string(server.Port()) + "/x?q=1";
        const std::string url = c.direct ? "http://u:p@[::1]:" + std::to_string(server.Port()) + "/x?q=1"
                                         : "http://u:p@127.0.0.1:" + std::to_string(Peer().Port("http")) +
                                               "/redirect?to=" + Escaped(v6);
        iPhoneWWW* www = Start(url);
        ASSERT_TRUE(RunUntilDone(www));
        EXPECT_EQ(www->GetError() == nullptr, c.passes) << (www->GetError() ? www->GetError() : "");
        EXPECT_EQ(Body(www), c.passes ? "authorized" : "");
        EXPECT_EQ(server.Authorized(), c.authorized);
    }
}
