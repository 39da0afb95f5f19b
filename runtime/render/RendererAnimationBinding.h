// The animation bindings of renderers: material slots ("m_Materials.Array.data[n]",
// reference curves) and material properties ("material.<name>" or
// "material.<name>.<component>", float curves). Animated property values go
// into the renderer's property block, never into the shared materials.
#pragma once

#include "runtime/scene/animation/AnimationBinding.h"

#include <cstdint>

// The material-property attribute word: bits 0-27 the property name hash
// (after binding: the shader property ID), 28-29 the component, 30-31 the kind.
enum MaterialPropertyBindingKind : uint32_t
{
    kMaterialPropertyVector = 0,
    kMaterialPropertyColor = 1,
    kMaterialPropertyFloat = 2,
};
constexpr uint32_t kMaterialPropertyIDMask = 0x0FFFFFFFu;
inline uint32_t MakeMaterialPropertyAttribute(uint32_t id, uint32_t component, uint32_t kind)
{
    return (id & kMaterialPropertyIDMask) | ((component & 3u) << 28) | ((kind & 3u) << 30);
}
inline uint32_t MaterialPropertyComponent(uint32_t attribute) { return (attribute >> 28) & 3u; }
inline uint32_t MaterialPropertyKind(uint32_t attribute) { return attribute >> 30; }

class RendererAnimationBinding : public IAnimationBinding
{
public:
    float ReadFloat(const CurveTarget&) const override { return 0.0f; }
    void WriteFloat(const CurveTarget&, float) const override {}
    void WriteReference(const CurveTarget& target, int instanceID) const override;
    int ReadReference(const CurveTarget& target) const override;
    bool ParseAttribute(const char* propertyName, bool isObjectReference, GenericBinding& binding) const override;
    int Resolve(Object& targetObject, const GenericBinding& binding, CurveTarget& target) const override;
    std::string PropertyPathToAttribute(Object&, const char*) const override { return std::string(); }
    std::string AttributeToPropertyPath(const CurveTarget&) const override { return std::string(); }
};

class RendererMaterialAnimationBinding : public IAnimationBinding
{
public:
    float ReadFloat(const CurveTarget& target) const override;
    void WriteFloat(const CurveTarget& target, float value) const override;
    void WriteReference(const CurveTarget&, int) const override {}
    int ReadReference(const CurveTarget&) const override { return 0; }
    bool ParseAttribute(const char* propertyName, bool isObjectReference, GenericBinding& binding) const override;
    int Resolve(Object& targetObject, const GenericBinding& binding, CurveTarget& target) const override;
    std::string PropertyPathToAttribute(Object&, const char*) const override { return std::string(); }
    std::string AttributeToPropertyPath(const CurveTarget&) const override { return std::string(); }
};

// Renderer's class set-up and clean-up: (25, 21) and (25, 22).
void InstallRendererAnimationBindings();
void RemoveRendererAnimationBindings();
