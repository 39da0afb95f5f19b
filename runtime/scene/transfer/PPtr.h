// The stored reference to another object. In memory it is the referenced
// object's instance ID; stored it is (m_FileID, m_PathID): the file (0 the
// file itself, n its n-th external file) and the object's local identifier.
#pragma once

#include "runtime/scene/object/EditorExtension.h"
#include "runtime/scene/object/Object.h"
#include "runtime/transfer/SerializeTraits.h"

#include <cstdint>
#include <cstdio>
#include <typeinfo>

// The class name in the reference's stored type name ("PPtr<Mesh>"). Classes
// give it as static const char* GetClassStringStatic().
template<class T>
struct PPtrClassName
{
    static const char* Get() { return T::GetClassStringStatic(); }
};
template<>
struct PPtrClassName<Object>
{
    static const char* Get() { return "Object"; }
};
template<>
struct PPtrClassName<EditorExtension>
{
    static const char* Get() { return "EditorExtension"; }
};

template<class T>
class PPtr
{
public:
    PPtr() : m_InstanceID(0) {}
    explicit PPtr(int instanceID) : m_InstanceID(instanceID) {}
    PPtr(const T* object) : m_InstanceID(object != nullptr ? object->GetInstanceID() : 0) {}

    int GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int instanceID) { m_InstanceID = instanceID; }
    bool IsNull() const { return m_InstanceID == 0; }

    // The live object, loading a stored one on demand; null when the ID
    // names nothing or an object of another class (stored data can say anything).
    T* Resolve() const { return ObjectAs(PPtrResolve(m_InstanceID)); }
    T* operator->() const { return Resolve(); }

    bool operator==(const PPtr& other) const { return m_InstanceID == other.m_InstanceID; }
    bool operator<(const PPtr& other) const { return m_InstanceID < other.m_InstanceID; }

    static const char* GetTypeString()
    {
        static const struct TypeName
        {
            char text[128];
            TypeName() { snprintf(text, sizeof(text), "PPtr<%s>", PPtrClassName<T>::Get()); }
        } kTypeName;
        return kTypeName.text;
    }
    static constexpr size_t kMinStoredSize = 8;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.TransferReferenceID(m_InstanceID); }

private:
    // Nearly every reference names an object of exactly its class, which the
    // object's type tells at once; a derived one takes the cast, whose walk
    // through the type information the render loops would pay for each
    // material and shader of each object every frame.
    static T* ObjectAs(Object* object)
    {
        if (object == nullptr)
            return nullptr;
        if (typeid(*object) == typeid(T))
            return static_cast<T*>(object);
        return dynamic_cast<T*>(object);
    }

    int32_t m_InstanceID;
};
