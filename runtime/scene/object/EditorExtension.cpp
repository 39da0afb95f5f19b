// EditorExtension: registration and factory.
#include "runtime/scene/object/EditorExtension.h"

#include "runtime/scene/object/ClassRegistry.h"

EditorExtension::EditorExtension(MemoryLabel label, int) : Object(label) {}

Object* EditorExtension::Factory(MemoryLabel label, int creationMode)
{
    return ProduceObject<EditorExtension>(label, creationMode);
}

void EditorExtension::RegisterClass()
{
    RegisterClassWithBase(kClassEditorExtension, kClassObject, Object::RegisterClass, "EditorExtension",
                          sizeof(EditorExtension), Factory, false);
}

void RegisterClass_EditorExtension()
{
    RegisterClassCallbacks(kClassEditorExtension, EditorExtension::RegisterClass, nullptr, nullptr, nullptr);
}
