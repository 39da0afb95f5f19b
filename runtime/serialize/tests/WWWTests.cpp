// The download base: the version header, when received bytes become a web
// stream, the error text scripts see, and the done callback.
#include "runtime/device/DeviceInfo.h"
#include "runtime/scene/tests/FrameManagerTestFixture.h"
#include "runtime/serialize/WWW.h"
#include "runtime/serialize/tests/WebStreamTestSupport.h"
#include "testing/TestWWWBackend.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct DownloadReleaser
{
    void operator()(WWW* download) const { download->DropReference(); }
};
typedef std::unique_ptr<TestWWWBackend, DownloadReleaser> HeldDownload;

HeldDownload NewDownload(const std::string& url = "http://user:secret@example.com/b.bundle", uint32_t crc = 0)
{
    return HeldDownload(new TestWWWBackend(url, false, 0, crc));
}
} // namespace

TEST(WWWTest, VersionHeaderByScheme)
{
    struct Case
    {
        const char* url;
        bool gets;
    } cases[] = {
        {"http://example.com", true}, {"https://example.com", true}, {"http", true},
        {"HTTP://example.com", false}, {"ftp://example.com", false}, {"htt", false}, {"", false},
    };
    SetWWWBackendFactory(TestWWWBackend::Create);
    for (const Case& c : cases)
    {
        WWWHeaders headers = {{"Accept", "*/*"}, {kWWWVersionHeaderName, "old"}};
        WWW* download = WWW::NewForUrl(c.url, nullptr, 0, headers, false, 0, 0);
        ASSERT_NE(download, nullptr);
        const WWWHeaders& sent = TestWWWBackend::LastHeaders();
        EXPECT_EQ(sent.at(kWWWVersionHeaderName), c.gets ? "4.6.3f1" : "old") << c.url;
        EXPECT_EQ(sent.at("Accept"), "*/*");
        download->DropReference();
    }
    SetWWWBackendFactory(nullptr);
    EXPECT_EQ(WWW::NewForUrl("http://example.com", nullptr, 0, {}, false, 0, 0), nullptr);
}

TEST(WWWTest, AContainerFedInRandomPiecesDecodesAsItArrives)
{
    WebContainerWriter writer = TwoFileWriter(true, 400000, 200000);
    std::string container = writer.Build();
    HeldDownload download = NewDownload();
    download->DeliverNow(container.substr(0, 10), 0);
    EXPECT_EQ(download->GetWebStream(), nullptr); // the header is not all there
    download->DeliverInPieces(container.substr(10), RandomPieces(container.size() - 10, 20000, 11));
    download->WaitForCompletion();
    WebStream* stream = download->GetWebStream();
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(download->GetError(), nullptr);
    EXPECT_TRUE(download->DownloadFinished());
    EXPECT_TRUE(DataAreaOf(*stream) == writer.BuildDataArea());
    EXPECT_EQ(download->HeaderFileSize(), container.size());
    EXPECT_EQ(download->GetExpectedSize(), container.size());
    EXPECT_FALSE(download->IsCached());
}

TEST(WWWTest, PlainDownloadsStayPlain)
{
    for (std::string bytes : {std::string("<html>QortaWeb\0", 15), std::string("QortaZip\0rest", 13)})
    {
        HeldDownload download = NewDownload();
        download->DeliverNow(bytes, 0);
        download->DeliverNow(std::string(1000, 'x'), 1);
        EXPECT_EQ(download->GetWebStream(), nullptr);
        EXPECT_TRUE(download->DownloadFinished());
        EXPECT_EQ(download->GetError(), nullptr);
        EXPECT_EQ(download->HeaderFileSize(), 0u);
    }
}

TEST(WWWTest, StreamErrorNamesTheUrlWithoutUserInfo)
{
    WebContainerWriter writer = TwoFileWriter(true, 5000, 3000);
    HeldDownload download = NewDownload("http://user:secret@example.com/b.bundle", 0x1234);
    download->DeliverNow(writer.Build(), 1);
    download->WaitForCompletion();
    ASSERT_NE(download->GetError(), nullptr);
    std::string error = download->GetError();
    EXPECT_EQ(error.find("CRC Mismatch. Provided 1234"), 0u) << error;
    EXPECT_NE(error.find(" URL: http://example.com/b.bundle"), std::string::npos) << error;
    EXPECT_EQ(error.find("secret"), std::string::npos);
    EXPECT_TRUE(download->DownloadFinished());

    download->SetError("404: Not Found");
    EXPECT_STREQ(download->GetError(), "404: Not Found");
}

TEST(WWWTest, SecondsLeft)
{
    double now = MonotonicSeconds();
    EXPECT_TRUE(std::isinf(WWW::EstimateSecondsLeft(0, 100, now)));
    EXPECT_EQ(WWW::EstimateSecondsLeft(100, 50, now), 0.0);
    // At least 0.1 s counts as elapsed: 100 bytes in 0.1 s, 900 to go.
    EXPECT_NEAR(WWW::EstimateSecondsLeft(100, 1000, now + 10.0), 0.9, 1e-9);
}

namespace
{
class WWWCallWhenDoneTest : public FrameManagerTest
{
protected:
    static std::vector<std::string>& Calls()
    {
        static std::vector<std::string> calls;
        return calls;
    }
    static void Done(Object*, void* userData) { Calls().push_back(std::string("done ") + (const char*)userData); }
    static void Cleanup(void* userData) { Calls().push_back(std::string("cleanup ") + (const char*)userData); }
};
} // namespace

TEST_F(WWWCallWhenDoneTest, FiresOnceDoneThenCleansUpOnce)
{
    Calls().clear();
    TestReceiver* target = NewTestObject<TestReceiver>(kClassTestReceiver);
    TestWWWBackend* download = new TestWWWBackend("http://example.com");
    WWW::CallWhenDone(download, Done, target, const_cast<char*>("a"), Cleanup);
    EXPECT_EQ(download->ReferenceCount(), 2);
    for (int frame = 0; frame < 3; ++frame)
    {
        m_Time->Update();
        m_Time->SetTime(frame + 1.0);
        m_Calls->Update(kRunDynamicFrameRate);
    }
    EXPECT_TRUE(Calls().empty());
    download->DeliverNow("plain", 1);
    for (int frame = 3; frame < 6; ++frame)
    {
        m_Time->Update();
        m_Time->SetTime(frame + 1.0);
        m_Calls->Update(kRunDynamicFrameRate);
    }
    EXPECT_EQ(Calls(), (std::vector<std::string>{"done a", "cleanup a"}));
    EXPECT_EQ(download->ReferenceCount(), 1);
    EXPECT_EQ(m_Calls->CallCount(), 0);
    download->DropReference();
}

// The script's callback lets go of the download (and with it the web stream)
// while the delayed call that runs it still holds the record.
TEST_F(WWWCallWhenDoneTest, CallbackThatDropsTheDownloadCleansUpOnce)
{
    Calls().clear();
    TestReceiver* target = NewTestObject<TestReceiver>(kClassTestReceiver);
    static TestWWWBackend* download = nullptr;
    download = new TestWWWBackend("http://example.com");
    download->DeliverNow(TwoFileWriter(true, 3000, 2000).Build(), 1);
    download->WaitForCompletion();
    ASSERT_NE(download->GetWebStream(), nullptr);
    WWW::CallWhenDone(
        download,
        [](Object*, void* userData) {
            Calls().push_back(std::string("done ") + (const char*)userData);
            download->DropReference();
        },
        target, const_cast<char*>("b"), Cleanup);
    for (int frame = 0; frame < 3; ++frame)
    {
        m_Time->Update();
        m_Time->SetTime(frame + 1.0);
        m_Calls->Update(kRunDynamicFrameRate);
    }
    EXPECT_EQ(Calls(), (std::vector<std::string>{"done b", "cleanup b"}));
    EXPECT_EQ(m_Calls->CallCount(), 0);
}
