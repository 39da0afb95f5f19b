// The registry's table of custom animation bindings.
#include "runtime/scene/animation/AnimationBinding.h"

#include "runtime/core/log/Log.h"

void AnimationBindingRegistry::Register(ClassID classID, int customType, IAnimationBinding* binding)
{
    if (customType < 0 || customType >= kAnimationBindingTypeCount)
    {
        LogStringFormat(kLogModeError, 0, "Animation binding type %d of class %d is outside the binding table",
                        customType, classID);
        return;
    }
    m_Registrations.emplace_back(classID, customType);
    m_Bindings[customType] = binding;
}

void AnimationBindingRegistry::Unregister(int customType, const IAnimationBinding* binding)
{
    if (customType >= 0 && customType < kAnimationBindingTypeCount && m_Bindings[customType] == binding)
        m_Bindings[customType] = nullptr;
}

IAnimationBinding* AnimationBindingRegistry::GetBinding(int customType) const
{
    return customType >= 0 && customType < kAnimationBindingTypeCount ? m_Bindings[customType] : nullptr;
}

AnimationBindingRegistry& AnimationBindingRegistryInstance()
{
    static AnimationBindingRegistry registry;
    return registry;
}
