// Script-made clips through the embedded runtime: the kit's reads reach the
// clip's real managed reader (on a foreign thread, which is attached for the
// call, and on the thread that renders), and a reader that throws is logged
// with nothing of its array written.
#include "runtime/audio/tests/AudioTestFixture.h"

#include "runtime/audio/AudioClipScriptCallbacks.h"
#include "runtime/core/files/BaseDirectory.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/ScriptingRuntime.h"

#include <thread>

namespace
{
// Runs script-made clips through the embedded Mono runtime, which is started at most once per
// process. For each test the fixture then creates a script manager, loads the assemblies, looks up
// the managed class ClipScripts and calls its Reset. NewScriptClip ties a native clip to a managed
// wrapper and has ClipScripts set up the reader. The tests trigger reads from a new thread or by
// rendering, then check the sample buffers and the static fields in which ClipScripts records its
// calls.
bool StartRuntimeOnce()
{
    // A function static runs its initializer a single time. A failed start is remembered as well,
    // so later tests get the same false without another try.
    static const bool started = [] {
        EngineString managed = EngineString(QORTA_AUDIO_FIXTURES) + "/Managed";
        return InitializeScriptingRuntime({managed, GetScriptingHostInstallation().classLibraryDirectory}, managed);
    }();
    return started;
}

class AudioManagedScriptClipTest : public AudioTest
{
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        ASSERT_TRUE(StartRuntimeOnce());
        SetBaseDirectory(QORTA_AUDIO_FIXTURES);
        // The registration comes before CreateByClassID, which looks the manager up by its class
        // id.
        RegisterClassCallbacks(kClassMonoManager, MonoManager::RegisterClass, nullptr, nullptr, nullptr);
        RegisterAllClasses();
        m_Scripts = static_cast<MonoManager*>(Object::CreateByClassID(kClassMonoManager, 0, kMemScriptManager, 0));
        m_Scripts->SetAssemblyNames({"QortaEngine.dll", "", "AudioFixture.dll"});
        // The reload reports every engine method it misses: not this test's business.
        testing::internal::CaptureStdout();
        int reloaded = m_Scripts->ReloadAssembly();
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(reloaded, kReloadSucceeded);
        // The global pointer has to name this test's manager, not one from an earlier test.
        ASSERT_EQ(MonoManagerPointer(), m_Scripts);
        m_Fixture = m_Scripts->FindClass("AudioFixture.dll", "AudioFixture", "ClipScripts");
        ASSERT_NE(m_Fixture, nullptr);
        // The read count is a static of the managed class and is compared with exact numbers, so
        // each test begins with a reset.
        CallFixture("Reset", nullptr);
    }

    void TearDown() override
    {
        AudioTest::TearDown();
        ClearBaseDirectory();
    }

    // Finds the method by name and parameter count, one if a clip is given and none otherwise. A
    // managed exception comes back through the last argument of the invoke. A failed ASSERT here
    // leaves this helper, not the test that called it.
    void CallFixture(const char* method, MonoObject* clip)
    {
        MonoMethod* found = mono_class_get_method_from_name(m_Fixture, method, clip != nullptr ? 1 : 0);
        ASSERT_NE(found, nullptr) << method;
        void* arguments[] = {clip};
        MonoObject* exception = nullptr;
        mono_runtime_invoke(found, nullptr, clip != nullptr ? arguments : nullptr, &exception);
        ASSERT_EQ(exception, nullptr) << method;
    }

    // Mono copies the raw field value into T, so T has to match the managed field's type.
    template<class T>
    T Static(const char* name)
    {
        T value{};
        MonoClassField* field = mono_class_get_field_from_name(m_Fixture, name);
        mono_field_static_get_value(mono_class_vtable(mono_domain_get(), m_Fixture), field, &value);
        return value;
    }

    // A clip made by a script: its managed object first, then its samples.
    AudioClip* NewScriptClip(const char* reader, bool stream)
    {
        AudioClip* clip =
            static_cast<AudioClip*>(Object::CreateByClassID(kClassAudioClip, 0, kMemBaseObject, kCreateObjectDefault));
        MonoObject* wrapper = ScriptObjectNew(m_Scripts->FindClass("QortaEngine.dll", "QortaEngine", "AudioClip"));
        AttachManagedWrapper(wrapper, clip);
        // The reader is hooked up before InitUserClip, so any read made during the set-up already
        // finds it.
        if (reader != nullptr)
            CallFixture(reader, wrapper);
        EXPECT_TRUE(clip->InitUserClip("script", 44100, 1, 44100, false, stream));
        return clip;
    }

    std::vector<float> ReadOnAnotherThread(AudioClip* clip, unsigned int floats)
    {
        // Filled with -1 so that untouched samples can be told from silence, which is 0.
        std::vector<float> buffer(floats, -1.0f);
        // The callback takes its length in bytes, hence the factor. Joining before the return
        // keeps the captured locals alive for the whole read.
        std::thread reader([&] { AudioClipPCMReadCallback(clip->GetSound(), buffer.data(), floats * sizeof(float)); });
        reader.join();
        return buffer;
    }

    MonoManager* m_Scripts = nullptr;
    MonoClass* m_Fixture = nullptr;
};
} // namespace

TEST_F(AudioManagedScriptClipTest, AForeignThreadReadsTheManagedReaderInPieces)
{
    AudioClip* clip = NewScriptClip("UseRamp", true);
    ASSERT_NE(clip->GetPCMReaderMethod(), nullptr);
    std::vector<float> out = ReadOnAnotherThread(clip, 5000);
    // The read is cut into pieces of at most 4096 samples: 5000 becomes 4096 and then 904.
    EXPECT_EQ(Static<int>("Reads"), 2);
    EXPECT_EQ(Static<int>("LastLength"), 5000 - 4096) << "the script sees only the samples it is to write";
    // The ramp has to run on across the cut: sample 4096 is 4096 / 65536 = 0.0625. Dividing by a
    // power of two is exact in float here, so equality can be asked for.
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], (float)i / 65536.0f) << "sample " << i;

    std::thread positioner([&] { AudioClipPCMSetPositionCallback(clip->GetSound(), 0, 77, qaudio::TIMEUNIT_PCM); });
    positioner.join();
    EXPECT_EQ(Static<int>("LastPosition"), 77);
}

TEST_F(AudioManagedScriptClipTest, AThrowingReaderIsLoggedAndWritesNothing)
{
    AudioClip* clip = NewScriptClip("UseThrowing", true);
    LogCapture log;
    std::vector<float> out = ReadOnAnotherThread(clip, 5000);
    EXPECT_EQ(Static<int>("Reads"), 1) << "no further piece after a throw";
    // All 5000 samples keep the -1 fill: neither the piece that threw nor the 904 samples after it
    // were written.
    EXPECT_EQ(out, std::vector<float>(5000, -1.0f));
    bool logged = false;
    for (const CapturedConsoleLine& line : log.Lines())
        logged = logged || line.text.find("reader failed") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(AudioManagedScriptClipTest, ASourcePlaysWhatTheManagedReaderWrites)
{
    AudioClip* clip = NewScriptClip("UseRamp", false);
    AudioSource* source = NewSource("script", clip);
    source->Play();
    std::vector<float> mixed = Render(1024);
    EXPECT_GT(Static<int>("Reads"), 0);
    // The first 1024 ramp samples reach just 1023 / 65536, about 0.016, so the test asks for no
    // more than a peak above zero.
    EXPECT_GT(PeakOfChannel(mixed, 0), 0.0f);
}

TEST_F(AudioManagedScriptClipTest, AClipWithoutAReaderGetsSilenceNotAnotherClipsSamples)
{
    AudioClip* ramp = NewScriptClip("UseRamp", true);
    // Reading the ramp first would leave its samples in any buffer the clips share; the silent
    // clip must not hand them on.
    ReadOnAnotherThread(ramp, 1000);
    ASSERT_EQ(Static<int>("Reads"), 1);
    AudioClip* silent = NewScriptClip(nullptr, true);
    std::vector<float> out = ReadOnAnotherThread(silent, 1000);
    // The -1 fill is overwritten with zeros: a missing reader produces silence, while a throwing
    // one leaves the buffer as it was.
    EXPECT_EQ(out, std::vector<float>(1000, 0.0f));
}

TEST_F(AudioManagedScriptClipTest, AThreadTheRuntimeKnowsStaysAttachedAfterARead)
{
    AudioClip* clip = NewScriptClip("UseRamp", true);
    MonoDomain* domain = mono_domain_get();
    std::vector<float> buffer(100, -1.0f);
    bool attachedAfter = false;
    std::thread managed([&] {
        // A thread the runtime made its own before the read, as a managed
        // thread would be: the read must neither take a slot nor detach it.
        MonoThread* thread = ScriptAttachCurrentThread(domain);
        AudioClipPCMReadCallback(clip->GetSound(), buffer.data(), (unsigned)(buffer.size() * sizeof(float)));
        // mono_domain_get answers for the calling thread, so the check has to run here, after the
        // read and before the thread detaches itself.
        attachedAfter = mono_domain_get() == domain;
        ScriptDetachThread(thread);
    });
    managed.join();
    EXPECT_TRUE(attachedAfter);
    EXPECT_EQ(Static<int>("Reads"), 1);
    EXPECT_EQ(buffer[99], 99.0f / 65536.0f);
}
