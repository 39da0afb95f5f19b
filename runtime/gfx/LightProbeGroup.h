// LightProbeGroup: a component that marks where light probes were placed. At
// run time it carries nothing beyond its Behaviour part and joins no list.
#pragma once

#include "runtime/scene/gameobject/Behaviour.h"

enum : ClassID
{
    kClassLightProbeGroup = 220,
};

class LightProbeGroup : public Behaviour
{
public:
    LightProbeGroup(MemoryLabel label, int creationMode);
    ~LightProbeGroup() override;

    int DynamicClassID() const override { return kClassLightProbeGroup; }
    void JoinUpdateLists() override {}
    void LeaveUpdateLists() override {}

    static const char* GetClassStringStatic() { return "LightProbeGroup"; }
    static void RegisterClass();
    static Object* Produce(MemoryLabel label, int creationMode);

    QORTA_DECLARE_OBJECT_SERIALIZE(LightProbeGroup)
};

void RegisterClass_LightProbeGroup();

template<class TransferFunction>
void LightProbeGroup::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
}
