// The stored forms of the audio manager (seven settings), the audio source
// (type version 3, with its three curves) and the audio clip (version 4, with
// the streamed-resource place of its bytes): bytes at hand-computed offsets,
// round trips and the type trees.
#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioManager.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/scene/tests/ObjectTestClasses.h"
#include "runtime/scene/tests/SerializeTestSupport.h"
#include "runtime/transfer/ResourceImage.h"

#include <gtest/gtest.h>

#include <cmath>

#include <cstring>

namespace
{
// Registers just the classes these tests need, so each one starts from a registry holding the
// audio classes and their bases. No audio manager is put in a slot and no kit is started; the
// tests only write, read and describe objects.
class AudioStoredFormTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        RegisterTestClassCallbacks();
        RegisterGlobalGameManagerClassCallbacks();
        RegisterClass_GameObject();
        RegisterClass_Component();
        RegisterClass_Behaviour();
        RegisterClass_NamedObject();
        RegisterClass_AudioManager();
        RegisterClass_AudioBehaviour();
        RegisterClass_AudioSource();
        RegisterClass_AudioClip();
        RegisterAllClasses();
        InitializeAllClasses();
    }
};

// Copies through memcpy because a stored offset need not suit the alignment of T. The range check
// is non-fatal and the copy runs after it either way, so callers pin the size with ASSERT_EQ
// before reading by offset.
template<class T>
T At(const std::string& bytes, size_t offset)
{
    T value;
    EXPECT_LE(offset + sizeof(T), bytes.size());
    memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// Gives the raw in-memory bytes of the floats, 4 each with nothing between them, to compare with a
// stored range. Eight values make the 32 bytes of two curve keys.
std::string Floats(std::initializer_list<float> values)
{
    std::string bytes;
    for (float value : values)
        bytes.append(reinterpret_cast<const char*>(&value), 4);
    return bytes;
}

// Takes the direct children only, in stored order; fields nested inside a child, such as the keys
// of a curve, do not appear.
std::vector<std::string> ChildNames(const TypeTree& tree)
{
    std::vector<std::string> names;
    for (const TypeTree& child : tree.m_Children)
        names.push_back(child.m_Name.c_str());
    return names;
}
} // namespace

TEST_F(AudioStoredFormTest, ManagerStoresSixWordsAndOneByteInOrder)
{
    AudioManager* manager = NewTestObject<AudioManager>(kClassAudioManager);
    std::string defaults = WriteWithBody(*manager);
    // Four floats (16 bytes), two integers (8) and the flag make 25 bytes. Comparing the whole
    // string also shows that no padding follows the flag.
    EXPECT_EQ(defaults, Floats({1.0f, 1.0f, 347.0f, 1.0f}) + Words({2, 0}) + std::string(1, '\0'));

    AudioManagerSettings& s = manager->Settings();
    // Every value differs from its default and from its neighbours, so a setting that is skipped
    // or swapped with another changes the bytes checked below.
    s.volume = 0.5f;
    s.rolloffScale = 2.0f;
    s.speedOfSound = 340.0f;
    s.dopplerFactor = 0.25f;
    s.defaultSpeakerMode = 7;
    s.dspBufferSize = 512;
    s.disableAudio = true;
    std::string stored = WriteWithBody(*manager);
    ASSERT_EQ(stored.size(), 25u);
    EXPECT_EQ(At<float>(stored, 0), 0.5f);
    EXPECT_EQ(At<float>(stored, 4), 2.0f);
    EXPECT_EQ(At<float>(stored, 8), 340.0f);
    EXPECT_EQ(At<float>(stored, 12), 0.25f);
    EXPECT_EQ(At<int32_t>(stored, 16), 7);
    EXPECT_EQ(At<int32_t>(stored, 20), 512);
    EXPECT_EQ(stored[24], 1);

    AudioManager* loaded = NewTestObject<AudioManager>(kClassAudioManager);
    // The read reports how many bytes it used. Equality with the stored size catches a reader that
    // stops early, which comparing fields alone could miss.
    EXPECT_EQ(ReadWithBody(*loaded, stored), stored.size());
    // Writing the loaded object again compares all seven settings at once, without naming them.
    EXPECT_EQ(WriteWithBody(*loaded), stored);

    TypeTree layout;
    BuildObjectLayout(*manager, layout, 0);
    EXPECT_EQ(layout.m_Type, "AudioManager");
    // The names are part of the type tree and are matched literally, including those with spaces,
    // so tidying one up changes the layout.
    EXPECT_EQ(ChildNames(layout), (std::vector<std::string>{"m_Volume", "Rolloff Scale", "m_SpeedOfSound", "Doppler Factor",
                                                            "Default Speaker Mode", "m_DSPBufferSize", "m_DisableAudio"}));
    EXPECT_EQ(layout.m_Children.front().m_MetaFlag, (uint32_t)kMetaFlag800);
    EXPECT_EQ(layout.m_Children.back().m_Type, "bool");
}

TEST_F(AudioStoredFormTest, SourceVersion3SettingsSitAtTheirOffsets)
{
    AudioSource* source = NewTestObject<AudioSource>(kClassAudioSource);
    // Runs before the settings are changed. The values set below all lie inside the ranges that
    // SourceConsistencyKeepsTheRanges pins, so they are stored as given.
    source->CheckConsistency();
    AudioSourceSettings& s = source->Settings();
    s.playOnAwake = false;
    s.volume = 0.75f;
    s.pitch = -2.0f;
    s.loop = true;
    s.priority = 200;
    s.dopplerLevel = 3.0f;
    s.minDistance = 2.0f;
    s.maxDistance = 40.0f;
    s.pan = -0.5f;
    s.rolloffMode = 1;
    s.bypassListenerEffects = true;
    std::string stored = WriteWithBody(*source);

    // The behaviour part: the game object reference (8) and the enabled byte padded to 4.
    ASSERT_EQ(stored.size(), 164u);
    // The behaviour part ends at 8 + 4 = 12. The clip reference fills 12 to 19, which puts the
    // play-on-awake byte at 20.
    EXPECT_EQ(At<int32_t>(stored, 12), 0) << "no clip";
    EXPECT_EQ(stored[20], 0) << "play on awake";
    // The single byte at 20 is padded to a word, so the volume starts at 24 rather than 21.
    EXPECT_EQ(At<float>(stored, 24), 0.75f);
    EXPECT_EQ(At<float>(stored, 28), -2.0f);
    // Loop and mute are packed side by side and padded together: bytes 32 and 33, then two of
    // padding before the priority at 36.
    EXPECT_EQ(stored[32], 1) << "loop";
    EXPECT_EQ(stored[33], 0) << "mute";
    EXPECT_EQ(At<int32_t>(stored, 36), 200);
    EXPECT_EQ(At<float>(stored, 40), 3.0f);
    EXPECT_EQ(At<float>(stored, 44), 2.0f);
    EXPECT_EQ(At<float>(stored, 48), 40.0f);
    EXPECT_EQ(At<float>(stored, 52), -0.5f);
    EXPECT_EQ(At<int32_t>(stored, 56), 1);
    // The three bypass flags take bytes 60 to 62, and one byte of padding brings the first curve
    // to 64. Only the middle flag is set, so a changed order would show. The length is given
    // because the text contains zero bytes.
    EXPECT_EQ(std::string(stored, 60, 3), std::string("\0\1\0", 3));
    // Rolloff curve: two keys (0, 1) and (1, 0), then clamp wrap modes.
    EXPECT_EQ(At<int32_t>(stored, 64), 2);
    // A key is 16 bytes: time, value and two more floats, which are 0 here. Two keys therefore run
    // from 68 to 99, and the wrap modes follow at 100.
    EXPECT_EQ(std::string(stored, 68, 32), Floats({0, 1, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(std::string(stored, 100, 8), Words({2, 2}));
    // A curve takes 4 bytes of key count, 16 per key and 8 of wrap modes. The rolloff curve needs
    // 44, so this one starts at 64 + 44 = 108; with one key it needs 28, so the spread starts at
    // 136 and ends at 164, the full size.
    EXPECT_EQ(At<int32_t>(stored, 108), 1) << "pan level: one key";
    EXPECT_EQ(std::string(stored, 112, 16), Floats({0, 1, 0, 0}));
    EXPECT_EQ(At<int32_t>(stored, 136), 1) << "spread: one key";
    EXPECT_EQ(std::string(stored, 140, 16), Floats({0, 0, 0, 0}));

    AudioSource* loaded = NewTestObject<AudioSource>(kClassAudioSource);
    EXPECT_EQ(ReadWithBody(*loaded, stored), stored.size());
    EXPECT_EQ(WriteWithBody(*loaded), stored);

    TypeTree layout;
    BuildObjectLayout(*source, layout, 0);
    EXPECT_EQ(layout.m_Version, 3);
    std::vector<std::string> names = ChildNames(layout);
    // Fatal on a mismatch because the iterator range below relies on the count. Elements 2 to 17
    // are the sixteen names compared; the last two curves are covered by the count alone.
    ASSERT_EQ(names.size(), 2u + 18u) << "the behaviour part's two fields, then ours";
    std::vector<std::string> own(names.begin() + 2, names.begin() + 18);
    EXPECT_EQ(own, (std::vector<std::string>{"m_audioClip", "m_PlayOnAwake", "m_Volume", "m_Pitch", "Loop", "Mute",
                                              "Priority", "DopplerLevel", "MinDistance", "MaxDistance", "Pan2D",
                                              "rolloffMode", "BypassEffects", "BypassListenerEffects",
                                              "BypassReverbZones", "rolloffCustomCurve"}))
        << "then the pan-level and spread curves";
}

TEST_F(AudioStoredFormTest, SourceConsistencyKeepsTheRanges)
{
    // Each row lists the inputs first and then the expected results in the same order, so a new
    // setting needs a column in both halves.
    struct Case
    {
        const char* what;
        float volume, pitch, minDistance, maxDistance;
        int priority;
        float doppler;
        float expectVolume, expectPitch, expectMin, expectMax;
        int expectPriority;
        float expectDoppler;
    } cases[] = {
        {"in range", 0.5f, 1.5f, 2.0f, 10.0f, 10, 2.0f, 0.5f, 1.5f, 2.0f, 10.0f, 10, 2.0f},
        {"above", 3.0f, 9.0f, 5.0f, 4.0f, 300, 7.0f, 1.0f, 3.0f, 5.0f, 5.0f + 0.000001f, 255, 5.0f},
        {"below", -1.0f, -9.0f, -2.0f, -1.0f, -4, -1.0f, 0.0f, -3.0f, 0.0f, 0.000001f, 0, 0.0f},
        // Stored bytes that are no number get the defaults: a clamp keeps a NaN.
        {"not a number", NAN, NAN, NAN, NAN, 10, NAN, 1.0f, 1.0f, 1.0f, 500.0f, 10, 1.0f},
        // Infinite distances too (no rolloff can be had from them); other infinities clamp.
        {"infinite", INFINITY, -INFINITY, INFINITY, INFINITY, 10, INFINITY, 1.0f, -3.0f, 1.0f, 500.0f, 10, 5.0f},
    };
    // The "above" and "below" rows also pin the order of the distance checks. The minimum is
    // clamped first and the maximum is then raised just above it: -2 and -1 become 0 and 0.000001,
    // whereas a test against the unclamped -2 would have let -1 stand.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AudioSourceSettings s;
        s.volume = c.volume;
        s.pitch = c.pitch;
        s.minDistance = c.minDistance;
        s.maxDistance = c.maxDistance;
        s.priority = c.priority;
        s.dopplerLevel = c.doppler;
        // A value of 4 lies outside 0 to 1 and must come back as 1 in every row, whatever the
        // other settings hold. Default settings already have a key here to change.
        s.panLevelCustomCurve.GetKeys()[0].value = 4.0f;
        s.CheckConsistency();
        // The comparisons are exact, which also covers the not-a-number row: a NaN is unequal to
        // everything, itself included, so one that was kept would fail.
        EXPECT_EQ(s.volume, c.expectVolume);
        EXPECT_EQ(s.pitch, c.expectPitch);
        EXPECT_EQ(s.minDistance, c.expectMin);
        EXPECT_EQ(s.maxDistance, c.expectMax);
        EXPECT_EQ(s.priority, c.expectPriority);
        EXPECT_EQ(s.dopplerLevel, c.expectDoppler);
        EXPECT_EQ(s.panLevelCustomCurve.GetKey(0).value, 1.0f) << "a single key is kept in 0 to 1";
        EXPECT_EQ(s.rolloffCustomCurve.GetKeyCount(), 2);
    }
}

TEST_F(AudioStoredFormTest, ClipVersion4StoresItsBytesAligned)
{
    AudioClip* clip = NewTestObject<AudioClip>(kClassAudioClip);
    clip->SetObjectName("tone");
    const uint8_t bytes[] = {'R', 'I', 'F', 'F', 9};
    // The arguments are format, type, 3D, hardware decoding, load mode and the bytes. Five bytes
    // are used because they do not fill whole words, so the padding after the data shows in the
    // size.
    clip->SetStoredForm(2, 20, false, true, 1, bytes, sizeof(bytes));
    std::string stored = WriteWithBody(*clip);
    // "tone" (4 + 4), format, type, two flags padded, load mode, 5 bytes padded to 8.
    ASSERT_EQ(stored.size(), 8u + 4 + 4 + 4 + 4 + 4 + 8);
    EXPECT_EQ(At<int32_t>(stored, 8), 2);
    EXPECT_EQ(At<int32_t>(stored, 12), 20);
    EXPECT_EQ(stored[16], 0) << "2D";
    EXPECT_EQ(stored[17], 1) << "hardware decoding";
    EXPECT_EQ(At<int32_t>(stored, 20), 1);
    EXPECT_EQ(At<int32_t>(stored, 24), 5);
    // The data starts after its count at 24, so it fills 28 to 32, and three bytes of padding end
    // the 36-byte form.
    EXPECT_EQ(std::string(stored, 28, 5), std::string("RIFF\x09", 5));

    AudioClip* loaded = NewTestObject<AudioClip>(kClassAudioClip);
    EXPECT_EQ(ReadWithBody(*loaded, stored), stored.size());
    EXPECT_EQ(WriteWithBody(*loaded), stored);
    EXPECT_EQ(loaded->GetType(), 20);
    EXPECT_FALSE(loaded->Is3D());

    TypeTree layout;
    BuildObjectLayout(*clip, layout, 0);
    EXPECT_EQ(layout.m_Version, 4);
    EXPECT_EQ(ChildNames(layout), (std::vector<std::string>{"m_Name", "m_Format", "m_Type", "m_3D", "m_UseHardware",
                                                            "m_Stream", "m_AudioData"}));
    EXPECT_EQ(std::next(layout.m_Children.begin())->m_MetaFlag, (uint32_t)kMetaFlag10);
    EXPECT_EQ(layout.m_Children.back().m_Type, "vector");
}

TEST_F(AudioStoredFormTest, StreamedClipOfAFileWithAStreamImageReadsSizeAndOffset)
{
    // Streaming needs both load mode 2 and an image on the cursor. The second and third rows each
    // take away one of the two and expect the bytes inline.
    struct Case
    {
        const char* what;
        int32_t loadMode;
        bool image;
        bool streamed;
    } cases[] = {
        {"stream with an image", 2, true, true},
        {"stream without an image", 2, false, false},
        {"compressed with an image", 1, true, false},
    };
    // The stored form is 28 bytes in every row, and the word at 20 is 4 each time. A streamed read
    // takes it as the size with an offset after it, any other as the count of an array, so only
    // the reader's choice tells them apart.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // No name, format 0, type 14, 3D, no hardware, the load mode, then the
        // place of the bytes: (size 4, offset 64) or a 4-byte array "abcd".
        std::string stored = Words({0, 0, 14}) + std::string("\1\0\0\0", 4) + Words({c.loadMode, 4}) +
                             (c.streamed ? Words({64}) : std::string("abcd"));
        // The cursor is given the address of this image, so it has to outlive the read.
        ResourceImage image("level0.resS", true);
        TestMemoryBlocks blocks(stored, 16);
        BinaryReadTransfer read(0);
        read.GetCursor().Begin(blocks.Reader(), 0, stored.size());
        if (c.image)
            read.GetCursor().SetResourceImages(nullptr, nullptr, &image);
        AudioClip* clip = NewTestObject<AudioClip>(kClassAudioClip);
        clip->SerializeRead(read);
        // Having used all 28 bytes shows that the reader took the right branch to its end.
        EXPECT_EQ(read.GetCursor().EndReading(), stored.size());
        EXPECT_FALSE(read.GetCursor().HasActiveResourceImage()) << "the cursor is left as it was";
        if (c.streamed)
        {
            EXPECT_EQ(clip->GetStreamResourceSize(), 4u);
            EXPECT_EQ(clip->GetStreamResourceOffset(), 64u);
            EXPECT_EQ(clip->GetStreamResourcePath(), "level0.resS");
            EXPECT_TRUE(clip->GetAudioData().empty());
        }
        else
        {
            // An empty path marks a clip that holds its own bytes, the reverse of the streamed
            // case, where the path is set and the data is empty.
            EXPECT_TRUE(clip->GetStreamResourcePath().empty());
            EXPECT_EQ(std::string(clip->GetAudioData().begin(), clip->GetAudioData().end()), "abcd");
        }
    }
}
