// The animation system's door to properties that are not plain stored
// fields: a module that owns such a property (blend-shape weights, material
// properties and slots, a sprite renderer's sprite, a script's enabled flag)
// implements IAnimationBinding and registers it for its class under a
// binding type; the animation system binds curves through the registry and
// reads and writes values through the binding. The interface sits below
// rendering and animation so that renderers implement it and the animation
// code calls it without either knowing the other.
#pragma once

#include "runtime/scene/object/ClassID.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Object;

// Value kind codes that binding operations return: a bool or a float curve,
// any class ID for an object-reference curve accepting that class, -1 when
// the curve cannot be bound.
enum : int
{
    kBoundValueBool = 100001,
    kBoundValueFloat = 100002,
    kBindingFailed = -1,
};

// Binding types of the registry's table; 0 marks a plain stored field.
enum AnimationBindingType : int
{
    kBindingTypePlainField = 0,
    kBindingTypeBlendShape = 20,
    kBindingTypeRendererMaterialSlot = 21,
    kBindingTypeRendererMaterialProperty = 22,
    kBindingTypeSprite = 23,
    kBindingTypeBehaviourEnabled = 24,
    kAnimationBindingTypeCount = 25,
};

// One animated property as clips name it: hashes of the transform path and
// of the attribute, the target class and, for custom bindings, the type.
struct GenericBinding
{
    uint32_t path = 0;
    uint32_t attribute = 0;
    int script = 0;
    uint16_t classID = 0;
    uint8_t customType = 0;
    uint8_t isObjectReference = 0;
};

class IAnimationBinding;

// A curve bound to a live object. For custom bindings the address holds
// whatever the binding chose to keep (a material slot, a property ID).
struct CurveTarget
{
    uintptr_t targetAddress = 0;
    int boundKind = 0;
    IAnimationBinding* customBinding = nullptr;
    Object* targetObject = nullptr;
    // A plain object-reference field: the class its objects must derive from.
    int referenceClassID = 0;
};

// Implementations are stateless singletons. Those that handle no floats
// read 0 and ignore writes; likewise for references.
class IAnimationBinding
{
public:
    virtual ~IAnimationBinding() = default;

    virtual float ReadFloat(const CurveTarget& target) const = 0;
    virtual void WriteFloat(const CurveTarget& target, float value) const = 0;
    virtual void WriteReference(const CurveTarget& target, int instanceID) const = 0;
    // 0 for none.
    virtual int ReadReference(const CurveTarget& target) const = 0;
    // Recognises a property name of this binding's kind and stores its
    // attribute encoding in the binding.
    virtual bool ParseAttribute(const char* propertyName, bool isObjectReference, GenericBinding& binding) const = 0;
    // Checks the target and fills the curve target; returns a value kind code.
    virtual int Resolve(Object& targetObject, const GenericBinding& binding, CurveTarget& target) const = 0;
    // Empty when the binding has no such name.
    virtual std::string PropertyPathToAttribute(Object& targetObject, const char* propertyPath) const = 0;
    virtual std::string AttributeToPropertyPath(const CurveTarget& target) const = 0;
};

// The process-wide registry of custom bindings, filled by each owning
// module while its class initialises.
class AnimationBindingRegistry
{
public:
    // Stores the binding at its type (a later registration of the type
    // replaces it) and notes the pair. A type outside the table is refused
    // with an error.
    void Register(ClassID classID, int customType, IAnimationBinding* binding);
    // Empties the type's entry when it still holds this binding (the owner's
    // class clean-up).
    void Unregister(int customType, const IAnimationBinding* binding);
    // None for an empty entry or a type outside the table.
    IAnimationBinding* GetBinding(int customType) const;
    const std::vector<std::pair<ClassID, int>>& GetRegistrations() const { return m_Registrations; }

private:
    std::vector<std::pair<ClassID, int>> m_Registrations;
    IAnimationBinding* m_Bindings[kAnimationBindingTypeCount] = {};
};

AnimationBindingRegistry& AnimationBindingRegistryInstance();
