// The hardware report: its form encoding, its signed body for fixed values,
// and the one post to the loopback peer over the shell's connections, which
// a batch run, the player setting or an earlier report keep from being sent.
#include "Classes/Qorta/WWWConnection.h"
#include "platform/ios/DeviceBundle.h"
#include "platform/ios/DeviceRunLoop.h"
#include "platform/ios/DeviceUserDefaults.h"
#include "runtime/core/utility/CommandLine.h"
#include "runtime/ios/HardwareStatsReport.h"
#include "runtime/ios/iPhoneWWW.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/serialize/WWW.h"
#include "runtime/serialize/tests/SettingsTestSupport.h"
#include "runtime/settings/PlayerSettings.h"
#include "testing/FileTestSupport.h"
#include "testing/PeerProcess.h"
#include "tools/databuilder/DataFolderBuilder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

namespace
{
// The hash in kGoldenBody is computed over this text, so changing one means computing the other
// again. It has 28 characters; the kShortText rule below shows that a text of nine keeps the
// report from starting.
const char kSigningText[] = "abcdefghijklmnopqrstuvwxyz01";

// A blank becomes a plus, and an escaped byte becomes a percent sign with two lower-case hex
// digits. Encoding works on bytes, not characters: the two UTF-8 bytes c3 a9 of one letter give
// two escapes. The last row lists punctuation that must pass through unchanged, as the tilde does
// after the escaped control byte.
TEST(HardwareStatsReportTest, FormValuesAreEncodedByteByByte)
{
    struct Case
    {
        const char* text;
        const char* encoded;
    } const cases[] = {
        {"a b", "a+b"},
        {"x/y", "x%2fy"},
        {"\xc3\xa9", "%c3%a9"},
        {"\x01~", "%01~"},
        {"@&;:<>=?\"'\\!#%+", "%40%26%3b%3a%3c%3e%3d%3f%22%27%5c%21%23%25%2b"},
        {"A-z_0.9,()*", "A-z_0.9,()*"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.encoded, UrlEncodeFormValue(c.text)) << c.text;
}

TEST(HardwareStatsReportTest, TheDriverTextLeavesTheVersionOnlyFromPositionTwo)
{
    struct Case
    {
        const char* version;
        const char* driver;
        const char* sent;
    } const cases[] = {
        {"OpenGL ES 3.0 Mesa 22.3", "Mesa 22.3", "OpenGL ES 3.0"},
        {"3.0 Mesa 22.3 build", "Mesa 22.3", "3.0 build"},
        {"OpenGL ES 3.0", "Mesa", "OpenGL ES 3.0"},
        {"xMesa", "Mesa", "xMesa"}, // at position 1
        {"Mesa 1", "Mesa", "Mesa 1"},
        {"any", "", "any"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.sent, VersionWithoutDriver(c.version, c.driver)) << c.version;
}

// The values are picked to reach the encoder's cases inside a full body: blanks, a two-byte
// letter, an ampersand that would otherwise split the field, and a slash. Any edit here also needs
// a new kGoldenBody.
HardwareStatsValues FixedValues()
{
    HardwareStatsValues v;
    v.os = "iPhone OS 8.1";
    v.cpu = "ARMv7 \xc3\xa9";
    v.gfxName = "Mesa A&B";
    v.gfxVendor = "Qorta/Test";
    v.gfxVersion = "OpenGL ES 3.0";
    v.gfxDriver = "22.3";
    v.cpuCount = 2, v.ram = 1024, v.vram = 256;
    v.screen = "640 x 1136";
    v.platform = 8;
    // Written in hex here but sent in decimal: 0x8C2 is 2048 + 192 + 2, the 2242 of the golden
    // body.
    v.flags = 0x8C2;
    v.appId = "com.example.game";
    v.uuid = "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9";
    v.model = "iPhone7,2";
    // One value fills two fields of the body, qorta and build.
    v.build = "4.6.3f1";
    return v;
}

// The hash is MD5 over the signing text, uuid, os, cpu and the three graphics
// texts, as Python's hashlib computes it.
const char kGoldenBody[] =
    "os=iPhone+OS+8.1&cpu=ARMv7+%c3%a9&gfxname=Mesa+A%26B&gfxvendor=Qorta%2fTest&gfxversion=OpenGL+ES+3.0"
    "&gfxdriver=22.3&cpucount=2&ram=1024&vram=256&screen=640+x+1136&platform=8&flags=2242"
    "&hash=2293c4db43a5154ec399726ba464a734&appId=com.example.game&uuid=0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9"
    "&model=iPhone7,2&qorta=4.6.3f1&build=4.6.3f1";

// The whole string is compared, so the order of the fields, their encoding and the hash are all
// held by this one check.
TEST(HardwareStatsReportTest, TheBodyOfFixedValuesIsSignedAndOrdered)
{
    EXPECT_EQ(kGoldenBody, HardwareStatsBody(FixedValues(), kSigningText));
    uint8_t digest[16];
    // A length of zero is valid input: the call still reports 1 and writes the digest of the empty
    // message.
    EXPECT_EQ(1, ComputeMD5("", 0, digest));
    EXPECT_EQ(0xd4, digest[0]) << "MD5 of nothing starts d41d8cd9";
    EXPECT_EQ(0x1d, digest[1]);
}

// The report reads process-wide state: the bundle's values, the user defaults, the command line,
// the settings slot and the connection factory. The fixture puts each in a state that lets a
// report go out, and each test then changes what it is about.
class HardwareStatsSendTest : public testing::Test, protected SettingsRegistryTest
{
protected:
    void SetUp() override
    {
        // If the peer does not start, this assertion ends SetUp early and the test body is
        // skipped, but TearDown still runs.
        PeerProcess& peer = PeerProcess::Shared();
        ASSERT_TRUE(peer.Start()) << peer.Error();
        RegisterWWWConnection();
        SetWWWBackendFactory(iPhoneWWW::Create);
        SetUpRegistry({PlayerSettings::RegisterClass});
        // A mark left by an earlier test would keep the report from being sent at all.
        DeviceUserDefaults::Remove("StatsDone");
        DeviceBundle::SetInfoValue(kHardwareStatsServerKey, peer.Url("http", "/stats/"));
        DeviceBundle::SetInfoValue(kHardwareStatsTextKey, kSigningText);
        peer.Seen();
    }
    void TearDown() override
    {
        // The request is let go first, while the registry and the backend factory it was made with
        // are still in place.
        ReleaseHardwareStatsReport();
        DeviceBundle::RemoveInfoValue(kHardwareStatsServerKey);
        DeviceBundle::RemoveInfoValue(kHardwareStatsTextKey);
        DeviceUserDefaults::Remove("StatsDone");
        if (m_Player != nullptr)
        {
            // The slot is emptied before the object is destroyed, so the table never points at a
            // dead one. Clearing m_Player keeps a second TearDown, as in the loop over the rules,
            // from destroying it twice.
            SetGlobalManagerSlot(kPlayerSettingsSlot, nullptr);
            DestroyObjectNoChecks(m_Player);
            m_Player = nullptr;
        }
        TearDownRegistry();
        Registered<WWWConnectionSlots>() = {};
        SetWWWBackendFactory(nullptr);
        static const char* const kInteractive[] = {"test"};
        // Puts back a command line without "-batchmode", which would otherwise silence the report
        // in later tests.
        SetupCommandLine(1, kInteractive);
    }

    // Needs the class registered by SetUp. The object belongs to the fixture, and TearDown
    // destroys it.
    void UsePlayerSettings(bool enableHWStatistics)
    {
        m_Player = static_cast<PlayerSettings*>(
            Object::CreateByClassID(kClassPlayerSettings, 0, kMemManager, kCreateObjectDefault));
        m_Player->m_EnableHWStatistics = enableHWStatistics;
        SetGlobalManagerSlot(kPlayerSettingsSlot, m_Player);
    }

    // Turns the run loop until the report's answer came (at most a while).
    static bool RunUntilDone(WWW* www)
    {
        // A steady clock keeps the 20 second limit independent of changes to the system time.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!www->IsDone() && std::chrono::steady_clock::now() < end)
        {
            // Waiting for at most 0.05 seconds at a time keeps the loop from spinning, and lets it
            // look at the limit again even when no work arrives.
            DeviceRunLoop::WaitForWork(0.05);
            DeviceRunLoop::RunOneTurn();
        }
        return www->IsDone();
    }

    PlayerSettings* m_Player = nullptr;
};

TEST_F(HardwareStatsSendTest, TheReportIsPostedOnceAndMarkedDone)
{
    StartHardwareStatsReport();
    WWW* www = HardwareStatsRequest();
    ASSERT_NE(nullptr, www);
    // The mark is checked before the run loop has turned, so it is set when the report starts and
    // not when an answer comes. The lambda gives an empty string when there is no value.
    EXPECT_EQ("yes", [] {
        std::string value;
        DeviceUserDefaults::GetString("StatsDone", value);
        return value;
    }());
    ASSERT_TRUE(RunUntilDone(www));
    // The peer answers with a description of the request it received, so the downloaded data shows
    // what was really sent. The explicit size avoids relying on a terminating zero.
    const std::string echoed(reinterpret_cast<const char*>(www->GetData()), www->GetSize());
    EXPECT_NE(std::string::npos, echoed.find("direct POST /stats/HWStats.cgi HTTP/1.1")) << echoed;
    EXPECT_NE(std::string::npos, echoed.find("Content-Type: application/x-www-form-urlencoded")) << echoed;
    // The device's real values differ between machines, so the expected body is built again from
    // them and its length alone is compared.
    const EngineString body = HardwareStatsBody(CollectHardwareStats(), kSigningText);
    EXPECT_NE(std::string::npos, echoed.find("body=" + std::to_string(body.size()))) << echoed;

    // With the first request released, a request found after the second start could only be a new
    // one; null shows that the mark stopped it.
    ReleaseHardwareStatsReport();
    StartHardwareStatsReport();
    EXPECT_EQ(nullptr, HardwareStatsRequest()) << "sent once per installation";
}

// The data builder's two options are what switches the report on: their
// lines in the bundle's information file, loaded as the player loads it,
// send the report; a build without them gives a file without the keys.
TEST_F(HardwareStatsSendTest, TheDataBuildersOptionsSwitchTheReportOn)
{
    // The pass without options must come first. It sends nothing and leaves no mark, so the second
    // pass can still send; the other way round, the mark and the old request would spoil the
    // check.
    for (bool given : {false, true})
    {
        SCOPED_TRACE(given);
        // SetUp has already stored both values. They are removed so that the information file is
        // their only source.
        DeviceBundle::RemoveInfoValue(kHardwareStatsServerKey);
        DeviceBundle::RemoveInfoValue(kHardwareStatsTextKey);
        DataFolderOptions options;
        if (given)
        {
            options.hardwareStatsServer = PeerProcess::Shared().Url("http", "/stats/");
            options.hardwareStatsText = kSigningText;
        }
        TemporaryFolder bundle;
        const std::string path = bundle.Path() + "/" + DeviceBundle::kInfoFileName;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // it is loaded.
        std::ofstream(path, std::ios::binary) << BundleInfoText(options);
        ASSERT_TRUE(DeviceBundle::LoadInfoFile(path));
        StartHardwareStatsReport();
        WWW* www = HardwareStatsRequest();
        // This has to be an ASSERT, since the code below uses the request when one is expected.
        ASSERT_EQ(given, www != nullptr);
        if (!given)
            continue;
        ASSERT_TRUE(RunUntilDone(www));
        const std::string echoed(reinterpret_cast<const char*>(www->GetData()), www->GetSize());
        EXPECT_NE(std::string::npos, echoed.find("direct POST /stats/HWStats.cgi HTTP/1.1")) << echoed;
    }
}

TEST_F(HardwareStatsSendTest, NothingIsSentWhenARuleSaysNo)
{
    // Each rule breaks one condition of an otherwise sendable setup. Plain http is accepted for
    // the loopback peer but not for another host. In kLoopbackAsUserName the loopback address
    // stands before the "@" and is therefore user information; the real host follows it, so a
    // check of the text's beginning would be fooled.
    enum Rule { kBatchMode, kSettingOff, kPlainHttpElsewhere, kLoopbackAsUserName, kShortText, kNoServer };
    for (Rule rule : {kBatchMode, kSettingOff, kPlainHttpElsewhere, kLoopbackAsUserName, kShortText, kNoServer})
    {
        SCOPED_TRACE(rule);
        static const char* const kBatch[] = {"test", "-batchmode"};
        static const char* const kInteractive[] = {"test"};
        SetupCommandLine(rule == kBatchMode ? 2 : 1, rule == kBatchMode ? kBatch : kInteractive);
        // The other rules run without the fixture placing any settings in the slot, as do the
        // tests that do send.
        if (rule == kSettingOff)
            UsePlayerSettings(false);
        if (rule == kPlainHttpElsewhere)
            DeviceBundle::SetInfoValue(kHardwareStatsServerKey, "http://stats.example.com/");
        if (rule == kLoopbackAsUserName)
            DeviceBundle::SetInfoValue(kHardwareStatsServerKey, "http://127.0.0.1:80@stats.example.com/");
        if (rule == kShortText)
            DeviceBundle::SetInfoValue(kHardwareStatsTextKey, "too short");
        if (rule == kNoServer)
            DeviceBundle::RemoveInfoValue(kHardwareStatsServerKey);
        StartHardwareStatsReport();
        EXPECT_EQ(nullptr, HardwareStatsRequest());
        // A refused report must not count as sent, or it could never go out once the condition has
        // changed.
        EXPECT_FALSE(DeviceUserDefaults::HasValue("StatsDone")) << "left untouched";
        // Rebuilding the fixture by hand keeps one rule's change out of the next pass. The last
        // SetUp is matched by the framework's own TearDown.
        TearDown();
        SetUp();
    }
}
} // namespace
