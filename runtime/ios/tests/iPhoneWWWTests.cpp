// The download object against a connection stand-in: which start it makes,
// the answers its reports lead to, and its end when the last reference drops
// on another thread.
#include "platform/ios/DeviceRunLoop.h"
#include "runtime/ios/WWWConnectionReports.h"
#include "runtime/ios/iPhoneWWW.h"
#include "runtime/serialize/WebStream.h"
#include "runtime/serialize/tests/WebStreamTestSupport.h"
#include "testing/FileTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace
{
// What the stand-in connection was asked and holds.
struct FakeConnection
{
    // Handed over by the start slot. The tests pass it back with each report, to say which
    // download the report is for.
    void* download = nullptr;
    std::string method;
    std::string url;
    WWWHeaderFields headers;
    std::string body;
    // Holds the bytes received so far. The data slot hands out a pointer into this string, so a
    // later append may move the bytes and leave an earlier pointer stale.
    std::string data;
    bool aborted = false;
};

// The connection started most recently. The destroy slot deletes the object without clearing this
// pointer, so it may be followed only until the download drops its last reference.
FakeConnection* s_Last = nullptr;
// Counts destroy calls since SetUp, so a test can tell when a connection ended without touching
// the deleted object.
int s_Destroyed = 0;

// Both start slots end here, and the method string records which of them the download chose. The
// returned pointer is what the other slots get back, and the destroy slot deletes it.
void* FakeStart(void* download, const WWWHeaderFields& headers, const char* url, const char* method,
                const void* body, int length)
{
    FakeConnection* connection = new FakeConnection;
    connection->download = download;
    connection->method = method;
    connection->url = url;
    connection->headers = headers;
    // A GET passes a null body, which must not reach assign; the recorded body then stays empty.
    if (body != nullptr)
        connection->body.assign(static_cast<const char*>(body), size_t(length));
    s_Last = connection;
    return connection;
}

FakeConnection* Fake(void* connection)
{
    return static_cast<FakeConnection*>(connection);
}

// The entries are matched by position: start a GET, start a POST, destroy, data, size, URL, abort.
// A slot added or moved in the struct needs the same change here.
const WWWConnectionSlots kFakeSlots = {
    [](void* download, const WWWHeaderFields& headers, const char* url) {
        return FakeStart(download, headers, url, "GET", nullptr, 0);
    },
    [](void* download, const WWWHeaderFields& headers, const char* url, const void* body, int length) {
        return FakeStart(download, headers, url, "POST", body, length);
    },
    [](void* connection) {
        ++s_Destroyed;
        delete Fake(connection);
    },
    [](void* connection) {
        const std::string& data = Fake(connection)->data;
        // With no bytes yet the slot answers null, not a pointer to the string's terminator.
        return data.empty() ? nullptr : reinterpret_cast<const uint8_t*>(data.data());
    },
    [](void* connection) { return Fake(connection)->data.size(); },
    [](void* connection) { return Fake(connection)->url.c_str(); },
    [](void* connection) { Fake(connection)->aborted = true; },
};

class iPhoneWWWTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The slots must be in place before a test creates a download, because the constructor
        // already starts the connection.
        Registered<WWWConnectionSlots>() = kFakeSlots;
        s_Last = nullptr;
        s_Destroyed = 0;
        DeviceRunLoop::Reset();
    }
    void TearDown() override
    {
        Registered<WWWConnectionSlots>() = {};
        DeviceRunLoop::Reset();
    }

    // The caller owns the one reference the new object starts with and must end it with
    // DropReference, which also ends the fake connection.
    static iPhoneWWW* Start(const char* url, const char* post = nullptr, int postLength = 0,
                            const WWWHeaders& headers = {})
    {
        return new iPhoneWWW(url, post, postLength, headers, false, 0, 0);
    }
    // A packet arriving: appended by the connection, then reported.
    static void Receive(const std::string& bytes, size_t expected)
    {
        // The bytes go in before the report, which carries the running total and not the packet's
        // size: "abcd" and then "efghij" report 4 and then 10.
        s_Last->data += bytes;
        QortaWWW_ReportReceivedData(s_Last->download, s_Last->data.size(), expected);
    }
};
} // namespace

TEST_F(iPhoneWWWTest, StartsAPostOnlyForABodyOfOneByteOrMore)
{
    struct Case
    {
        const char* name;
        const char* body;
        int length;
        const char* method;
    } cases[] = {
        {"no body", nullptr, 0, "GET"},
        {"null body with a length", nullptr, 5, "GET"},
        {"empty body", "", 0, "GET"},
        {"negative length", "abc", -1, "GET"},
        {"one byte", "a", 1, "POST"},
        {"several bytes", "abc", 3, "POST"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        iPhoneWWW* www = Start("http://host/x", c.body, c.length);
        ASSERT_NE(s_Last, nullptr);
        EXPECT_EQ(s_Last->method, c.method);
        // The conditional builds the expected body only for a POST. In the GET cases a null body
        // with length 5, or a length of -1 turned into a huge size_t, would make the string
        // constructor itself fail.
        EXPECT_EQ(s_Last->body, std::string(c.method) == "POST" ? std::string(c.body, size_t(c.length)) : "");
        www->DropReference();
    }
}

// Keys sort by character code, so capitals come first: "A" (65), "a" (97), "b" (98). "A" and "a"
// count as different keys and both are sent.
TEST_F(iPhoneWWWTest, HeaderMapBecomesFieldsInKeyOrder)
{
    WWWHeaders headers{{"b", "2"}, {"A", "1"}, {"a", "3"}};
    iPhoneWWW* www = Start("http://host/x", nullptr, 0, headers);
    WWWHeaderFields expected{{"A", "1"}, {"a", "3"}, {"b", "2"}};
    EXPECT_EQ(s_Last->headers, expected);
    www->DropReference();
}

// Progress is received bytes over announced bytes: 4 of 10 gives 0.4. Without a length it stays 0,
// and it isn't capped: 8 bytes against an announced 4 give 2.0.
TEST_F(iPhoneWWWTest, ProgressFollowsTheExpectedLength)
{
    struct Case
    {
        const char* name;
        uint32_t expectedLength;
        std::vector<std::string> packets;
        std::vector<float> progress; // after each packet
    } cases[] = {
        {"announced length", 10, {"abcd", "efghij"}, {0.4f, 1.0f}},
        {"no length", 0, {"abcd", "efghij"}, {0.0f, 0.0f}},
        {"compressed body past the length", 4, {"abcd", "efgh"}, {1.0f, 2.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        iPhoneWWW* www = Start("http://host/x");
        EXPECT_EQ(www->GetProgress(), 0.0f);
        QortaWWW_ReportResponse(s_Last->download, 200, c.expectedLength, "A: 1\n");
        for (size_t i = 0; i < c.packets.size(); ++i)
        {
            Receive(c.packets[i], c.expectedLength);
            EXPECT_FLOAT_EQ(www->GetProgress(), c.progress[i]) << "packet " << i;
            // A ratio of 1.0 or more doesn't end the download; it takes the finish report below.
            EXPECT_FALSE(www->IsDone());
        }
        QortaWWW_ReportFinished(s_Last->download);
        EXPECT_TRUE(www->IsDone());
        // Finishing sets progress to 1 whatever the ratio was, be it 0.0 without a length or 2.0
        // past it.
        EXPECT_EQ(www->GetProgress(), 1.0f);
        EXPECT_EQ(www->GetETA(), 0.0);
        EXPECT_EQ(www->GetError(), nullptr);
        EXPECT_EQ(www->GetResponseHeaders(), "A: 1\n");
        EXPECT_EQ(www->GetExpectedSize(), c.expectedLength);
        www->DropReference();
    }
}

TEST_F(iPhoneWWWTest, UploadProgressIsTheLastRatioUntilAResponse)
{
    iPhoneWWW* www = Start("http://host/x", "abcd", 4);
    EXPECT_EQ(www->GetUploadProgress(), 0.0f);
    QortaWWW_ReportSentData(s_Last->download, 1, 4);
    EXPECT_EQ(www->GetUploadProgress(), 0.25f);
    QortaWWW_ReportSentData(s_Last->download, 3, 4);
    EXPECT_EQ(www->GetUploadProgress(), 0.75f);
    // A total of 0 gives no ratio, so the report is ignored and the earlier 3 of 4 stands.
    QortaWWW_ReportSentData(s_Last->download, 3, 0);
    EXPECT_EQ(www->GetUploadProgress(), 0.75f);
    // A response means the request has gone out, so upload progress jumps from 0.75 to 1. The null
    // header text must be accepted too.
    QortaWWW_ReportResponse(s_Last->download, 200, 0, nullptr);
    EXPECT_EQ(www->GetUploadProgress(), 1.0f);
    www->DropReference();
}

TEST_F(iPhoneWWWTest, StatusErrorAndFailureEndTheDownload)
{
    struct Case
    {
        const char* name;
        int status; // 0: a failure report instead
        const char* text;
        const char* error;
    } cases[] = {
        {"not found", 404, "not found", "404: not found"},
        {"server error", 500, "server error", "500: server error"},
        {"seven digits", 1234567, "odd", "1234567: odd"},
        {"negative", -12345678, "odd", "-12345678: odd"},
        {"failure", 0, "Could not connect to the server.", "Could not connect to the server."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        iPhoneWWW* www = Start("http://host/x");
        if (c.status != 0)
        {
            // The status error comes first and already ends the download. The response that
            // follows must still fill in the headers and expected size, and must leave the error
            // text alone.
            QortaWWW_ReportStatusError(s_Last->download, c.status, c.text);
            QortaWWW_ReportResponse(s_Last->download, c.status, 4, "Content-Length: 4\n");
        }
        else
            QortaWWW_ReportFailure(s_Last->download, c.text);
        EXPECT_TRUE(www->IsDone());
        EXPECT_TRUE(www->IsDownloadingDone());
        ASSERT_NE(www->GetError(), nullptr);
        EXPECT_STREQ(www->GetError(), c.error);
        EXPECT_EQ(www->GetSize(), 0u);
        if (c.status != 0)
        {
            EXPECT_EQ(www->GetResponseHeaders(), "Content-Length: 4\n");
            EXPECT_EQ(www->GetExpectedSize(), 4u);
        }
        www->DropReference();
    }
}

TEST_F(iPhoneWWWTest, CancelAbortsOnlyARunningTransfer)
{
    iPhoneWWW* www = Start("http://host/x");
    FakeConnection* connection = s_Last;
    www->Cancel();
    EXPECT_TRUE(connection->aborted);
    // Cleared by hand, so that an abort from the second Cancel would show.
    connection->aborted = false;
    QortaWWW_ReportFinished(connection->download);
    www->Cancel();
    EXPECT_FALSE(connection->aborted);
    www->DropReference();
}

TEST_F(iPhoneWWWTest, UrlComesFromTheConnection)
{
    iPhoneWWW* www = Start("http://host/x?q=1");
    // Changed after the start, so a download answering with the URL it was given would fail here.
    s_Last->url = "http://host/x?q=1#as-sent";
    EXPECT_STREQ(www->GetUrl(), "http://host/x?q=1#as-sent");
    www->DropReference();
}

TEST_F(iPhoneWWWTest, WithoutAConnectionTheDownloadFailsAtOnce)
{
    // Undoes the registration from SetUp, so the constructor finds no start slot to call.
    Registered<WWWConnectionSlots>() = {};
    iPhoneWWW* www = Start("http://host/x");
    EXPECT_TRUE(www->IsDone());
    EXPECT_NE(www->GetError(), nullptr);
    EXPECT_EQ(www->GetData(), nullptr);
    EXPECT_EQ(www->GetSize(), 0u);
    // With no connection to ask, the URL falls back to the one passed in.
    EXPECT_STREQ(www->GetUrl(), "http://host/x");
    www->DropReference();
}

TEST_F(iPhoneWWWTest, LastReferenceOnTheMainThreadEndsTheConnectionAtOnce)
{
    iPhoneWWW* www = Start("http://host/x");
    www->DropReference();
    // No run loop turn is taken before this check: the drop itself must have destroyed the
    // connection.
    EXPECT_EQ(s_Destroyed, 1);
}

TEST_F(iPhoneWWWTest, LastReferenceOnAnotherThreadEndsTheConnectionOnTheMainThreadConcurrency)
{
    iPhoneWWW* www = Start("http://host/x");
    FakeConnection* connection = s_Last;
    // Copied while the download is alive. Afterwards it serves just as a value for the reports to
    // look up, since the object behind it may be gone.
    void* download = connection->download;
    // Joining at once makes the drop complete before the checks below; the racing case has its own
    // test.
    std::thread([www] { www->DropReference(); }).join();
    // The connection still runs until the main thread takes it down, and
    // what it reports meanwhile finds no download.
    EXPECT_EQ(s_Destroyed, 0);
    connection->data = "late";
    QortaWWW_ReportResponse(download, 200, 4, "A: 1\n");
    QortaWWW_ReportReceivedData(download, 4, 4);
    QortaWWW_ReportFinished(download);
    QortaWWW_ReportFailure(download, "late");
    ASSERT_TRUE(DeviceRunLoop::WaitForWork(5.0));
    // This turn deletes the connection, so neither it nor s_Last may be used afterwards.
    DeviceRunLoop::RunOneTurn();
    EXPECT_EQ(s_Destroyed, 1);
}

TEST_F(iPhoneWWWTest, ReportsRacingAnotherThreadsLastReferenceConcurrency)
{
    for (int round = 0; round < 50; ++round)
    {
        iPhoneWWW* www = Start("http://host/x");
        FakeConnection* connection = s_Last;
        // Filled before the thread starts, so the 64 bytes reported below are really there and the
        // string doesn't change during the race.
        connection->data = std::string(64, 'x');
        void* download = connection->download;
        std::thread dropper([www] { www->DropReference(); });
        for (int i = 0; i < 20; ++i)
            QortaWWW_ReportReceivedData(download, 64, 128);
        dropper.join();
        // The count runs on across rounds, so round 0 waits for 1 and round 49 for 50. It is
        // checked before waiting, in case the connection has already ended; a wait that runs out
        // leaves the loop, and the assertion below fails instead of hanging.
        while (s_Destroyed < round + 1 && DeviceRunLoop::WaitForWork(5.0))
            DeviceRunLoop::RunOneTurn();
        ASSERT_EQ(s_Destroyed, round + 1);
    }
    EXPECT_EQ(s_Destroyed, 50);
}

TEST_F(iPhoneWWWTest, AContainerCutShortByAFailureEndsWithTheFailure)
{
    const std::string bytes = TwoFileWriter(true).Build();
    // A cut of 0 stands for a failure right after the first 64 bytes, the other for one a third of
    // the way in. That third must be at least 64 bytes, since cut - 64 below is unsigned and would
    // wrap.
    for (size_t cut : {size_t(0), bytes.size() / 3})
    {
        SCOPED_TRACE(cut);
        iPhoneWWW* www = Start("http://host/x");
        QortaWWW_ReportResponse(s_Last->download, 200, uint32_t(bytes.size()), "");
        Receive(bytes.substr(0, 64), bytes.size());
        if (cut != 0)
            Receive(bytes.substr(64, cut - 64), bytes.size());
        ASSERT_NE(www->GetWebStream(), nullptr);
        QortaWWW_ReportFailure(s_Last->download, "The network connection was lost.");
        EXPECT_TRUE(www->IsDone());
        // The stream got its last piece: waiting for it ends.
        EXPECT_TRUE(www->WaitForCompletion());
        EXPECT_TRUE(www->GetWebStream()->IsDone());
        EXPECT_STREQ(www->GetError(), "The network connection was lost.");
        www->DropReference();
    }
}

// Scripts wait for a local file inside one call, while the connection reports
// only on the main run loop's turns: a file is read at once, with no
// connection and no turn.
TEST_F(iPhoneWWWTest, ALocalFileIsReadAtOnceWithoutAConnection)
{
    TemporaryFolder folder;
    // The explicit length keeps the bytes after the embedded zero: 4 + 1 + 1 + 1 + 5 = 12. Without
    // it the string would end after "RIFF".
    const std::string bytes("RIFF\0\x01\xffsound", 12);
    folder.WriteFile("a b.wav", bytes);
    // In "%d." the percent sign isn't followed by two hex digits, so it must be taken literally
    // and not as an escape.
    folder.WriteFile("c%d.wav", "percent");
    const std::string container = TwoFileWriter(true).Build();
    folder.WriteFile("scene.bundle", container);
    // The URLs cover a scheme in capitals, the host localhost, %20 decoded to a space, and a query
    // and fragment left out of the path. A folder gives the same error as a file that doesn't
    // exist.
    struct Case
    {
        std::string url;
        const char* error; // null: read
        std::string data;
    } cases[] = {
        {"file://" + folder.Path() + "/a b.wav", nullptr, bytes},
        {"FILE://localhost" + folder.Path() + "/a%20b.wav?x#y", nullptr, bytes},
        {"file://" + folder.Path() + "/c%d.wav", nullptr, "percent"},
        {"file://" + folder.Path() + "/scene.bundle", nullptr, container},
        {"file://" + folder.Path() + "/missing.wav", "The requested URL was not found on this server.", ""},
        {"file://" + folder.Path(), "The requested URL was not found on this server.", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        iPhoneWWW* www = Start(c.url.c_str());
        // Null since SetUp and not reset in this loop, so a connection started by one case would
        // also fail the later ones.
        EXPECT_EQ(s_Last, nullptr) << "no connection is started";
        ASSERT_TRUE(www->IsDone());
        if (c.error != nullptr)
            EXPECT_STREQ(www->GetError(), c.error);
        else
            EXPECT_EQ(www->GetError(), nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(www->GetData()), www->GetSize()), c.data);
        EXPECT_EQ(www->GetProgress(), 1.0f);
        // The URL comes back exactly as given, with its escapes, query and fragment, though the
        // path read from disk has none of them.
        EXPECT_STREQ(www->GetUrl(), c.url.c_str());
        if (c.data == container)
        {
            // A streamed container is handed on whole, its last piece with it.
            ASSERT_NE(www->GetWebStream(), nullptr);
            EXPECT_TRUE(www->WaitForCompletion());
            EXPECT_TRUE(www->GetWebStream()->IsDone());
            EXPECT_EQ(www->GetWebStream()->GetError(), std::string());
        }
        www->DropReference();
    }
    // Other hosts, relative forms and posts stay the connection's.
    for (std::string url : {"file://server" + folder.Path() + "/a b.wav", std::string("file:relative"),
                            std::string("http://host/a.wav")})
    {
        SCOPED_TRACE(url);
        // Cleared each time, so the check below can't be satisfied by the previous URL's
        // connection.
        s_Last = nullptr;
        iPhoneWWW* www = Start(url.c_str());
        EXPECT_NE(s_Last, nullptr);
        // Unlike a local file, these downloads stay open until the connection reports.
        EXPECT_FALSE(www->IsDone());
        www->DropReference();
    }
    s_Last = nullptr;
    // The file exists and could be read, but the one-byte body makes this a POST, which goes to
    // the connection.
    iPhoneWWW* post = Start(("file://" + folder.Path() + "/a b.wav").c_str(), "x", 1);
    ASSERT_NE(s_Last, nullptr);
    EXPECT_EQ(s_Last->method, "POST");
    post->DropReference();
}
