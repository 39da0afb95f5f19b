/*
 * Builds a small object world in which audio can be tested without a sound device or real time,
 * and takes it down again after each test. SetUp registers the classes, then creates the time and
 * audio managers that the other helpers work through, so none of those may run before it.
 * SetFrameDelta moves game time and Render moves the mix; neither advances the other's clock. The
 * recorder keeps its state in statics, because the kit's hook is a plain function with no object
 * behind it.
 */
#include "runtime/audio/tests/AudioTestFixture.h"

#include "runtime/audio/AudioModule.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/ComponentRequirements.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/modules/ModuleInterfaces.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "testing/StandInClasses.h"
#include "tools/writers/WavWriter.h"

#include <cmath>

namespace
{
// The physics module's body, standing in: only its class ID matters here.
class TestRigidbody : public Qorta::Component
{
public:
    TestRigidbody(MemoryLabel label, int mode) : Qorta::Component(label, mode) {}
    // Answers from the field, so the reported ID can be set after construction.
    int DynamicClassID() const override { return m_ClassID; }
    ClassID m_ClassID = kClassComponent;
};

void RegisterTestRigidbody() { AddStandInClass<TestRigidbody, kClassRigidbody>(kClassComponent, "Rigidbody"); }
} // namespace

// Made on the first call and handed out unchanged afterwards. Nothing here deletes it, so the
// interface pointer installed by SetUp stays valid from one test to the next.
IAudio* TestAudioModule()
{
    static IAudio* module = NewAudioModule();
    return module;
}

// Static because the clock callback is a lambda without captures and cannot reach the fixture. The
// value is shared by all tests of the process, which is why SetUp sets it back to zero.
double& AudioTest::ClockSeconds()
{
    static double now = 0.0;
    return now;
}

void AudioTest::SetUp()
{
    ObjectModelTest::SetUp();
    ClockSeconds() = 0.0;
    SetTimeManagerClock([] { return ClockSeconds(); });
    RegisterTestClassCallbacks();
    RegisterGlobalGameManagerClassCallbacks();
    RegisterClass_GameObject();
    RegisterClass_Component();
    RegisterClass_Transform();
    RegisterClass_Behaviour();
    RegisterClass_NamedObject();
    RegisterClass_TimeManager();
    RegisterAudioClassCallbacks(nullptr);
    RegisterAllClasses();
    RegisterTestRigidbody();
    RegisterAllClasses();
    CreateMessageHandlerTable();
    InitializeAllClasses();
    BuildMessageHandlerTable();
    BuildComponentRequirementTable();
    GlobalManagerTable::SetupClassIDs();

    // The module's interface, as the static module registration installs it.
    if (IAudioInstance() == nullptr)
        SetIAudioInstance(TestAudioModule());
    // Must come before the manager's awake below, which starts the kit with the output chosen
    // here.
    AudioManager::SetKitOutput(qaudio::OUTPUTTYPE_NOSOUND_NRT);
    m_Time = static_cast<TimeManager*>(Object::CreateByClassID(kClassTimeManager, 0, kMemBaseObject, kCreateObjectDefault));
    SetGlobalManagerSlot(kTimeManagerSlot, m_Time);
    m_Time->ResetState();
    m_Manager = static_cast<AudioManager*>(Object::CreateByClassID(kClassAudioManager, 0, kMemBaseObject, kCreateObjectDefault));
    SetGlobalManagerSlot(kAudioManagerSlot, m_Manager);
    // When a test overrides this to false, the manager is in its slot but not awake, and the test
    // has to wake it before calling Render.
    if (StartsKit())
    {
        m_Manager->AwakeAfterLoad(kDidLoadFromDisk);
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // against a kit that did not start.
        ASSERT_TRUE(m_Manager->IsKitStarted());
    }
}

void AudioTest::TearDown()
{
    // First, so that a failure chosen by the test does not reach the kit calls made while objects
    // are destroyed.
    KitCallRecorder::Stop();
    std::vector<int> objects;
    Object::FindAllDerivedObjects(kClassGameObject, &objects, 0);
    for (int instanceID : objects)
        if (Qorta::GameObject* object = Qorta::AsGameObject(Object::InstanceIDToObjectNoLock(instanceID)))
        {
            // Only roots are destroyed here, since their children go with them. An object without
            // a transform has no parent and counts as a root.
            Transform* transform = object->FindTransformComponent();
            if (transform == nullptr || transform->GetParent() == nullptr)
                DestroyGameObjectHierarchy(*object);
        }
    // The manager goes last: the kit's objects of the others go first. An
    // object may take others with it, so each is looked up again.
    std::vector<int> live;
    Object::FindAllDerivedObjects(kClassObject, &live, 0);
    for (int instanceID : live)
        if (Object* object = Object::InstanceIDToObjectNoLock(instanceID))
            if (object != m_Manager)
                DestroyObjectNoChecks(object);
    DestroyObjectNoChecks(m_Manager);
    // The managers are gone by now, and their slots would otherwise keep pointers to destroyed
    // objects.
    for (int slot = 0; slot < kGlobalManagerSlotCount; ++slot)
        SetGlobalManagerSlot(slot, nullptr);
    AudioManager::SetKitOutput(qaudio::OUTPUTTYPE_AUTODETECT);
    SetTimeManagerClock(nullptr);
    ObjectModelTest::TearDown();
}

Transform* AudioTest::TransformOf(Qorta::GameObject* gameObject) { return gameObject->FindTransformComponent(); }

// The new object has no parent, so its local position is also its world position.
Qorta::GameObject* AudioTest::NewObject(const char* name, const Vector3f& position)
{
    Qorta::GameObject* gameObject = NewGameObjectWithComponents(name, "Transform", nullptr);
    TransformOf(gameObject)->SetLocalPosition(position);
    return gameObject;
}

AudioSource* AudioTest::NewSource(const char* name, AudioClip* clip, const Vector3f& position)
{
    Qorta::GameObject* gameObject = NewObject(name, position);
    EngineString error;
    AudioSource* source =
        static_cast<AudioSource*>(AddComponentByClassID(*gameObject, kClassAudioSource, nullptr, &error));
    // Play on awake is turned off before the source is enabled, so that enabling it does not start
    // the clip and the test decides when to play.
    source->Settings().playOnAwake = false;
    source->SetClip(clip);
    source->ChangeEnabled(true);
    return source;
}

AudioListener* AudioTest::NewListener(const Vector3f& position)
{
    Qorta::GameObject* gameObject = NewObject("listener", position);
    EngineString error;
    AudioListener* listener =
        static_cast<AudioListener*>(AddComponentByClassID(*gameObject, kClassAudioListener, nullptr, &error));
    listener->ChangeEnabled(true);
    return listener;
}

AudioClip* AudioTest::NewClipFromBytes(const std::string& bytes, int type, int loadMode, bool threeD)
{
    AudioClip* clip = static_cast<AudioClip*>(Object::CreateByClassID(kClassAudioClip, 0, kMemBaseObject, kCreateObjectDefault));
    clip->SetObjectName("clip");
    clip->SetStoredForm(0, type, threeD, false, loadMode, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    // Waking comes after the stored form is set, because loading works on the bytes, type and load
    // mode given there.
    clip->AwakeAfterLoad(kDidLoadFromDisk);
    return clip;
}

// The sine is written as 16-bit samples in a WAV file, so it passes through the real decoding
// path. Rounding to 16 bits means a rendered peak matches the requested one only closely, not
// exactly.
AudioClip* AudioTest::NewToneClip(double frequency, float peak, int sampleRate, size_t frames, int channels,
                                  int loadMode, bool threeD)
{
    std::vector<float> tone = MakeSineTone(frequency, peak, sampleRate, channels, frames);
    return NewClipFromBytes(BuildWavFile(tone, channels, sampleRate, WavSampleFormat::kPcm16), kAudioTypeWAV, loadMode,
                            threeD);
}

void AudioTest::SetFrameDelta(float seconds)
{
    // Time accumulates: two calls with 0.5 leave the clock at 1.0, and each update sees a step of
    // 0.5.
    ClockSeconds() += seconds;
    m_Time->Update();
}

std::vector<float> AudioTest::Render(unsigned int frames)
{
    m_Manager->Update();
    std::vector<float> out;
    qaudio::System* system = m_Manager->GetSystem();
    // Blocks of the kit's own length, so each sees the settings of its time.
    while (frames > 0)
    {
        // For 2500 frames the blocks are 1024, 1024 and 452.
        unsigned int block = std::min(frames, 1024u);
        EXPECT_EQ(system->render(block), qaudio::OK);
        const float* samples = nullptr;
        unsigned int rendered = 0;
        int channels = 0;
        EXPECT_EQ(system->getRenderedOutput(&samples, &rendered, &channels), qaudio::OK);
        // The samples are copied before the next block is rendered, as the pointer belongs to the
        // kit. A block without output adds nothing, so the result can be shorter than requested.
        if (samples != nullptr)
            out.insert(out.end(), samples, samples + (size_t)rendered * channels);
        frames -= block;
    }
    return out;
}

// Samples alternate left and right, so channel 1 from frame 3 starts at index 3 * 2 + 1 = 7 and
// goes on to 9 and 11. The result is 0 when the first frame lies past the end.
float PeakOfChannel(const std::vector<float>& stereo, int channel, size_t firstFrame)
{
    float peak = 0.0f;
    for (size_t i = firstFrame * 2 + channel; i < stereo.size(); i += 2)
        peak = std::max(peak, std::fabs(stereo[i]));
    return peak;
}

std::vector<std::string>& KitCallRecorder::Names()
{
    static std::vector<std::string> names;
    return names;
}

std::string& KitCallRecorder::Failing()
{
    static std::string failing;
    return failing;
}

qaudio::Result& KitCallRecorder::FailWith()
{
    static qaudio::Result result = qaudio::ERR_INTERNAL;
    return result;
}

// The name is recorded before the outcome is decided, so a failing operation is listed too. Every
// call of the chosen operation fails, not just the first.
qaudio::Result KitCallRecorder::Hook(const char* operation)
{
    Names().push_back(operation);
    return Failing() == operation ? FailWith() : qaudio::OK;
}

void KitCallRecorder::Start(const std::string& failing, qaudio::Result result)
{
    Names().clear();
    Failing() = failing;
    FailWith() = result;
    // Installed last, so the first operation seen already meets the cleared list and the new
    // choice of failure.
    SetAudioKitFailureHook(Hook);
}

// Leaves the recorded names in place, so a test can still read them after stopping.
void KitCallRecorder::Stop() { SetAudioKitFailureHook(nullptr); }
