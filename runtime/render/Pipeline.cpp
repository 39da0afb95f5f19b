// The Pipeline class: registration and its stored form, the component part alone.
#include "runtime/render/Pipeline.h"

#include "runtime/scene/object/ClassRegistry.h"

Object* Pipeline::Factory(MemoryLabel label, int creationMode) { return ProduceObject<Pipeline>(label, creationMode); }

void Pipeline::RegisterClass()
{
    RegisterClassWithBase(kClassPipeline, kClassComponent, Qorta::Component::RegisterClass, "Pipeline",
                          sizeof(Pipeline), Factory, false);
}

void RegisterClass_Pipeline()
{
    RegisterClassCallbacks(kClassPipeline, Pipeline::RegisterClass, nullptr, nullptr, nullptr);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(Pipeline)
