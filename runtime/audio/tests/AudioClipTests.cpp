// Clips over the offline kit: what a sample keeps after decoding, reading and
// writing samples (the wrap of a read past the end, a write cut at the end,
// full scale), streamed resources, the pool of stream instances, web
// downloads and script-generated clips.
#include "runtime/audio/tests/AudioTestFixture.h"

#include "runtime/audio/AudioClipScriptCallbacks.h"
#include "runtime/audio/AudioSampleConversion.h"
#include "runtime/core/files/BaseDirectory.h"
#include "runtime/scene/modules/ModuleInterfaces.h"
#include "runtime/scripting/ScriptingThreadAttach.h"
#include "runtime/serialize/PathNamePersistentManager.h"
#include "testing/AudioTestEncoders.h"
#include "testing/FileTestSupport.h"
#include "tools/writers/SerializedFileWriter.h"
#include "testing/TestWWWBackend.h"
#include "tools/writers/WavWriter.h"

#include <atomic>
#include <fstream>
#include <latch>
#include <thread>

namespace
{
// 16-bit mono WAV bytes whose frame i holds the value i.
std::string RampWav(int frames)
{
    // Dividing by 32768, a power of two, is exact in a float for these small values, so the tests
    // can compare samples with EXPECT_EQ instead of a tolerance.
    std::vector<float> ramp;
    for (int i = 0; i < frames; ++i)
        ramp.push_back((float)i / 32768.0f);
    return BuildWavFile(ramp, 1, 44100, WavSampleFormat::kPcm16);
}

} // namespace

// The keepsBytes column drives three checks: whether the encoded bytes remain, whether a stream
// instance exists after loading, and whether a released clip can load again. Load mode alone does
// not decide it, since the WAV rows give the same result in modes 0, 1 and 2 while Ogg in mode 1
// streams.
TEST_F(AudioTest, ADecodedSampleDropsItsBytesAndAStreamKeepsThem)
{
    std::string ogg = EncodeOggVorbis(MakeSineTone(441.0, 0.5f, 44100, 1, 4410), 1, 44100);
    struct Case
    {
        const char* what;
        const std::string bytes;
        int type;
        int loadMode;
        bool keepsBytes;
        unsigned int frames;
        int format;
    } cases[] = {
        {"WAV decompressed on load", RampWav(100), kAudioTypeWAV, 0, false, 100, kSampleFormatPCM16},
        {"WAV compressed in memory", RampWav(100), kAudioTypeWAV, 1, false, 100, kSampleFormatPCM16},
        {"WAV in stream mode is a compressed sample", RampWav(100), kAudioTypeWAV, 2, false, 100, kSampleFormatPCM16},
        {"Ogg streams from memory", ogg, kAudioTypeOggVorbis, 1, true, 4410, kSampleFormatPCM16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AudioClip* clip = NewClipFromBytes(c.bytes, c.type, c.loadMode);
        ASSERT_NE(clip->GetSound(), nullptr);
        EXPECT_EQ(clip->GetAudioData().empty(), !c.keepsBytes);
        // A stream has one instance as soon as it is loaded, before any source plays it; a decoded
        // sample has none.
        EXPECT_EQ(clip->GetStreamInstances().size(), c.keepsBytes ? 1u : 0u);
        EXPECT_EQ(clip->GetSampleCount(), c.frames);
        EXPECT_EQ(clip->GetChannelCount(), 1);
        EXPECT_EQ(clip->GetFrequency(), 44100);
        EXPECT_EQ(clip->GetType(), c.type);
        EXPECT_EQ(clip->GetLoadState(), 0);
        // A clip with its bytes loads again; one without stays without a sound.
        clip->ReleaseSounds();
        clip->Reload();
        EXPECT_EQ(clip->GetSound() != nullptr, c.keepsBytes);
    }
}

// The clip goes through a real serialized file, so that after the kit restarts there is somewhere
// to read the sound from. The bytes in memory are gone by then, which the check before the restart
// proves.
TEST_F(AudioTest, ASampleFromAFileRereadsItselfAfterARestart)
{
    TemporaryFolder folder;
    PathNamePersistentManager::Create();
    SetBaseDirectory(folder.Path());
    {
        AudioClip* stored =
            static_cast<AudioClip*>(Object::CreateByClassID(kClassAudioClip, 0, kMemBaseObject, kCreateObjectDefault));
        stored->SetObjectName("ramp");
        std::string wav = RampWav(100);
        stored->SetStoredForm(0, kAudioTypeWAV, false, false, 0, reinterpret_cast<const uint8_t*>(wav.data()), wav.size());
        SerializedFileWriter writer;
        // The object is written under id 1, the same id that is looked up in clips.assets below.
        writer.AddObject(1, *stored);
        folder.WriteFile("clips.assets", writer.Build());
        // The original is destroyed before the lookup, so the clip resolved below can only be the
        // one read from the file.
        DestroyObjectNoChecks(stored);
    }
    AudioClip* clip = dynamic_cast<AudioClip*>(
        PPtrResolve(PersistentManagerInstance().InstanceIdFor(folder.Path() + "/clips.assets", 1)));
    ASSERT_NE(clip, nullptr);
    ASSERT_NE(clip->GetSound(), nullptr);
    EXPECT_TRUE(clip->GetAudioData().empty()) << "the decoded sample dropped its bytes";
    m_Manager->ReloadAudioKit();
    ASSERT_NE(clip->GetSound(), nullptr) << "reread from its file";
    EXPECT_EQ(clip->GetSampleCount(), 100u);
    // The clip goes first, while the persistent manager and the base directory it was loaded
    // through still exist.
    DestroyObjectNoChecks(clip);
    PersistentManager::DestroyGlobal();
    ClearBaseDirectory();
}

// A read that starts inside the clip and runs over its end wraps round: 10 frames from 95 give 95
// to 99, then 0 to 4. A read longer than the whole clip is instead limited to one clip length,
// with a warning.
TEST_F(AudioTest, GetDataReadingPastTheEndContinuesFromTheStart)
{
    AudioClip* clip = NewClipFromBytes(RampWav(100), kAudioTypeWAV, 0);
    // The ramp has no negative values, so any -1 left in the buffer marks an element that was not
    // written.
    std::vector<float> out(10, -1.0f);
    EXPECT_EQ(clip->GetData(out.data(), 10, 95), qaudio::OK);
    const int expected[] = {95, 96, 97, 98, 99, 0, 1, 2, 3, 4};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(out[i], expected[i] / 32768.0f) << i;

    LogCapture log;
    std::vector<float> all(150, -1.0f);
    // 150 frames are asked of a 100-frame clip: elements 0 to 99 are filled and 100 to 149 keep
    // their -1.
    clip->GetData(all.data(), 150, 0);
    EXPECT_TRUE(HasText(log, "Data longer than the AudioClip: clip. 100 sample(s) copied"));
    EXPECT_EQ(all[99], 99 / 32768.0f);
    EXPECT_EQ(all[100], -1.0f) << "only the clip's length is written";
}

// Writing, unlike reading, does not wrap. From frame 50 of 120 only 70 of the 100 values fit, so
// 30 are discarded and the start of the clip keeps its ramp.
TEST_F(AudioTest, SetDataCutsAtTheEndAndSaturatesFullScale)
{
    int frames = 120;
    AudioClip* clip = NewClipFromBytes(RampWav(frames), kAudioTypeWAV, 0);
    std::vector<float> ones(100, 1.0f);
    // Negative full scale maps to -32768 and reads back as exactly -1.0. Positive full scale would
    // be 32768, one more than 16 bits can hold, so the two ends need separate checks.
    ones[0] = -1.0f;
    LogCapture log;
    EXPECT_EQ(clip->SetData(ones.data(), 100, 50), qaudio::OK);
    EXPECT_TRUE(HasText(log, "Data too long to fit the audioclip: clip. 30 sample(s) discarded"));
    std::vector<float> back(120);
    clip->GetData(back.data(), 120, 0);
    EXPECT_EQ(back[49], 49 / 32768.0f) << "before the offset: untouched";
    EXPECT_EQ(back[50], -1.0f);
    EXPECT_EQ(back[51], 32767.0f / 32768.0f) << "+1.0 stores 32767, not -32768";
    EXPECT_EQ(back[119], 32767.0f / 32768.0f);
}

// Frame offsets whose byte offsets pass 32 bits must fail the lock, not wrap
// round to some other frame of the clip.
TEST_F(AudioTest, SampleAccessAtOffsetsFarPastTheEndTouchesNothing)
{
    // Values start at 1, so every sample is non-zero and differs from its neighbours; a stray
    // write anywhere in the clip shows up.
    std::vector<float> ramp;
    for (int i = 0; i < 2 * 100; ++i)
        ramp.push_back((float)(i + 1) / 32768.0f);
    AudioClip* clip = NewClipFromBytes(BuildWavFile(ramp, 2, 44100, WavSampleFormat::kPcm16), kAudioTypeWAV, 0);
    ASSERT_EQ(clip->GetChannelCount(), 2);
    // A 16-bit stereo frame is 4 bytes. In 32 bits, 1 << 30 frames would become byte 0, a valid
    // place in the clip, and 3 << 29 would become 0x80000000; -1 and 0x7FFFFFFF would both become
    // -4.
    const int readOffsets[] = {-1, 1 << 30, 3 << 29, 0x7FFFFFFF};
    for (int offset : readOffsets)
    {
        LogCapture log;
        // Four frames of two channels make 8 floats; the offsets and counts passed to the clip are
        // in frames, not samples.
        std::vector<float> out(8, -1.0f);
        EXPECT_NE(clip->GetData(out.data(), 4, offset), qaudio::OK) << offset;
        EXPECT_EQ(out, std::vector<float>(8, -1.0f)) << offset;
    }
    // The second offset also overflows when the length is added: 0xFFFFFFFB + 10 is 5 in 32 bits,
    // so an end check done in that width would pass.
    const unsigned int writeOffsets[] = {1u << 30, 0xFFFFFFFFu - 4, 0x80000000u};
    for (unsigned int offset : writeOffsets)
    {
        LogCapture log;
        std::vector<float> ones(20, 1.0f);
        clip->SetData(ones.data(), 10, offset);
        std::vector<float> back(200);
        // All 100 frames are read back, because a wrapped write could land anywhere in the clip
        // and not only at its start.
        clip->GetData(back.data(), 100, 0);
        for (int i = 0; i < 200; ++i)
            ASSERT_EQ(back[i], (float)(i + 1) / 32768.0f) << "offset " << offset << " sample " << i;
    }
}

TEST_F(AudioTest, StreamedClipsRefuseSampleAccess)
{
    std::string ogg = EncodeOggVorbis(MakeSineTone(441.0, 0.5f, 44100, 1, 4410), 1, 44100);
    AudioClip* clip = NewClipFromBytes(ogg, kAudioTypeOggVorbis, 1);
    // The refusals below depend on the clip really being a stream, so this precondition stops the
    // test if the mode choice changes.
    ASSERT_TRUE(clip->CalculateMode() & kAudioModeCreateStream);
    std::vector<float> data(10, 0.5f);
    LogCapture log;
    clip->SetData(data.data(), 10, 0);
    clip->GetData(data.data(), 10, 0);
    EXPECT_TRUE(HasText(log, "Cannot set data on streamed sample"));
    EXPECT_TRUE(HasText(log, "Cannot get data from streamed sample"));
    // The buffer held 0.5 before the call, so a refused read must leave the caller's data alone
    // and not clear it.
    EXPECT_EQ(data[0], 0.5f);
}

// The WAV sits between 64 filler bytes and a tail, so both the offset and the length have to be
// respected. In load mode 2 a WAV held in memory becomes a decoded sample, but the same type and
// mode with a stream resource must give a stream.
TEST_F(AudioTest, AStreamedResourceIsReadFromItsFileAtItsOffset)
{
    TemporaryFolder folder;
    std::string wav = RampWav(300);
    // The path is kept outside the inner scope, whose end closes the file and flushes its bytes
    // before the clip opens it.
    std::string path = folder.Path() + "/level0.resS";
    {
        std::ofstream file(path, std::ios::binary);
        file << std::string(64, 'x') << wav << "trailing";
    }
    AudioClip* clip = static_cast<AudioClip*>(Object::CreateByClassID(kClassAudioClip, 0, kMemBaseObject, kCreateObjectDefault));
    // No bytes are stored in the clip itself; the resource set on the next line is its only source
    // of sound.
    clip->SetStoredForm(0, kAudioTypeWAV, false, false, 2, nullptr, 0);
    clip->SetStreamResource(path, 64, (uint32_t)wav.size());
    ASSERT_TRUE(clip->LoadSound());
    EXPECT_TRUE(clip->CalculateMode() & kAudioModeCreateStream);
    EXPECT_EQ(clip->GetSampleCount(), 300u);
    EXPECT_EQ(clip->GetStreamInstances().size(), 1u);
}

// Sources playing one streamed clip cannot share an instance, so three plays need three. The count
// is three and not four because the instance made at loading serves one of them. Stopping a source
// returns its instance to the pool, and the fourth play takes that one without disturbing the two
// still playing.
TEST_F(AudioTest, StreamPlaysTakeOneInstanceEachAndReuseAStoppedOne)
{
    std::string ogg = EncodeOggVorbis(MakeSineTone(441.0, 0.5f, 44100, 1, 44100), 1, 44100);
    AudioClip* clip = NewClipFromBytes(ogg, kAudioTypeOggVorbis, 2);
    std::vector<AudioSource*> sources;
    for (const char* name : {"a", "b", "c"})
    {
        sources.push_back(NewSource(name, clip));
        sources.back()->Play();
    }
    ASSERT_EQ(clip->GetStreamInstances().size(), 3u);
    for (AudioSource* source : sources)
        EXPECT_TRUE(source->IsPlaying());
    sources[1]->Stop(true);
    AudioSource* fourth = NewSource("d", clip);
    fourth->Play();
    EXPECT_EQ(clip->GetStreamInstances().size(), 3u) << "the stopped one's pair is reused";
    EXPECT_TRUE(fourth->IsPlaying());
    EXPECT_TRUE(sources[0]->IsPlaying());
    EXPECT_TRUE(sources[2]->IsPlaying());
}

TEST_F(AudioTest, WebClipsByTypeAndURL)
{
    struct Case
    {
        const char* url;
        bool stream;
        int type;
        bool accepted;
        // Null for the accepted rows; otherwise text that the log must contain, which may be just
        // part of the message.
        const char* message;
    } cases[] = {
        {"http://host/a/sound", false, 0, false,
         "Unable to determine the audio type from the URL (http://host/a/sound) . Please specify the type."},
        {"http://host/a.b/sound", false, 0, false, "Unable to determine the audio type"},
        {"http://host/song.xm", true, 0, false, "Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime"},
        {"http://host/song.OGG", false, 0, false, "Streaming of 'ogg' on this platform is not supported"},
        {"http://host/song.ogg", false, 13, true, nullptr},
        {"http://host/song.wav", false, 0, true, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        TestWWWBackend* download = new TestWWWBackend(c.url);
        // Made anew for each row, so a message logged for one URL cannot satisfy the check of the
        // next.
        LogCapture log;
        AudioClip* clip = IAudioInstance() != nullptr
                              ? IAudioInstance()->CreateAudioClipFromWWW(download, false, c.stream, false, c.type)
                              : nullptr;
        EXPECT_EQ(clip != nullptr, c.accepted);
        if (c.message != nullptr)
        {
            EXPECT_TRUE(HasText(log, c.message));
        }
        if (clip != nullptr)
        {
            EXPECT_EQ(clip->GetWWW(), download);
            // One reference belongs to the test and the other to the clip, which needs the
            // download for as long as it lives.
            EXPECT_EQ(download->ReferenceCount(), 2);
            EXPECT_FALSE(clip->IsReadyToPlay()) << "nothing has arrived";
            DestroyObjectNoChecks(clip);
        }
        // Gives up the test's own reference, on refused rows as well, where no clip was made.
        download->DropReference();
    }
}

// The download arrives in two parts with a render after each. The clip must turn playable with the
// first part alone, and the playing channel must pick up the second without being restarted.
TEST_F(AudioTest, AStreamedDownloadBecomesPlayableAsItArrives)
{
    std::string wav = BuildWavFile(MakeSineTone(441.0, 0.5f, 44100, 1, 44100), 1, 44100, WavSampleFormat::kPcm16);
    TestWWWBackend* download = new TestWWWBackend("http://host/tone.wav");
    AudioClip* clip = IAudioInstance()->CreateAudioClipFromWWW(download, false, true, false, 0);
    ASSERT_NE(clip, nullptr);
    EXPECT_FALSE(clip->IsReadyToPlay()) << "no byte yet: the kit's open answers not ready";
    // The tone has 44100 frames of 2 bytes, 88200 bytes in all, so 4096 bytes hold the header and
    // fewer than 2048 frames.
    download->DeliverNow(wav.substr(0, 4096), 0);
    EXPECT_TRUE(clip->IsReadyToPlay());
    AudioSource* source = NewSource("web", clip);
    source->Play();
    ASSERT_NE(source->GetChannel(), nullptr);
    std::vector<float> first = Render(1024);
    download->DeliverNow(wav.substr(4096), 1);
    std::vector<float> rest = Render(8192);
    EXPECT_NEAR(PeakOfChannel(rest, 0), 0.5f, 0.02f) << "the tone plays once its bytes are there";
    // Teardown runs from the user to the source of the data: the channel stops, then the clip
    // goes, then the test lets go of the download.
    source->Stop(true);
    DestroyObjectNoChecks(clip);
    download->DropReference();
}

namespace
{
// The read sizes requested from the script functions, in call order. RecordingRead adds them as
// positive numbers and ThrowingRead as negative ones, so a test can see which function ran.
std::vector<int>& Pieces()
{
    static std::vector<int> pieces;
    return pieces;
}
// The read functions run on whatever thread the kit reads from, so they lock before appending.
// Tests that start a reader look at the list only after joining it.
std::mutex gPiecesMutex;

bool RecordingRead(AudioClip&, float* destination, int count)
{
    std::lock_guard<std::mutex> lock(gPiecesMutex);
    Pieces().push_back(count);
    // 0.25 can be told apart from both the -1 that marks an untouched buffer and the 0 of silence.
    for (int i = 0; i < count; ++i)
        destination[i] = 0.25f;
    return true;
}

// Returning false is how a script exception is reported to the caller. The destination is left
// unwritten, so whatever ends up in the kit's buffer was put there by the code under test.
bool ThrowingRead(AudioClip&, float*, int count)
{
    std::lock_guard<std::mutex> lock(gPiecesMutex);
    Pieces().push_back(-count);
    return false;
}

std::atomic<int> gPositions{0};
bool RecordingPosition(AudioClip&, int position)
{
    gPositions = position;
    return true;
}

// The pointer is only a non-null token: FakeDetach ignores it, and no Mono runtime is needed.
MonoThread* FakeAttach(MonoDomain*) { return reinterpret_cast<MonoThread*>(0x20); }
void FakeDetach(MonoThread*) {}

// Replaces the script side with plain functions, so script clips can be read without a scripting
// runtime. The functions are installed after the base has set up audio and removed before it tears
// audio down, so nothing in that teardown can call into them.
class AudioScriptClipTest : public AudioTest
{
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        // The list is static and outlives each test, so sizes left by an earlier one must be
        // cleared.
        Pieces().clear();
        SetAudioClipScriptCalls({RecordingRead, RecordingPosition});
        SetScriptingThreadAttachFunctions(FakeAttach, FakeDetach);
    }
    void TearDown() override
    {
        SetAudioClipScriptCalls({nullptr, nullptr});
        SetScriptingThreadAttachFunctions(nullptr, nullptr);
        AudioTest::TearDown();
    }
    AudioClip* NewScriptClip(bool stream)
    {
        AudioClip* clip =
            static_cast<AudioClip*>(Object::CreateByClassID(kClassAudioClip, 0, kMemBaseObject, kCreateObjectDefault));
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns a pointer.
        EXPECT_TRUE(clip->InitUserClip("script", 44100, 2, 44100, false, stream));
        return clip;
    }
    // A kit read of bytes from another thread, as the mixer would make it.
    std::vector<float> ReadOnAnotherThread(AudioClip* clip, unsigned int floats)
    {
        std::vector<float> buffer(floats, -1.0f);
        // Each call uses a fresh thread, which is not yet attached to scripting; the callback has
        // to attach it before it can call the script.
        std::thread reader([&] {
            // The callback takes its length in bytes, so 10000 floats are passed as 40000.
            AudioClipPCMReadCallback(clip->GetSound(), buffer.data(), floats * sizeof(float));
        });
        // The thread writes into the local buffer by reference, so it must finish before the
        // buffer is returned.
        reader.join();
        return buffer;
    }
};
} // namespace

// A script read gets at most 4096 floats, so the request for 10000 is split into 4096 + 4096 +
// 1808. Checking the first and last elements shows that the pieces cover the buffer from end to
// end.
TEST_F(AudioScriptClipTest, ReadsAreServedInPiecesOfTheSharedArray)
{
    AudioClip* clip = NewScriptClip(true);
    ASSERT_NE(clip->GetSound(), nullptr);
    EXPECT_EQ(clip->GetFormat(), kSampleFormatFloat);
    std::vector<float> out = ReadOnAnotherThread(clip, 10000);
    EXPECT_EQ(Pieces(), (std::vector<int>{4096, 4096, 1808}));
    EXPECT_EQ(out.front(), 0.25f);
    EXPECT_EQ(out.back(), 0.25f);

    AudioClipPCMSetPositionCallback(clip->GetSound(), 0, 321, qaudio::TIMEUNIT_PCM);
    EXPECT_EQ(gPositions.load(), 321);
}

// 5000 floats would take two pieces, 4096 and 904. The first one fails, so the second is not
// requested, and the buffer keeps its -1 values even where the failed piece would have gone.
TEST_F(AudioScriptClipTest, AThrowLeavesTheKitBufferAsItWas)
{
    SetAudioClipScriptCalls({ThrowingRead, RecordingPosition});
    AudioClip* clip = NewScriptClip(true);
    std::vector<float> out = ReadOnAnotherThread(clip, 5000);
    EXPECT_EQ(Pieces(), (std::vector<int>{-4096})) << "no further piece after a throw";
    EXPECT_EQ(out.front(), -1.0f);
    EXPECT_EQ(out.back(), -1.0f);
}

TEST_F(AudioScriptClipTest, AFifthThreadReadsSilenceWithoutCallingTheScript)
{
    AudioClip* clip = NewScriptClip(true);
    // Counts the four attached threads, so the read below starts only once all of them hold their
    // attachment.
    std::latch attached(4);
    std::latch release(1);
    std::vector<std::thread> holders;
    for (int i = 0; i < 4; ++i)
        holders.emplace_back([&] {
            ScriptingThreadAttach(nullptr);
            attached.count_down();
            release.wait();
            // Each holder detaches itself, leaving the attachments free for the tests that follow.
            ScriptingThreadDetach();
        });
    attached.wait();
    std::vector<float> out = ReadOnAnotherThread(clip, 256);
    // Has to come before the joins: the holders wait on this latch and would otherwise never end.
    release.count_down();
    for (std::thread& t : holders)
        t.join();
    EXPECT_TRUE(Pieces().empty());
    // Zeros and not the -1 prefill: when the thread cannot be attached the callback clears the
    // buffer, unlike after a throw, where it leaves it alone.
    EXPECT_EQ(out, std::vector<float>(256, 0.0f));
}

// The other script tests call the callback directly; here a playing source makes the kit do so,
// for a clip that is not streamed. The mixed peak of 0.25 shows that the script's values reach the
// output.
TEST_F(AudioScriptClipTest, TheKitPullsAScriptClipThroughItsCallback)
{
    AudioClip* clip = NewScriptClip(false);
    AudioSource* source = NewSource("script", clip);
    source->Play();
    std::vector<float> mixed = Render(2048);
    EXPECT_FALSE(Pieces().empty());
    for (int piece : Pieces())
        EXPECT_LE(piece, 4096);
    EXPECT_NEAR(PeakOfChannel(mixed, 0), 0.25f, 0.001f);
}

TEST_F(AudioScriptClipTest, ASizePastThirtyTwoBitsIsRefusedNotWrapped)
{
    AudioClip* clip =
        static_cast<AudioClip*>(Object::CreateByClassID(kClassAudioClip, 0, kMemBaseObject, kCreateObjectDefault));
    struct Case
    {
        int frames, channels;
        // One clip is used for all rows. A refused size must leave it without a sound, and the
        // last row, 44100 x 2 x 4 = 352800 bytes, shows that earlier refusals do not stop a valid
        // size from working.
        bool made;
    } cases[] = {
        // 2 x 2^29 x 4 bytes is 2^32: in 32 bits it would be an empty clip.
        {1 << 29, 2, false},
        {INT32_MAX, 8, false},
        {-1, 2, false},
        {44100, 2, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.frames << " x " << c.channels);
        EXPECT_EQ(clip->InitUserClip("script", c.frames, c.channels, 44100, false, true), c.made);
        EXPECT_EQ(clip->GetSound() != nullptr, c.made);
    }
}
