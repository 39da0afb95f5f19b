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

class IAudio
{
public:
    virtual ~IAudio() = default;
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
