// One test class standing in for several engine classes: registered under
// each class ID, every object it makes answers with the ID it was made for
// (the class keeps it in m_ClassID and returns it from DynamicClassID).
#pragma once

#include "runtime/scene/object/ClassRegistry.h"

template<class T, ClassID ID>
Object* ProduceStandIn(MemoryLabel label, int creationMode)
{
    T* object = static_cast<T*>(ProduceObject<T>(label, creationMode));
    if (object != nullptr)
        object->m_ClassID = ID;
    return object;
}

// Registers class ID, named name and derived from base, as made by T.
template<class T, ClassID ID>
void AddStandInClass(ClassID base, const char* name)
{
    Object::AddClassRecord(ID, base, name, sizeof(T), ProduceStandIn<T, ID>, false);
}
