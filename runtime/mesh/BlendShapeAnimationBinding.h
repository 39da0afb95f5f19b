// The animation binding of blend-shape weights: curves named "blendShape."
// plus a channel name drive a skinned mesh renderer's weight of that channel.
#pragma once

#include "runtime/scene/animation/AnimationBinding.h"

class BlendshapePropertyBinding : public IAnimationBinding
{
public:
    float ReadFloat(const CurveTarget& target) const override;
    void WriteFloat(const CurveTarget& target, float value) const override;
    void WriteReference(const CurveTarget&, int) const override {}
    int ReadReference(const CurveTarget&) const override { return 0; }
    // The attribute is the CRC-32 (zlib's) of the channel name.
    bool ParseAttribute(const char* propertyName, bool isObjectReference, GenericBinding& binding) const override;
    // The channel index of the renderer's mesh whose name hash matches.
    int Resolve(Object& targetObject, const GenericBinding& binding, CurveTarget& target) const override;
    std::string PropertyPathToAttribute(Object& targetObject, const char* propertyPath) const override;
    std::string AttributeToPropertyPath(const CurveTarget& target) const override;
};

// SkinnedMeshRenderer's class set-up and clean-up.
void InstallBlendShapeAnimationBinding();
void RemoveBlendShapeAnimationBinding();
