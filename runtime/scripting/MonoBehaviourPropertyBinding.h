// The animation binding of a script component's enabled flag: clips animate
// "m_Enabled" of a MonoBehaviour as a float curve, read as 0 or 1 and written
// back as enabled when the value is away from 0 by more than 0.001.
#pragma once

#include "runtime/scene/animation/AnimationBinding.h"

class MonoBehaviourPropertyBinding : public IAnimationBinding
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

// The one instance, registered for MonoBehaviour under the behaviour-enabled
// binding type by the class set-up, and freed by its clean-up.
void RegisterMonoBehaviourPropertyBinding();
void UnregisterMonoBehaviourPropertyBinding();
