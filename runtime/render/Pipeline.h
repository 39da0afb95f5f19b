// Pipeline: a component class with no data or behaviour of its own, kept so
// that stored objects of its class load and can be made by class ID.
#pragma once

#include "runtime/scene/gameobject/Component.h"
#include "runtime/scene/transfer/TransferPasses.h"

enum : ClassID
{
    kClassPipeline = 17,
};

class Pipeline : public Qorta::Component
{
public:
    Pipeline(MemoryLabel label, int creationMode) : Qorta::Component(label, creationMode) {}
    int DynamicClassID() const override { return kClassPipeline; }

    QORTA_DECLARE_OBJECT_SERIALIZE(Pipeline)
    static const char* GetClassStringStatic() { return "Pipeline"; }
    static void RegisterClass();
    static Object* Factory(MemoryLabel label, int creationMode);
};

void RegisterClass_Pipeline();

template<class TransferFunction>
void Pipeline::Transfer(TransferFunction& transfer)
{
    Qorta::Component::Transfer(transfer);
}
