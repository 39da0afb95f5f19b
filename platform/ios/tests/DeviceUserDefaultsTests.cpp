#include "platform/ios/DeviceContainer.h"
#include "platform/ios/DeviceUserDefaults.h"
#include "platform/ios/tests/FifoFeeder.h"
#include "testing/FileTestSupport.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

class UserDefaultsFile : public testing::Test
{
protected:
    void SetUp() override { DeviceContainer::SetRoot(m_Root.Path()); }
    void TearDown() override { DeviceContainer::SetRoot(""); }

    // The next access reads the file, as after a restart.
    void Reload()
    {
        DeviceContainer::SetRoot(m_Elsewhere.Path());
        DeviceUserDefaults::Keys();
        DeviceContainer::SetRoot(m_Root.Path());
    }

    TemporaryFolder m_Root;
    TemporaryFolder m_Elsewhere;
};

// Every float and double comes back with its type code and its bits, the
// smallest (subnormal) ones too.
TEST_F(UserDefaultsFile, NumbersKeepTheirExactValueAcrossARestart)
{
    struct Case { const char* key; DeviceNumber number; };
    const Case cases[] = {
        { "float subnormal min", DeviceNumber::Float(std::numeric_limits<float>::denorm_min()) },
        { "float subnormal", DeviceNumber::Float(-1e-40f) },
        { "float normal min", DeviceNumber::Float(FLT_MIN) },
        { "float max", DeviceNumber::Float(FLT_MAX) },
        { "float 0.1", DeviceNumber::Float(0.1f) },
        { "float -0", DeviceNumber::Float(-0.0f) },
        { "float infinity", DeviceNumber::Float(-INFINITY) },
        { "double subnormal min", DeviceNumber::Double(std::numeric_limits<double>::denorm_min()) },
        { "double subnormal", DeviceNumber::Double(2.2250738585072009e-308) },
        { "double max", DeviceNumber::Double(DBL_MAX) },
        { "double 0.1", DeviceNumber::Double(0.1) },
    };
    for (const Case& c : cases)
        DeviceUserDefaults::SetNumber(c.key, c.number);
    ASSERT_TRUE(DeviceUserDefaults::Synchronize());
    Reload();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        DeviceNumber read;
        ASSERT_TRUE(DeviceUserDefaults::GetNumber(c.key, read));
        EXPECT_EQ(read.objCType, c.number.objCType);
        EXPECT_EQ(memcmp(&read.real, &c.number.real, sizeof(double)), 0) << read.real << " for " << c.number.real;
    }
}

// A file edited or damaged by hand: the last of two lines for one key wins,
// a backslash that ends a line is kept, NULs and a long line are data, a line
// without a value is left out, and the last line needs no line feed. What
// loads is written back and loads the same.
TEST_F(UserDefaultsFile, AHandEditedFileLoadsWhatItCan)
{
    const std::string huge(1 << 20, 'y');
    m_Root.WriteFile("Library/Preferences/UserDefaults",
                     std::string("QortaUserDefaults 1\n"
                                 "s\tdup\tfirst\n"
                                 "n\tdup\ti2\n"
                                 "s\tend escape\tvalue\\\n"
                                 "\n"
                                 "s\tno value\n") +
                         std::string("s\tnul\0key\tnul\0value\n", 20) + "s\thuge\t" + huge + "\n" +
                         "s\tlast\tno line feed");
    for (bool rewritten : { false, true })
    {
        SCOPED_TRACE(rewritten ? "rewritten" : "as edited");
        Reload();
        DeviceNumber number;
        std::string value;
        EXPECT_FALSE(DeviceUserDefaults::GetString("dup", value));
        ASSERT_TRUE(DeviceUserDefaults::GetNumber("dup", number));
        EXPECT_EQ(number.IntValue(), 2);
        EXPECT_TRUE(DeviceUserDefaults::GetString("end escape", value));
        EXPECT_EQ(value, "value\\");
        EXPECT_TRUE(DeviceUserDefaults::GetString(std::string("nul\0key", 7), value));
        EXPECT_EQ(value, std::string("nul\0value", 9));
        EXPECT_TRUE(DeviceUserDefaults::GetString("huge", value));
        EXPECT_EQ(value.size(), huge.size());
        EXPECT_TRUE(DeviceUserDefaults::GetString("last", value));
        EXPECT_EQ(value, "no line feed");
        EXPECT_FALSE(DeviceUserDefaults::HasValue("no value"));
        EXPECT_EQ(DeviceUserDefaults::Keys().size(), 6u);

        DeviceUserDefaults::SetString("probe", "x");
        DeviceUserDefaults::Remove("probe");
        ASSERT_TRUE(DeviceUserDefaults::Synchronize());
    }
}

// A number too large for its type is no number; one too small to hold is the
// nearest the type holds (as the system's parsers round it).
TEST_F(UserDefaultsFile, NumberTextOutsideTheTypesRange)
{
    m_Root.WriteFile("Library/Preferences/UserDefaults", "QortaUserDefaults 1\n"
                                                         "n\tfloat overflow\tf1e39\n"
                                                         "n\tdouble overflow\td1e309\n"
                                                         "n\tfloat underflow\tf1e-50\n"
                                                         "n\tdouble underflow\td-1e-400\n");
    Reload();
    DeviceNumber number;
    EXPECT_FALSE(DeviceUserDefaults::GetNumber("float overflow", number));
    EXPECT_FALSE(DeviceUserDefaults::GetNumber("double overflow", number));
    ASSERT_TRUE(DeviceUserDefaults::GetNumber("float underflow", number));
    EXPECT_EQ(number.FloatValue(), 0.0f);
    ASSERT_TRUE(DeviceUserDefaults::GetNumber("double underflow", number));
    EXPECT_EQ(number.real, 0.0);
    EXPECT_TRUE(std::signbit(number.real));
}

namespace
{
std::string ReadWholeFile(const std::string& path)
{
    std::string contents;
    return ReadTestFile(path, contents) ? contents : std::string("(missing)");
}
} // namespace

// A file whose header is damaged is no defaults file: the defaults start
// empty, and its bytes are kept aside, never replaced by the next write.
TEST_F(UserDefaultsFile, AFileWithADamagedHeaderIsKeptAsideBeforeTheNextWrite)
{
    const std::string damaged = std::string("QortaUserDefaulus 1\ns\tplayerdata.txt\tprogress\n");
    m_Root.WriteFile("Library/Preferences/UserDefaults", damaged);
    Reload();
    EXPECT_FALSE(DeviceUserDefaults::HasValue("playerdata.txt"));
    DeviceUserDefaults::SetString("playerdata.txt", "a new start");
    ASSERT_TRUE(DeviceUserDefaults::Synchronize());
    EXPECT_EQ(ReadWholeFile(DeviceUserDefaults::FilePath() + DeviceUserDefaults::kUnreadableSuffix), damaged);
    Reload();
    std::string value;
    EXPECT_TRUE(DeviceUserDefaults::GetString("playerdata.txt", value));
    EXPECT_EQ(value, "a new start");
    EXPECT_EQ(ReadWholeFile(DeviceUserDefaults::FilePath() + DeviceUserDefaults::kUnreadableSuffix), damaged)
        << "a good file is read where it is";

    // An empty file is a fresh start with nothing to keep.
    ASSERT_EQ(unlink((DeviceUserDefaults::FilePath() + DeviceUserDefaults::kUnreadableSuffix).c_str()), 0);
    m_Root.WriteFile("Library/Preferences/UserDefaults", "");
    Reload();
    EXPECT_FALSE(DeviceUserDefaults::HasValue("playerdata.txt"));
    struct stat status;
    EXPECT_NE(stat((DeviceUserDefaults::FilePath() + DeviceUserDefaults::kUnreadableSuffix).c_str(), &status), 0);
}

// Something other than a plain file where the defaults belong (a named pipe,
// a device) reads as fresh defaults at once, instead of blocking the first
// access or reading without end, and the next write puts a file in its place.
// A link to a plain file is still read.
TEST_F(UserDefaultsFile, ANonFileInPlaceOfTheDefaultsIsFreshDefaults)
{
    std::string path = DeviceUserDefaults::FilePath();
    Reload();
    {
        FifoFeeder pipe(path, "QortaUserDefaults 1\ns\tfed\tthrough a pipe\n");
        std::string value;
        EXPECT_FALSE(DeviceUserDefaults::GetString("fed", value)) << value;
    }
    DeviceUserDefaults::SetString("kept", "yes");
    ASSERT_TRUE(DeviceUserDefaults::Synchronize());
    struct stat status;
    ASSERT_EQ(lstat(path.c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));

    ASSERT_EQ(unlink(path.c_str()), 0);
    ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0);
    Reload();
    EXPECT_FALSE(DeviceUserDefaults::HasValue("kept"));

    ASSERT_EQ(unlink(path.c_str()), 0);
    m_Elsewhere.WriteFile("linked", "QortaUserDefaults 1\ns\tlinked\tyes\n");
    ASSERT_EQ(symlink((m_Elsewhere / "linked").c_str(), path.c_str()), 0);
    Reload();
    std::string value;
    EXPECT_TRUE(DeviceUserDefaults::GetString("linked", value));
    EXPECT_EQ(value, "yes");
}

// A file whose line ends were changed to CR LF (a text-mode copy, a restored
// backup) is read whole, with one line saying so; values that hold carriage
// returns of their own keep them, and the next write stores LF again.
TEST_F(UserDefaultsFile, CarriageReturnLineEndsAreRead)
{
    DeviceUserDefaults::SetString("record", "text\rwith its own\r\n");
    DeviceUserDefaults::SetNumber("stage", DeviceNumber::Integer('i', 2));
    ASSERT_TRUE(DeviceUserDefaults::Synchronize());
    const std::string path = DeviceUserDefaults::FilePath();
    std::string written, converted;
    ASSERT_TRUE(ReadTestFile(path, written));
    for (char c : written)
        converted += c == '\n' ? std::string("\r\n") : std::string(1, c);
    m_Root.WriteFile("Library/Preferences/UserDefaults", converted);

    testing::internal::CaptureStderr();
    Reload();
    std::string value;
    const bool found = DeviceUserDefaults::GetString("record", value);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(found) << log;
    EXPECT_EQ(value, "text\rwith its own\r\n");
    DeviceNumber stage;
    ASSERT_TRUE(DeviceUserDefaults::GetNumber("stage", stage));
    EXPECT_EQ(stage.IntValue(), 2);
    EXPECT_NE(log.find("has CR LF line ends"), std::string::npos) << log;
    EXPECT_EQ(access((path + DeviceUserDefaults::kUnreadableSuffix).c_str(), F_OK), -1) << "nothing is moved aside";

    DeviceUserDefaults::SetString("more", "x");
    ASSERT_TRUE(DeviceUserDefaults::Synchronize());
    std::string rewritten;
    ASSERT_TRUE(ReadTestFile(path, rewritten));
    EXPECT_EQ(rewritten.find('\r'), std::string::npos) << rewritten;
}

// A disk that fills up in the middle of the rewrite (a file size limit stands
// for it): the old file stays whole, no temporary file is left, and the
// changes stay pending for the next write.
TEST_F(UserDefaultsFile, ADiskFullInTheMiddleOfTheRewriteKeepsTheOldFile)
{
    DeviceUserDefaults::SetString("old", "value");
    ASSERT_TRUE(DeviceUserDefaults::Synchronize());
    std::string path = DeviceUserDefaults::FilePath();
    std::string before;
    ASSERT_TRUE(ReadTestFile(path, before));

    DeviceUserDefaults::SetString("large", std::string(64 * 1024, 'x'));
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto savedSignal = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string failure;
    bool written = DeviceUserDefaults::Synchronize(failure);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, savedSignal);
    EXPECT_FALSE(written);
    EXPECT_EQ(failure.rfind("cannot write " + path + ".", 0), 0u) << failure;
    EXPECT_NE(failure.find(strerror(EFBIG)), std::string::npos) << failure;

    std::string contents;
    ASSERT_TRUE(ReadTestFile(path, contents));
    EXPECT_EQ(contents, before);
    EXPECT_EQ(CountFolderEntries(m_Root / "Library/Preferences"), 1) << "no temporary file is left behind";

    EXPECT_TRUE(DeviceUserDefaults::Synchronize());
    Reload();
    std::string value;
    EXPECT_TRUE(DeviceUserDefaults::GetString("large", value));
    EXPECT_EQ(value.size(), 64u * 1024);
}

// Two threads change, read, list and write the defaults at once; nothing is
// lost and the file holds both threads' values.
TEST_F(UserDefaultsFile, ConcurrencyOfChangesReadsAndWrites)
{
    const int kCount = 300;
    auto work = [](int thread) {
        for (int i = 0; i < kCount; ++i)
        {
            std::string key = "t" + std::to_string(thread) + "-" + std::to_string(i);
            DeviceUserDefaults::SetNumber(key, DeviceNumber::Integer('i', i));
            DeviceUserDefaults::SetString(key + "s", key);
            DeviceUserDefaults::Remove(key + "s");
            DeviceNumber number;
            EXPECT_TRUE(DeviceUserDefaults::GetNumber(key, number));
            EXPECT_TRUE(DeviceUserDefaults::HasValue(key));
            if (i % 50 == 0)
            {
                EXPECT_TRUE(DeviceUserDefaults::Synchronize());
                EXPECT_FALSE(DeviceUserDefaults::Keys().empty());
            }
        }
    };
    std::thread first(work, 0);
    std::thread second(work, 1);
    first.join();
    second.join();
    ASSERT_TRUE(DeviceUserDefaults::Synchronize());
    Reload();
    EXPECT_EQ(DeviceUserDefaults::Keys().size(), 2u * kCount + 1) << "both threads' keys and the global languages";
    DeviceNumber number;
    ASSERT_TRUE(DeviceUserDefaults::GetNumber("t1-299", number));
    EXPECT_EQ(number.IntValue(), 299);
}
