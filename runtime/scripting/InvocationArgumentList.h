// The argument block of a call into managed code: up to ten arguments, each
// value argument in its own 8-byte slot, and the contiguous vector of
// argument addresses that the runtime's invoke receives unchanged.
#pragma once

#include "runtime/scripting/ScriptingTypes.h"

#include <cstring>

enum InvocationArgumentKind
{
    kArgumentBool = 0,
    kArgumentInt = 1,
    kArgumentFloat = 2,
    kArgumentString = 3,
    kArgumentObject = 4,
    kArgumentRawPointer = 5,
    kArgumentArray = 6,
    kArgumentInt64 = 8,
};

class InvocationArgumentList
{
public:
    enum { kMaxArguments = 10 };

    InvocationArgumentList() { Reset(); }
    InvocationArgumentList(const InvocationArgumentList&) = delete;
    InvocationArgumentList& operator=(const InvocationArgumentList&) = delete;

    void Reset()
    {
        memset(m_Values, 0, sizeof(m_Values));
        memset(m_AddressSlots, 0, sizeof(m_AddressSlots));
        memset(m_Kinds, 0, sizeof(m_Kinds));
        m_Count = 0;
    }

    // A push beyond ten arguments is dropped: the list never writes past its slots.
    void PushBool(bool value) { PushValue(kArgumentBool, &value, sizeof(value)); }
    void PushInt(int32_t value) { PushValue(kArgumentInt, &value, sizeof(value)); }
    void PushInt64(int64_t value) { PushValue(kArgumentInt64, &value, sizeof(value)); }
    void PushFloat(float value) { PushValue(kArgumentFloat, &value, sizeof(value)); }
    void PushString(const char* utf8);
    void PushObject(MonoObject* object) { PushReference(kArgumentObject, object); }
    void PushRawPointer(void* pointer) { PushReference(kArgumentRawPointer, pointer); }
    void PushArray(MonoArray* array) { PushReference(kArgumentArray, array); }

    void* AddressSlotAt(int index) const { return m_AddressSlots[index]; }
    void** AddressSlots() { return m_AddressSlots; }
    int KindAt(int index) const { return m_Kinds[index]; }
    const void* ValueAt(int index) const { return &m_Values[index]; }
    int Count() const { return m_Count; }
    void SetCount(int count) { m_Count = count; }

private:
    void PushValue(int kind, const void* value, size_t size)
    {
        if (m_Count >= kMaxArguments)
            return;
        memcpy(&m_Values[m_Count], value, size);
        m_AddressSlots[m_Count] = &m_Values[m_Count];
        m_Kinds[m_Count++] = kind;
    }
    void PushReference(int kind, void* reference)
    {
        if (m_Count >= kMaxArguments)
            return;
        m_AddressSlots[m_Count] = reference;
        m_Kinds[m_Count++] = kind;
    }

    uint64_t m_Values[kMaxArguments];
    void* m_AddressSlots[kMaxArguments];
    int32_t m_Kinds[kMaxArguments];
    int32_t m_Count;
};
