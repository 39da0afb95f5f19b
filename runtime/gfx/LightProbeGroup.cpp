// LightProbeGroup: registration and the Behaviour transfer.
#include "runtime/gfx/LightProbeGroup.h"

#include "runtime/scene/object/ClassRegistry.h"

LightProbeGroup::LightProbeGroup(MemoryLabel label, int creationMode) : Behaviour(label, creationMode)
{
    SetEnabledStored(true);
}

LightProbeGroup::~LightProbeGroup() = default;

Object* LightProbeGroup::Produce(MemoryLabel label, int creationMode)
{
    return ProduceObject<LightProbeGroup>(label, creationMode);
}

void LightProbeGroup::RegisterClass()
{
    RegisterClassWithBase(kClassLightProbeGroup, kClassBehaviour, Behaviour::RegisterClass, "LightProbeGroup",
                          sizeof(LightProbeGroup), Produce, false);
}

void RegisterClass_LightProbeGroup()
{
    RegisterClassCallbacks(kClassLightProbeGroup, LightProbeGroup::RegisterClass, nullptr, nullptr, nullptr);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(LightProbeGroup)
