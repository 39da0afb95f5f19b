// CGProgram: registration only; the text asset's transfer stores it.
#include "runtime/shaders/CGProgram.h"

#include "runtime/scene/object/ClassRegistry.h"

// Makes this class known to the class registry as a child of the text asset: the registration
// callback runs RegisterClass, which hands over the base's own registration, the instance size and
// Produce as the factory.
CGProgram::CGProgram(MemoryLabel label, int creationMode) : TextAsset(label, creationMode) {}

Object* CGProgram::Produce(MemoryLabel label, int creationMode) { return ProduceObject<CGProgram>(label, creationMode); }

void CGProgram::RegisterClass()
{
    RegisterClassWithBase(kClassCGProgram, kClassTextAsset, TextAsset::RegisterClass, "CGProgram", sizeof(CGProgram),
                          Produce, false);
}

void RegisterClass_CGProgram()
{
    RegisterClassCallbacks(kClassCGProgram, CGProgram::RegisterClass, nullptr, nullptr, nullptr);
}
