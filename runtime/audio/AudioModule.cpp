/*
 * Implements the core's audio interface as a thin layer without state of its own. Manager calls
 * look up the manager each time and do nothing while there is none; video texture and custom
 * filter calls go straight to their own code. Clips from downloads start in one shared helper, and
 * a clip that cannot be filled is destroyed so that the caller gets null. Class registration
 * stands apart from the interface and needs no module object.
 */
#include "runtime/audio/AudioModule.h"

#include "runtime/audio/AudioCustomFilter.h"
#include "runtime/audio/AudioFilter.h"
#include "runtime/audio/AudioReverbZone.h"

#include "runtime/audio/AudioBehaviour.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioClipModes.h"
#include "runtime/audio/AudioListener.h"
#include "runtime/audio/AudioManager.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/audio/VideoTexture.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/scene/modules/ModuleInterfaces.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/serialize/WWW.h"

#include <new>
#include <string>

namespace
{
// Sets the 3D flag before the caller loads any sound into the clip. Null when the object cannot be
// created.
AudioClip* NewRuntimeClip(bool threeD)
{
    // A run-time instance ID comes with the creation.
    AudioClip* clip =
        static_cast<AudioClip*>(Object::CreateByClassID(kClassAudioClip, 0, kMemBaseObject, kCreateObjectDefault));
    if (clip == nullptr)
        return nullptr;
    clip->SetThreeD(threeD);
    return clip;
}

class AudioModule : public IAudio
{
public:
    void SetPause(bool paused) override
    {
        if (AudioManager* manager = AudioManagerPointer())
            manager->SetPause(paused);
    }
    void FixedUpdate() override
    {
        if (AudioManager* manager = AudioManagerPointer())
            manager->FixedUpdate();
    }
    void Update() override
    {
        if (AudioManager* manager = AudioManagerPointer())
            manager->Update();
    }
    void StopVideoTextures() override { StopAllVideoTextures(); }
    void UpdateVideoTextures() override { UpdateAllVideoTextures(); }
    void PauseVideoTextures() override { PauseAllVideoTextures(); }

    AudioClip* CreateAudioClipFromWWW(WWW* download, bool threeD, bool stream, bool compressed, int type) override
    {
        AudioClip* clip = NewRuntimeClip(threeD);
        if (clip == nullptr)
            return nullptr;
        if (!clip->InitFromWWW(download, stream, compressed, type))
        {
            // The caller receives only null and could not reach the clip, so it is destroyed here.
            Object::DestroyByInstanceID(clip->GetInstanceID());
            return nullptr;
        }
        return clip;
    }

    // Makes a clip that is not 3D and names it after the download. The download must not be null.
    // Success is judged by whether the clip holds a sound after InitFromMemory.
    AudioClip* CreateOggVorbisClipFromWWW(WWW* download) override
    {
        AudioClip* clip = NewRuntimeClip(false);
        if (clip == nullptr)
            return nullptr;
        const std::string& url = download->GetUrlString();
        size_t slash = url.rfind('/');
        // Takes what follows the last slash: "a/b/hit.ogg" gives "hit.ogg". Without a slash the
        // whole URL is the name, a trailing slash gives an empty one, and a query part stays in
        // it.
        clip->SetObjectName((slash == std::string::npos ? url : url.substr(slash + 1)).c_str());
        clip->InitFromMemory(download->GetData(), download->GetSize());
        if (clip->GetSound() == nullptr)
        {
            Object::DestroyByInstanceID(clip->GetInstanceID());
            return nullptr;
        }
        return clip;
    }

    bool IsKnownNonOggAudioExtension(const char* extension) override
    {
        // The leading :: picks the free function; without it the method would call itself without
        // end.
        return ::IsKnownNonOggAudioExtension(extension);
    }
    qaudio::DSP* GetOrCreateCustomFilterDSP(AudioCustomFilter* filter) override
    {
        return filter != nullptr ? filter->GetOrCreateDSP() : nullptr;
    }
    AudioCustomFilter* CreateAudioCustomFilter(MonoBehaviour* script) override { return NewAudioCustomFilter(script); }
    qaudio::DSP* GetCustomFilterDSP(AudioCustomFilter* filter) override
    {
        return filter != nullptr ? filter->GetDSP() : nullptr;
    }
    void SetDSPBypass(qaudio::DSP* dsp, bool bypass) override
    {
        if (dsp != nullptr)
            dsp->setBypass(bypass);
    }
    void AwakeAudioManager(int mode) override
    {
        if (AudioManager* manager = AudioManagerPointer())
            manager->AwakeAfterLoad(mode);
    }
};

} // namespace

// The context argument is not used. The webcam texture class is registered here along with the
// audio classes.
void RegisterAudioClassCallbacks(void*)
{
    RegisterClass_AudioManager();
    RegisterClass_AudioListener();
    RegisterClass_AudioSource();
    RegisterClass_AudioClip();
    RegisterClass_AudioBehaviour();
    RegisterClass_AudioFilters();
    RegisterScriptAudioSlots();
    RegisterClass_AudioReverbZone();
    RegisterClass_WebCamTexture();
}

void RegisterAudioInternalCalls() {}

IAudio* NewAudioModule()
{
    // The object is built in place in memory from the labelled allocator, aligned to 16 bytes, so
    // a plain delete would not match it. A failed allocation gives null instead of a module.
    void* memory = LabelAlloc(sizeof(AudioModule), kMemAudio, 16, __FILE__, __LINE__);
    return memory != nullptr ? new (memory) AudioModule() : nullptr;
}
