// The direct base of every scene object and asset class; it adds no field to
// Object and stores nothing of its own.
#pragma once

#include "runtime/scene/object/Object.h"

class EditorExtension : public Object
{
public:
    EditorExtension(MemoryLabel label, int creationMode);
    int DynamicClassID() const override { return kClassEditorExtension; }
    // Stores nothing beyond the Object part.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { Object::Transfer(transfer); }

    static void RegisterClass();
    static Object* Factory(MemoryLabel label, int creationMode);
};

// Hands the class's functions to the class-callback table.
void RegisterClass_EditorExtension();
