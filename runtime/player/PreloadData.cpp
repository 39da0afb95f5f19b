/*
 * Makes PreloadData known to the class system: RegisterClass_PreloadData hands over a callback
 * that, when run, registers the class under NamedObject with Produce as its factory.
 */
#include "runtime/player/PreloadData.h"

#include "runtime/scene/object/ClassRegistry.h"

Object* PreloadData::Produce(MemoryLabel label, int creationMode)
{
    return ProduceObject<PreloadData>(label, creationMode);
}

void PreloadData::RegisterClass()
{
    RegisterClassWithBase(kClassPreloadData, kClassNamedObject, NamedObject::RegisterClass, "PreloadData",
                          sizeof(PreloadData), Produce, false);
}

void RegisterClass_PreloadData()
{
    RegisterClassCallbacks(kClassPreloadData, PreloadData::RegisterClass, nullptr, nullptr, nullptr);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(PreloadData)
