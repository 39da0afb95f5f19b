#include "runtime/scene/modules/ModuleInterfaces.h"

namespace
{
IAnimationStateNetworkProvider* gAnimationStateNetworkProvider = nullptr;
IPhysics* gPhysics = nullptr;
IRaycast* gRaycast = nullptr;
ITerrainManager* gTerrainManager = nullptr;
IAudio* gAudio = nullptr;
IPhysics2D* gPhysics2D = nullptr;
IAnimation* gAnimation = nullptr;
} // namespace

IAnimationStateNetworkProvider* IAnimationStateNetworkProviderInstance() { return gAnimationStateNetworkProvider; }
void SetIAnimationStateNetworkProviderInstance(IAnimationStateNetworkProvider* instance)
{
    gAnimationStateNetworkProvider = instance;
}
IPhysics* IPhysicsInstance() { return gPhysics; }
void SetIPhysicsInstance(IPhysics* instance) { gPhysics = instance; }
IRaycast* IRaycastInstance() { return gRaycast; }
void SetIRaycastInstance(IRaycast* instance) { gRaycast = instance; }
ITerrainManager* ITerrainManagerInstance() { return gTerrainManager; }
void SetITerrainManagerInstance(ITerrainManager* instance) { gTerrainManager = instance; }
IAudio* IAudioInstance() { return gAudio; }
void SetIAudioInstance(IAudio* instance) { gAudio = instance; }
void SetIPhysics2DInstance(IPhysics2D* instance) { gPhysics2D = instance; }
IAnimation* IAnimationInstance() { return gAnimation; }
void SetIAnimationInstance(IAnimation* instance) { gAnimation = instance; }
