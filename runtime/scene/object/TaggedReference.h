// An in-memory reference to another object: the object's address (bit 0
// clear) or its instance ID with bit 0 set, resolved on first use and written
// back in place. Pointer-sized, so that it can hold an address on 64-bit hosts.
#pragma once

#include "runtime/scene/object/Object.h"

#include <cstdint>

class TaggedReference
{
public:
    TaggedReference() : m_Value(0) {}
    explicit TaggedReference(Object* object) { SetObject(object); }

    static TaggedReference FromInstanceID(int instanceID)
    {
        TaggedReference reference;
        reference.SetInstanceID(instanceID);
        return reference;
    }

    void SetObject(Object* object) { m_Value = reinterpret_cast<uintptr_t>(object); }
    // Instance IDs are even; 0 stays "no object".
    void SetInstanceID(int instanceID)
    {
        m_Value = instanceID == 0 ? 0 : ((uintptr_t)(intptr_t)instanceID | 1u);
    }

    bool IsNull() const { return m_Value == 0; }
    bool IsInstanceID() const { return (m_Value & 1u) != 0; }

    // The instance ID whichever form the field holds (writers of stored data use it).
    int GetInstanceID() const
    {
        if (IsInstanceID())
            return (int)(intptr_t)(m_Value & ~(uintptr_t)1);
        return m_Value == 0 ? 0 : reinterpret_cast<Object*>(m_Value)->GetInstanceID();
    }

    // Resolves an instance ID (loading a stored object when needed) and keeps
    // the pointer; an ID that resolves to nothing stays as it is.
    Object* Resolve()
    {
        if (!IsInstanceID())
            return reinterpret_cast<Object*>(m_Value);
        Object* object = PPtrResolve(GetInstanceID());
        if (object != nullptr)
            SetObject(object);
        return object;
    }

    // Resolve for a link to an object of a class: an object of another kind
    // (stored data can name any object) is not a match, and its address is
    // not kept, since nothing would clear it when that object goes; the link
    // goes on naming it by ID.
    Object* ResolveOfClass(ClassID classID)
    {
        Object* object = Resolve();
        if (object == nullptr || object->IsDerivedFrom(classID))
            return object;
        SetInstanceID(object->GetInstanceID());
        return nullptr;
    }

    uintptr_t RawValue() const { return m_Value; }

private:
    uintptr_t m_Value;
};

static_assert(sizeof(TaggedReference) == sizeof(void*), "a tagged reference holds an address");
