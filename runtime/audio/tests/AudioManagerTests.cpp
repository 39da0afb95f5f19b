// The audio manager over an offline kit: each start-up step's failure message
// and the steps it skips, speaker modes, the DSP buffer, the init flags and
// the iOS driver record, the device-list callback, pause and the DSP time,
// scheduled starts, the MPEG retry, output rates and the restart.
#include "runtime/audio/tests/AudioTestFixture.h"

#include "runtime/core/utility/CommandLine.h"
#include "testing/AudioTestEncoders.h"
#include "tools/writers/WavWriter.h"

#include <cmath>
#include <algorithm>

namespace
{
// Drives AudioManager against an offline kit, so time moves only when a test renders and every
// result can be compared exactly. AudioManagerStartup leaves the kit stopped so that its tests can
// change settings or inject a failure before calling InitializeAudioKit; tests on AudioTest begin
// with a running kit. KitCallRecorder logs the kit calls by name and can make one of them fail,
// while LogCapture holds the messages that the text helpers search. Settings such as speaker mode,
// buffer size and init flags take effect at start-up, which is why those tests shut down and start
// again.
class AudioManagerStartup : public AudioTest
{
protected:
    bool StartsKit() const override { return false; }
};

// Each name is followed by a space, the last one too, so expected strings compared with the result
// must end in a space.
std::string Joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += name + " ";
    return text;
}

// Takes each captured line whatever its severity.
std::vector<std::string> ErrorTexts(LogCapture& log)
{
    std::vector<std::string> errors;
    for (const CapturedConsoleLine& line : log.Lines())
        errors.push_back(line.text);
    return errors;
}

bool Contains(const std::vector<std::string>& texts, const std::string& wanted)
{
    for (const std::string& text : texts)
        if (text.find(wanted) != std::string::npos)
            return true;
    return false;
}
} // namespace

TEST_F(AudioManagerStartup, EachFailingStepLogsItsMessageAndSkipsTheRest)
{
    // A failing step answers with this error unless the recorder is given another, and the manager
    // appends its text to the step's own message.
    const std::string failed = qaudio::ErrorString(qaudio::ERR_INTERNAL);
    struct Case
    {
        const char* operation;
        const char* message;
    } cases[] = {
        {"Memory_Initialize", "FMOD failed to initialize ... "},
        {"System_Create", "FMOD failed to initialize ... "},
        {"getNumDrivers", "FMOD failed to get number of drivers ... "},
        {"getDriver", "FMOD failed to get driver capabilities ... "},
        {"getDriverCaps", "FMOD failed to get driver capabilities ... "},
        {"setSpeakerMode", "FMOD failed to set speaker mode ... "},
        {"setDSPBufferSize", "FMOD failed to set DSP Buffer size ... "},
        {"init", "FMOD failed to initialize ... "},
        {"setStreamBufferSize", "FMOD failed to initialize ... "},
        {"setCallback", "FMOD failed to setup system callbacks ... "},
        {"set3DRolloffCallback", "FMOD failed to setup channel callbacks ... "},
        {"getMasterChannelGroup", "FMOD failed to setup channel groups ... "},
        {"createChannelGroup", "FMOD failed to setup channel groups ... "},
        {"addGroup", "FMOD failed to setup channel groups ... "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.operation);
        // A fresh manager for each row, so nothing left from a start-up that stopped halfway
        // reaches the next one.
        AudioManager* manager =
            static_cast<AudioManager*>(Object::CreateByClassID(kClassAudioManager, 0, kMemBaseObject, kCreateObjectDefault));
        // The buffer size call is made only for a nonzero size; without this line the
        // setDSPBufferSize row would never reach its failure.
        manager->Settings().dspBufferSize = 512;
        LogCapture log;
        KitCallRecorder::Start(c.operation);
        EXPECT_FALSE(manager->InitializeAudioKit());
        KitCallRecorder::Stop();
        std::vector<std::string> names = KitCallRecorder::Names();
        ASSERT_FALSE(names.empty());
        // The recorder logs the failing call too, so it has to be the last name. For
        // createChannelGroup and addGroup, which a full start-up calls four times each, the first
        // call is the one that fails.
        EXPECT_EQ(names.back(), c.operation) << "nothing runs after the failed step: " << Joined(names);
        EXPECT_TRUE(Contains(ErrorTexts(log), std::string(c.message) + failed)) << Joined(ErrorTexts(log));
        // Destroying the manager here also runs its teardown from each partly started state.
        DestroyObjectNoChecks(manager);
    }

    // The debug level's answer is ignored, and a full start-up runs every step once.
    LogCapture log;
    KitCallRecorder::Start("Debug_SetLevel");
    EXPECT_TRUE(m_Manager->InitializeAudioKit());
    KitCallRecorder::Stop();
    EXPECT_TRUE(log.Lines().empty()) << Joined(ErrorTexts(log));
    // The order matters as well as the count. setDSPBufferSize is absent because this manager
    // keeps its default buffer size.
    EXPECT_EQ(Joined(KitCallRecorder::Names()),
              "Debug_SetLevel Memory_Initialize System_Create getNumDrivers getDriver getDriverCaps setSpeakerMode "
              "init setStreamBufferSize setCallback set3DRolloffCallback getMasterChannelGroup createChannelGroup "
              "createChannelGroup createChannelGroup createChannelGroup addGroup addGroup addGroup addGroup ");
}

TEST_F(AudioManagerStartup, SpeakerModeFollowsTheDriverUnlessSeven)
{
    // The smaller of the requested and the driver's mode wins, so 5 on a driver of 2 gives 2 and
    // on a driver of 6 stays 5; 7 passes through whatever the driver reports.
    EXPECT_EQ(ChooseSpeakerMode(1, 2), 1);
    EXPECT_EQ(ChooseSpeakerMode(5, 2), 2);
    EXPECT_EQ(ChooseSpeakerMode(5, 6), 5);
    EXPECT_EQ(ChooseSpeakerMode(7, 2), 7);

    // The offline driver reports stereo; the kit mixes mono and stereo only.
    struct Case
    {
        int requested;
        qaudio::SpeakerMode kitMode;
        bool fellBack;
    } cases[] = {
        {1, qaudio::SPEAKERMODE_MONO, false},
        {2, qaudio::SPEAKERMODE_STEREO, false},
        {5, qaudio::SPEAKERMODE_STEREO, false},
        {7, qaudio::SPEAKERMODE_STEREO, true},
    };
    // A request for 5 is lowered to stereo before the kit sees it, so nothing is logged. 7 reaches
    // the kit unlowered, is refused, and only then falls back with a message.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.requested);
        m_Manager->ShutdownAudioKit();
        m_Manager->Settings().defaultSpeakerMode = c.requested;
        LogCapture log;
        EXPECT_TRUE(m_Manager->InitializeAudioKit());
        // Starts from a mode that no row expects, so a query that writes nothing cannot pass.
        qaudio::SpeakerMode mode = qaudio::SPEAKERMODE_RAW;
        m_Manager->GetSystem()->getSpeakerMode(&mode);
        EXPECT_EQ(mode, c.kitMode);
        EXPECT_EQ(m_Manager->GetActiveSpeakerMode(), c.requested) << "the requested mode is kept as the active one";
        EXPECT_EQ(Contains(ErrorTexts(log), "Falling back to stereo."), c.fellBack);
    }
}

TEST_F(AudioManagerStartup, DSPBufferLengthZeroKeepsTheKitsOwn)
{
    unsigned int kitLength = 0;
    int kitBuffers = 0;
    // This first start uses the default setting and records the kit's own length and count, which
    // the row asking for 0 must reproduce.
    ASSERT_TRUE(m_Manager->InitializeAudioKit());
    m_Manager->GetSystem()->getDSPBufferSize(&kitLength, &kitBuffers);
    for (unsigned int asked : {0u, 256u})
    {
        SCOPED_TRACE(asked);
        m_Manager->ShutdownAudioKit();
        m_Manager->Settings().dspBufferSize = (int)asked;
        ASSERT_TRUE(m_Manager->InitializeAudioKit());
        unsigned int length = 0;
        int buffers = 0;
        m_Manager->GetSystem()->getDSPBufferSize(&length, &buffers);
        EXPECT_EQ(length, asked == 0 ? kitLength : asked);
        // A size chosen by the settings always comes with 4 buffers; 0 leaves both numbers alone.
        EXPECT_EQ(buffers, asked == 0 ? kitBuffers : 4);
    }
}

TEST_F(AudioManagerStartup, ProfilerFlagAndIOSDriverRecord)
{
    // The command line keeps the arrays: they live for the whole process.
    static const char* withProfiler[] = {"player", "-fmodprofiler"};
    static const char* plain[] = {"player"};
    SetupCommandLine(2, withProfiler);
    ASSERT_TRUE(m_Manager->InitializeAudioKit());
    EXPECT_EQ(m_Manager->GetInitFlags(), qaudio::INIT_ENABLE_PROFILE);
    // The flags are worked out from the command line at each start, so the switch must be gone
    // before the restart. This also leaves a plain command line for later tests.
    SetupCommandLine(1, plain);
    m_Manager->ShutdownAudioKit();
    ASSERT_TRUE(m_Manager->InitializeAudioKit());
    EXPECT_EQ(m_Manager->GetInitFlags(), qaudio::INIT_NORMAL);

    struct Case
    {
        bool recording, overrideMusic;
        uint32_t category;
        uint8_t mixWithOthers;
    } cases[] = {{false, false, 1, 1}, {false, true, 2, 0}, {true, false, 4, 1}, {true, true, 4, 0}};
    // Recording alone decides category 4; without it the override picks 2 over 1. mixWithOthers
    // depends only on the override and is its opposite.
    for (const Case& c : cases)
    {
        AudioDriverRecord record = MakeAudioDriverRecord(c.recording, c.overrideMusic);
        EXPECT_EQ(record.category, c.category) << c.recording << c.overrideMusic;
        EXPECT_EQ(record.reserved, 0);
        EXPECT_EQ(record.mixWithOthers, c.mixWithOthers) << c.recording << c.overrideMusic;
    }
}

TEST_F(AudioManagerStartup, RestartsReuseTheSystemAndRebuildTheGroups)
{
    ASSERT_TRUE(m_Manager->InitializeAudioKit());
    qaudio::System* system = m_Manager->GetSystem();
    AudioClip* clip = NewToneClip(441.0, 0.5f, 44100, 4410);
    // Makes the clip load its sound before the restart, so that there is something for the restart
    // to drop.
    ASSERT_NE(clip->GetSound(), nullptr);
    m_Manager->ReloadAudioKit();
    // The system object survives a restart, so a pointer to it stays good, while the groups are
    // built again.
    EXPECT_EQ(m_Manager->GetSystem(), system);
    EXPECT_NE(m_Manager->GetFXUseVolumeGroup(), nullptr);
    EXPECT_EQ(clip->GetSampleCount(), 0u) << "a decoded sample dropped its bytes and has no file to reread";
}

TEST_F(AudioTest, DeviceListCallbackSelectsTheFirstDriver)
{
    qaudio::System* system = m_Manager->GetSystem();
    // Other callback types are answered with OK.
    EXPECT_EQ(AudioManager::OnDeviceListChanged(system, qaudio::SYSTEM_CALLBACKTYPE_DEVICELOST, nullptr, nullptr), qaudio::OK);
    EXPECT_EQ(AudioManager::OnDeviceListChanged(system, qaudio::SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED, nullptr, nullptr),
              qaudio::OK);
    LogCapture log;
    // The forced setDriver error must come back as the callback's own result as well as in the
    // log.
    KitCallRecorder::Start("setDriver", qaudio::ERR_OUTPUT_INIT);
    EXPECT_EQ(AudioManager::OnDeviceListChanged(system, qaudio::SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED, nullptr, nullptr),
              qaudio::ERR_OUTPUT_INIT);
    EXPECT_TRUE(Contains(ErrorTexts(log), std::string("Default audio device was changed, but the audio system failed to "
                                                      "initialize it (") + qaudio::ErrorString(qaudio::ERR_OUTPUT_INIT)));
}

TEST_F(AudioTest, PausingFreezesTheDSPTimeAndKeepsTheFirstMoment)
{
    int rate = m_Manager->GetOutputSampleRate();
    ASSERT_GT(rate, 0);
    Render((unsigned)rate / 10);
    EXPECT_DOUBLE_EQ(m_Manager->GetDSPTime(), 0.1);
    m_Manager->SetPause(true);
    Render((unsigned)rate / 10);
    // A repeated pause must not move the recorded moment. If it did, only 0.1 s would count as
    // paused and the time after resuming would read 0.2.
    m_Manager->SetPause(true);
    Render((unsigned)rate / 10);
    EXPECT_DOUBLE_EQ(m_Manager->GetDSPTime(), 0.1) << "frozen while paused";
    m_Manager->SetPause(false);
    EXPECT_DOUBLE_EQ(m_Manager->GetDSPTime(), 0.1) << "the pause from the first call counts";
    // Two tenths of a second were rendered while paused. The clock stands at 0.3 s, and 0.3 - 0.2
    // gives the 0.1 checked above.
    EXPECT_EQ(m_Manager->GetAccumulatedPauseTicks(), (uint64_t)rate / 5);
    Render((unsigned)rate / 10);
    EXPECT_DOUBLE_EQ(m_Manager->GetDSPTime(), 0.2);
}

TEST_F(AudioTest, ScheduledStartsCountFromTheClockOrTheDSPTime)
{
    int rate = m_Manager->GetOutputSampleRate();
    AudioClip* clip = NewToneClip(441.0, 0.5f, rate, (size_t)rate);
    Render((unsigned)rate / 10);
    // A tenth of a second spent paused moves absolute times later.
    m_Manager->SetPause(true);
    Render((unsigned)rate / 10);
    m_Manager->SetPause(false);
    uint64_t pause = (uint64_t)rate / 10;
    ASSERT_EQ(m_Manager->GetAccumulatedPauseTicks(), pause);

    // The sign of the delay selects its meaning: negative is seconds from the update, positive is
    // an absolute DSP time, and 0 starts at once. At 48000 Hz, -0.5 gives clock + 24000, and 1.0
    // gives 48000 + 4800, because the DSP time excludes the tenth of a second spent paused.
    struct Case
    {
        const char* what;
        double delay;
        bool hasDelay;
        int64_t expectedFromClock; // start minus the clock at the update, or an absolute start
        bool absolute;
    } cases[] = {
        {"now", 0.0, false, 0, false},
        {"half a second after the update", -0.5, true, rate / 2, false},
        {"at DSP time 1", 1.0, true, rate + (int64_t)pause, true},
        // Out-of-range delays saturate: NaN starts now, a huge one never.
        {"NaN", NAN, true, 0, false},
        {"huge delay", -1.0e300, true, -1, true},
        {"huge time", 1.0e300, true, -1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AudioSource* source = NewSource(c.what, clip);
        source->Play(c.delay);
        EXPECT_TRUE(source->IsPlaying()) << "a delayed source counts as playing";
        // Play does not fix the start yet; Update does, so the clock is read right before it and
        // nothing may be rendered in between.
        uint64_t clock = Clock();
        m_Manager->Update();
        unsigned int hi = 0, lo = 0;
        ASSERT_EQ(source->GetChannel()->getDelay(qaudio::DELAYTYPE_DSPCLOCK_START, &hi, &lo), qaudio::OK);
        uint64_t start = (uint64_t)hi << 32 | lo;
        EXPECT_EQ(source->HasStartDelay(), c.hasDelay);
        // An expected -1 converts to the largest 64-bit clock value, a start that is never
        // reached. Without a delay the channel's start stays 0, not the current clock.
        if (c.hasDelay)
            EXPECT_EQ(start, (uint64_t)(c.absolute ? c.expectedFromClock : (int64_t)clock + c.expectedFromClock));
        else
            EXPECT_EQ(start, 0u);
        EXPECT_TRUE(m_Manager->IsInPlayingList(*source));
    }
}

TEST_F(AudioTest, APausedScheduledStartMovesByThePause)
{
    int rate = m_Manager->GetOutputSampleRate();
    AudioClip* clip = NewToneClip(441.0, 0.5f, rate, (size_t)rate);
    AudioSource* source = NewSource("scheduled", clip);
    source->Play(-1.0);
    uint64_t clock = Clock();
    m_Manager->Update();
    m_Manager->SetPause(true);
    // Pausing moves a source that is still waiting to start into the paused list, just like one
    // already heard.
    EXPECT_TRUE(m_Manager->IsInPausedList(*source));
    Render((unsigned)rate / 4);
    m_Manager->SetPause(false);
    EXPECT_TRUE(m_Manager->IsInPlayingList(*source));
    unsigned int hi = 0, lo = 0;
    ASSERT_EQ(source->GetChannel()->getDelay(qaudio::DELAYTYPE_DSPCLOCK_START, &hi, &lo), qaudio::OK);
    // The start keeps its distance from the end of the pause. At 48000 Hz it moves from clock +
    // 48000 to clock + 60000, so the full second of waiting is still served.
    EXPECT_EQ((uint64_t)hi << 32 | lo, clock + (uint64_t)rate + (uint64_t)rate / 4);
}

TEST_F(AudioTest, MPEGStreamsFallBackToTheSoftwareDecoder)
{
    std::string mp3 = EncodeMp3(MakeSineTone(441.0, 0.5f, 44100, 1, 44100), 1, 44100);
    qaudio::CreateSoundExInfo info = {};
    info.cbsize = qaudio::kCreateSoundExInfoSize;
    info.length = (unsigned int)mp3.size();
    info.suggestedsoundtype = qaudio::SOUND_TYPE_MPEG;
    KitCallRecorder::Start("");
    // CreateSound takes info by reference and writes to it: the queue policy, zero on entry, reads
    // 1 afterwards, and the suggested type must be MPEG again once the second attempt has
    // succeeded.
    qaudio::Sound* sound = m_Manager->CreateSound(mp3.data(), info, qaudio::MODE_OPENMEMORY | qaudio::MODE_CREATESTREAM, false);
    KitCallRecorder::Stop();
    ASSERT_NE(sound, nullptr) << m_Manager->GetLastErrorString();
    std::vector<std::string> names = KitCallRecorder::Names();
    EXPECT_EQ(std::count(names.begin(), names.end(), "createSound"), 2) << "25 from the platform codec, then 13";
    EXPECT_EQ(info.suggestedsoundtype, qaudio::SOUND_TYPE_MPEG);
    EXPECT_EQ(info.audioqueuepolicy, 1) << "software only without the hardware decoder";
    qaudio::Mode mode = 0;
    sound->getMode(&mode);
    EXPECT_TRUE(mode & qaudio::MODE_LOOP_OFF);
    unsigned int length = 0;
    sound->getLength(&length, qaudio::TIMEUNIT_MS);
    // MP3 data comes in whole frames of 1152 samples, about 26 ms here, with encoder padding, so
    // the length cannot be exactly one second.
    EXPECT_NEAR(length, 1000u, 60u);
    sound->release();
}

TEST_F(AudioTest, OutputRatesTheKitRefusesAreLoggedAndTheKitRestarts)
{
    struct Case
    {
        int rate;
        bool refused;
    } cases[] = {{22050, false}, {4000, true}, {48000, false}, {200000, true}};
    // Each row starts from the rate the previous one left: 4000 is refused and 22050 stays, then
    // 200000 is refused and 48000 stays. The kit must be running again after a refusal too.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rate);
        int before = m_Manager->GetOutputSampleRate();
        LogCapture log;
        m_Manager->SetOutputSampleRate(c.rate);
        EXPECT_TRUE(m_Manager->IsKitStarted());
        EXPECT_EQ(Contains(ErrorTexts(log), std::to_string(c.rate) + "Hz is an invalid output samplerate for this platform"),
                  c.refused);
        EXPECT_EQ(m_Manager->GetOutputSampleRate(), c.refused ? before : c.rate);
    }
}

TEST_F(AudioTest, VolumeGoesToTheTwoUseVolumeGroups)
{
    m_Manager->SetVolume(0.25f);
    EXPECT_EQ(m_Manager->GetVolume(), 0.25f);
    float use = 0.0f, noFXUse = 0.0f, ignore = 0.0f;
    m_Manager->GetFXUseVolumeGroup()->getVolume(&use);
    m_Manager->GetNoFXUseVolumeGroup()->getVolume(&noFXUse);
    m_Manager->GetFXIgnoreVolumeGroup()->getVolume(&ignore);
    EXPECT_EQ(use, 0.25f);
    EXPECT_EQ(noFXUse, 0.25f);
    // The group that ignores volume is the parent of the FX group that uses it, and a parent's
    // volume multiplies into its children. It has to stay at 1, or the listener volume would count
    // twice below it and also reach sources meant to ignore it.
    EXPECT_EQ(ignore, 1.0f);
    qaudio::ChannelGroup* parent = nullptr;
    m_Manager->GetFXUseVolumeGroup()->getParentGroup(&parent);
    EXPECT_EQ(parent, m_Manager->GetFXIgnoreVolumeGroup());
    m_Manager->GetNoFXIgnoreVolumeGroup()->getParentGroup(&parent);
    EXPECT_EQ(parent, m_Manager->GetMasterGroup());
}
