// The registry of custom animation bindings: one entry a binding type, a
// later registration of a type replaces the earlier, types outside the table
// are refused.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/scene/animation/AnimationBinding.h"

#include <gtest/gtest.h>

namespace
{
// The test tells bindings apart by address alone, so the methods just return neutral values.
class NamedBinding : public IAnimationBinding
{
public:
    float ReadFloat(const CurveTarget&) const override { return 0.0f; }
    void WriteFloat(const CurveTarget&, float) const override {}
    void WriteReference(const CurveTarget&, int) const override {}
    int ReadReference(const CurveTarget&) const override { return 0; }
    bool ParseAttribute(const char*, bool, GenericBinding&) const override { return false; }
    int Resolve(Object&, const GenericBinding&, CurveTarget&) const override { return kBindingFailed; }
    std::string PropertyPathToAttribute(Object&, const char*) const override { return {}; }
    std::string AttributeToPropertyPath(const CurveTarget&) const override { return {}; }
};
} // namespace

TEST(AnimationBindingRegistry, RegistersOneBindingPerTypeAndRefusesTypesOutsideTheTable)
{
    AnimationBindingRegistry registry;
    NamedBinding sprite, replacement, other;
    registry.Register(212, kBindingTypeSprite, &sprite);
    EXPECT_EQ(registry.GetBinding(kBindingTypeSprite), &sprite);
    // Another class ID with the same type still replaces the binding: the type selects the entry,
    // not the class.
    registry.Register(25, kBindingTypeSprite, &replacement);
    EXPECT_EQ(registry.GetBinding(kBindingTypeSprite), &replacement);

    struct Case
    {
        int type;
    };
    // -1 and the count are the nearest values outside each end of the table; 1000 lies well beyond
    // it.
    for (Case c : {Case{-1}, Case{kAnimationBindingTypeCount}, Case{1000}})
    {
        // A new capture for each case makes the count below exact: one message from the refused
        // registration and none from looking up the same bad type.
        LogCapture log;
        registry.Register(1, c.type, &other);
        EXPECT_EQ(registry.GetBinding(c.type), nullptr) << c.type;
        ASSERT_EQ(log.Messages().size(), 1u) << c.type;
        EXPECT_NE(log.Messages()[0].find("outside the binding table"), std::string::npos) << c.type;
    }
    // The registration record keeps the replaced entry as well as its successor, in call order,
    // and leaves out the three refused ones.
    const std::vector<std::pair<ClassID, int>> expected = {{212, kBindingTypeSprite}, {25, kBindingTypeSprite}};
    EXPECT_EQ(registry.GetRegistrations(), expected);

    // Clean-up of a binding that another already replaced leaves the newer one.
    registry.Unregister(kBindingTypeSprite, &sprite);
    EXPECT_EQ(registry.GetBinding(kBindingTypeSprite), &replacement);
    registry.Unregister(kBindingTypeSprite, &replacement);
    EXPECT_EQ(registry.GetBinding(kBindingTypeSprite), nullptr);
    // A type inside the table that nobody registered also gives null.
    EXPECT_EQ(registry.GetBinding(kBindingTypeBlendShape), nullptr);
}
