// The blend-shape animation binding: "blendShape." names hashed to the mesh's
// channels, weights read and written through the renderer, and the stored
// weight paths turned back into channel names.
#include "runtime/mesh/BlendShapeAnimationBinding.h"
#include "runtime/mesh/tests/SkinnedMeshFixture.h"

namespace
{
// Holds the binding that the registry hands out for blend shapes; the fixture keeps the pointer
// and does not delete it.
class BlendShapeBindingTest : public SkinnedMeshTest
{
protected:
    void SetUp() override
    {
        SkinnedMeshTest::SetUp();
        m_Binding = AnimationBindingRegistryInstance().GetBinding(kBindingTypeBlendShape);
    }
    IAnimationBinding* m_Binding = nullptr;
};
} // namespace

// Binding takes two steps. ParseAttribute sees only the text: it checks the prefix and hashes the
// rest. Resolve then looks for that hash among the channels of the renderer's mesh, so an unknown
// name such as shape9 parses and fails only there.
TEST_F(BlendShapeBindingTest, NamesBindToTheChannelOfTheSameName)
{
    ASSERT_NE(m_Binding, nullptr);
    Mesh* mesh = NewStripMesh(1);
    AddBlendShapeChannels(*mesh, 3);
    SkinnedMeshRenderer* renderer = NewSkinnedObject("r", mesh);
    struct Case
    {
        const char* name;
        bool reference;
        // False means the name is refused before any renderer is involved, so Resolve is not
        // tried.
        bool parses;
        int channel; // -1: does not bind
    };
    const Case cases[] = {
        { "blendShape.shape1", false, true, 1 },
        { "blendShape.shape2", false, true, 2 },
        { "blendShape.shape1", true, false, -1 },   // reference curves are refused
        { "BlendShape.shape1", false, false, -1 },  // the prefix in other letter case
        { "blendshape.shape1", false, false, -1 },
        { "blendShape.shape9", false, true, -1 },   // no such channel
        { "blendShape.", false, true, -1 },         // hashes to 0
    };
    for (const Case& c : cases)
    {
        GenericBinding binding;
        ASSERT_EQ(m_Binding->ParseAttribute(c.name, c.reference, binding), c.parses) << c.name;
        if (!c.parses)
            continue;
        CurveTarget target;
        const int kind = m_Binding->Resolve(*renderer, binding, target);
        if (c.channel < 0)
        {
            EXPECT_EQ(kind, kBindingFailed) << c.name;
            continue;
        }
        EXPECT_EQ(kind, kBoundValueFloat) << c.name;
        // For this binding targetAddress carries the channel index rather than a memory address,
        // and the property path is built from it.
        EXPECT_EQ((int)target.targetAddress, c.channel) << c.name;
        EXPECT_EQ(m_Binding->AttributeToPropertyPath(target),
                  "m_BlendShapeWeights.Array.data[" + std::to_string(c.channel) + "]");
    }
    // The hash is zlib's CRC-32 of the name.
    GenericBinding binding;
    // The digits 123456789 are the usual CRC-32 check input, with the result 0xCBF43926. Getting
    // that value shows that the prefix is left out of the hash.
    ASSERT_TRUE(m_Binding->ParseAttribute("blendShape.123456789", false, binding));
    EXPECT_EQ(binding.attribute, 0xCBF43926u);

    // Without a mesh nothing binds.
    renderer->SetMesh(nullptr);
    CurveTarget target;
    ASSERT_TRUE(m_Binding->ParseAttribute("blendShape.shape1", false, binding));
    EXPECT_EQ(m_Binding->Resolve(*renderer, binding, target), kBindingFailed);
}

TEST_F(BlendShapeBindingTest, WritesGrowTheWeightsAndReadsFollowThem)
{
    Mesh* mesh = NewStripMesh(1);
    AddBlendShapeChannels(*mesh, 3);
    SkinnedMeshRenderer* renderer = NewSkinnedObject("r", mesh);
    // Empties the weights behind the renderer's back, so the mesh has three channels while no
    // weight is stored for them.
    const_cast<std::vector<float>&>(renderer->GetBlendShapeWeights()).clear();
    GenericBinding binding;
    CurveTarget target;
    ASSERT_TRUE(m_Binding->ParseAttribute("blendShape.shape2", false, binding));
    ASSERT_EQ(m_Binding->Resolve(*renderer, binding, target), kBoundValueFloat);
    // Resolving has not grown the list: index 2 is past its end and reads as 0.
    EXPECT_EQ(m_Binding->ReadFloat(target), 0.0f);
    // Writing index 2 extends the list to three entries and fills the two before it with 0.
    m_Binding->WriteFloat(target, 60.0f);
    EXPECT_EQ(renderer->GetBlendShapeWeights(), (std::vector<float>{ 0.0f, 0.0f, 60.0f }));
    EXPECT_EQ(m_Binding->ReadFloat(target), 60.0f);
    // The target holds a float, so reading it as a reference gives 0 even with a weight of 60
    // stored.
    EXPECT_EQ(m_Binding->ReadReference(target), 0);
}

TEST_F(BlendShapeBindingTest, WeightPathsNameTheChannel)
{
    // Index 2 is one past the end with two channels and the last valid one with three, so both
    // sides of the bound are tried.
    for (int channels : { 2, 3 })
    {
        Mesh* mesh = NewStripMesh(1);
        AddBlendShapeChannels(*mesh, channels);
        SkinnedMeshRenderer* renderer = NewSkinnedObject("r", mesh);
        EXPECT_EQ(m_Binding->PropertyPathToAttribute(*renderer, "m_BlendShapeWeights.Array.data[2]"),
                  channels == 3 ? "blendShape.shape2" : "")
            << channels;
        // A negative index and a path to another property both give the empty string.
        EXPECT_EQ(m_Binding->PropertyPathToAttribute(*renderer, "m_BlendShapeWeights.Array.data[-1]"), "");
        EXPECT_EQ(m_Binding->PropertyPathToAttribute(*renderer, "m_Materials.Array.data[0]"), "");
    }
    // Another kind of target gives nothing.
    TestAnimator* animator = Add<TestAnimator>(NewObject("a"), kClassAnimator);
    EXPECT_EQ(m_Binding->PropertyPathToAttribute(*animator, "m_BlendShapeWeights.Array.data[0]"), "");
}
