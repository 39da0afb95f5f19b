// The audio module's registration: each class once with its base, name and
// abstract flag; a second module claiming one of its IDs meets the registry's
// message; and the installed module answers for the extensions it knows.
#include "runtime/audio/AudioClassIDs.h"
#include "runtime/audio/AudioModule.h"
#include "runtime/audio/tests/AudioTestFixture.h"
#include "runtime/scene/modules/ModuleInterfaces.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/tests/ObjectTestClasses.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
class AudioModuleTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        m_Audio = IAudioInstance();
    }
    void TearDown() override
    {
        SetIAudioInstance(m_Audio);
        ObjectModelTest::TearDown();
    }
    IAudio* m_Audio = nullptr;
};
} // namespace

TEST_F(AudioModuleTest, EachClassRegistersOnceUnderItsBase)
{
    RegisterTestClassCallbacks();
    RegisterAudioClassCallbacks(nullptr);
    RegisterAllClasses();
    struct Case
    {
        ClassID classID;
        ClassID base;
        const char* name;
        bool isAbstract;
    } cases[] = {
        {kClassAudioManager, kClassGlobalGameManager, "AudioManager", false},
        {kClassAudioListener, kClassAudioBehaviour, "AudioListener", false},
        {kClassAudioSource, kClassAudioBehaviour, "AudioSource", false},
        {kClassAudioClip, kClassNamedObject, "AudioClip", false},
        {kClassAudioBehaviour, kClassBehaviour, "AudioBehaviour", true},
        {kClassWebCamTexture, kClassTexture, "WebCamTexture", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ClassRecord* record = Object::FindClassRecord(c.classID);
        ASSERT_NE(record, nullptr);
        EXPECT_STREQ(record->name, c.name);
        ASSERT_NE(record->base, nullptr);
        EXPECT_EQ(record->base->classID, c.base);
        EXPECT_EQ(record->isAbstract, c.isAbstract);
        EXPECT_EQ(record->factory == nullptr, c.isAbstract);
        EXPECT_EQ(Object::ClassIDForName(c.name), c.classID);
    }

    testing::internal::CaptureStdout();
    RegisterClassCallbacks(kClassAudioClip, nullptr, [] {}, nullptr, nullptr);
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("ClassID: 83 is already registered. ClassID's have to be unique"), std::string::npos) << output;
}

TEST_F(AudioModuleTest, TheModuleAnswersWithoutAManager)
{
    // Installed, the module answers for the extensions it knows, and its
    // per-frame steps run, without an audio manager.
    SetIAudioInstance(TestAudioModule());
    EXPECT_TRUE(IAudioInstance()->IsKnownNonOggAudioExtension("mp3"));
    EXPECT_FALSE(IAudioInstance()->IsKnownNonOggAudioExtension("ogg"));
    IAudioInstance()->FixedUpdate();
    IAudioInstance()->Update();
    IAudioInstance()->SetPause(true);
    IAudioInstance()->PauseVideoTextures();
    IAudioInstance()->StopVideoTextures();
}
