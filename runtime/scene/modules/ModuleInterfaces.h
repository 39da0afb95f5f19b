// The interfaces through which the core and other modules reach the optional
// modules (physics, 2D physics, audio, terrain, animation) without linking
// against them. Each module installs one instance at start-up and removes it
// at shut-down; every user checks for null, so a build without the module
// sees an empty slot. The slots take no ownership and are written only on the
// main thread while no frame runs. The classes gain operations with their
// modules.
#pragma once

class IAnimationStateNetworkProvider
{
public:
    virtual ~IAnimationStateNetworkProvider() = default;
};

class IPhysics
{
public:
    virtual ~IPhysics() = default;
};

class IRaycast
{
public:
    virtual ~IRaycast() = default;
};

class ITerrainManager
{
public:
    virtual ~ITerrainManager() = default;
};

class AudioClip;
class AudioCustomFilter;
class MonoBehaviour;
class WWW;
namespace qaudio
{
class DSP;
}

// The audio module as the core sees it, in slot order.
class IAudio
{
public:
    virtual ~IAudio() = default;
    virtual void SetPause(bool paused) = 0;
    virtual void FixedUpdate() = 0;
    virtual void Update() = 0;
    virtual void StopVideoTextures() = 0;
    virtual void UpdateVideoTextures() = 0;
    virtual void PauseVideoTextures() = 0;
    virtual AudioClip* CreateAudioClipFromWWW(WWW* download, bool threeD, bool stream, bool compressed, int type) = 0;
    virtual AudioClip* CreateOggVorbisClipFromWWW(WWW* download) = 0;
    virtual bool IsKnownNonOggAudioExtension(const char* extension) = 0;
    virtual qaudio::DSP* GetOrCreateCustomFilterDSP(AudioCustomFilter* filter) = 0;
    virtual AudioCustomFilter* CreateAudioCustomFilter(MonoBehaviour* script) = 0;
    virtual qaudio::DSP* GetCustomFilterDSP(AudioCustomFilter* filter) = 0;
    virtual void SetDSPBypass(qaudio::DSP* dsp, bool bypass) = 0;
    virtual void AwakeAudioManager(int mode) = 0;
};

class IPhysics2D
{
public:
    virtual ~IPhysics2D() = default;
};

class IAnimation
{
public:
    virtual ~IAnimation() = default;
};

IAnimationStateNetworkProvider* IAnimationStateNetworkProviderInstance();
void SetIAnimationStateNetworkProviderInstance(IAnimationStateNetworkProvider* instance);
IPhysics* IPhysicsInstance();
void SetIPhysicsInstance(IPhysics* instance);
IRaycast* IRaycastInstance();
void SetIRaycastInstance(IRaycast* instance);
ITerrainManager* ITerrainManagerInstance();
void SetITerrainManagerInstance(ITerrainManager* instance);
IAudio* IAudioInstance();
void SetIAudioInstance(IAudio* instance);
// Nothing reads the 2D physics slot through a getter: its manager is reached
// as a manager.
void SetIPhysics2DInstance(IPhysics2D* instance);
IAnimation* IAnimationInstance();
void SetIAnimationInstance(IAnimation* instance);
