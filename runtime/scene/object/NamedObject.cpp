// NamedObject: naming, registration and the stored name.
#include "runtime/scene/object/NamedObject.h"

#include "runtime/scene/object/ClassRegistry.h"

#include <cstring>

NamedObject::NamedObject(MemoryLabel label, int creationMode) : EditorExtension(label, creationMode) {}

void NamedObject::SetObjectName(const char* name)
{
    // Renaming to the current text keeps the storage the name already has.
    if (strcmp(name != nullptr ? name : "", m_Name.c_str()) == 0)
        return;
    m_Name.Assign(name, Object::MemoryLabelOf(this));
}

void NamedObject::RegisterClass()
{
    RegisterClassWithBase(kClassNamedObject, kClassEditorExtension, EditorExtension::RegisterClass, "NamedObject",
                          sizeof(NamedObject), nullptr, true);
}

void RegisterClass_NamedObject()
{
    RegisterClassCallbacks(kClassNamedObject, NamedObject::RegisterClass, nullptr, nullptr, nullptr);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(NamedObject)
