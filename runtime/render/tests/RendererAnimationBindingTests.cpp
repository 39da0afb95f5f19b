// Renderer animation bindings: material-slot and material-property curve
// paths and the slot reads and writes. The property reads and writes, which
// need materials with shader properties, are tested with the mesh renderers
// on Mesa (RendererMaterialBindingMesaTests).
#include "runtime/render/RendererAnimationBinding.h"
#include "runtime/render/tests/RendererSceneFixture.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/MaterialPropertyBlock.h"

#include <gtest/gtest.h>

namespace
{
// Runs the bindings against the real Material class on top of the renderer scene fixture. Both
// bindings are looked up once per test and then driven directly, without an animation clip.
class RendererBindings : public RendererSceneTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        RendererSceneTest::AddStandIns(standIns);
        standIns.erase(std::remove_if(standIns.begin(), standIns.end(),
                                      [](const StandInClass& c) { return c.classID == Qorta::Material::kClassID; }),
                       standIns.end());
        RegisterClass_Material();
    }
    void SetUp() override
    {
        RendererSceneTest::SetUp();
        // The lookup has to follow the base SetUp, which runs Renderer::InitializeClass. The
        // registry keeps the bindings; the fixture only borrows the pointers.
        m_Slots = AnimationBindingRegistryInstance().GetBinding(kBindingTypeRendererMaterialSlot);
        m_Properties = AnimationBindingRegistryInstance().GetBinding(kBindingTypeRendererMaterialProperty);
    }
    void TearDown() override
    {
        // Materials go first, while everything the base fixture set up still exists.
        for (Qorta::Material* material : m_Materials)
            DestroyObjectNoChecks(material);
        RendererSceneTest::TearDown();
    }
    Qorta::Material* NewMaterial()
    {
        Qorta::Material* material = Qorta::Material::CreateEmpty(kInstantiateOrCreateFromCodeAwakeFromLoad);
        m_Materials.push_back(material);
        return material;
    }
    // Parses and binds a float curve on the renderer.
    CurveTarget BindProperty(Renderer& renderer, const char* path)
    {
        GenericBinding binding;
        EXPECT_TRUE(m_Properties->ParseAttribute(path, false, binding)) << path;
        CurveTarget target;
        EXPECT_EQ(m_Properties->Resolve(renderer, binding, target), kBoundValueFloat);
        return target;
    }

    IAnimationBinding* m_Slots = nullptr;
    IAnimationBinding* m_Properties = nullptr;
    std::vector<Qorta::Material*> m_Materials;
};
} // namespace

TEST_F(RendererBindings, RendererRegistersBothBindings)
{
    ASSERT_NE(m_Slots, nullptr);
    ASSERT_NE(m_Properties, nullptr);
    const auto& registrations = AnimationBindingRegistryInstance().GetRegistrations();
    // A registration is a pair of class ID and binding type. The type 21 is also what the slot
    // binding's Resolve returns in the last test.
    EXPECT_NE(std::find(registrations.begin(), registrations.end(), std::make_pair((ClassID)25, 21)), registrations.end());
    EXPECT_NE(std::find(registrations.begin(), registrations.end(), std::make_pair((ClassID)25, 22)), registrations.end());
}

TEST_F(RendererBindings, MaterialPropertyPathsParseToKindAndComponent)
{
    struct Case
    {
        const char* path;
        bool reference;
        bool parses;
        uint32_t kind, component;
        const char* name;
    };
    // The suffix after the property name picks the kind: a letter of rgba means a colour, one of
    // xyzw a vector, and no suffix a float with component 0. So ".a" gives component 3 and ".z"
    // gives 2. A longer, unknown or empty suffix, a reference curve or another prefix makes the
    // parse fail.
    const Case cases[] = {
        { "material._Color.a", false, true, kMaterialPropertyColor, 3, "_Color" },
        { "material._MainTex_ST.z", false, true, kMaterialPropertyVector, 2, "_MainTex_ST" },
        { "material._Glossiness", false, true, kMaterialPropertyFloat, 0, "_Glossiness" },
        { "material._Color.r", false, true, kMaterialPropertyColor, 0, "_Color" },
        { "material._Color.alpha", false, false, 0, 0, nullptr },
        { "material._Color.q", false, false, 0, 0, nullptr },
        { "material._Color.", false, false, 0, 0, nullptr },
        { "material._Color.a", true, false, 0, 0, nullptr },
        { "materials._Color", false, false, 0, 0, nullptr },
    };
    for (const Case& c : cases)
    {
        GenericBinding binding;
        EXPECT_EQ(m_Properties->ParseAttribute(c.path, c.reference, binding), c.parses) << c.path;
        // Refused rows carry no name, so there is nothing to hash or compare.
        if (!c.parses)
            continue;
        // One integer holds kind, component and name hash together. For "material._Color.a" these
        // are colour, 3 and the hash of "_Color" alone, without the prefix or the suffix. The hash
        // is compared under the mask, so it must fit in those bits.
        EXPECT_EQ(MaterialPropertyKind(binding.attribute), c.kind) << c.path;
        EXPECT_EQ(MaterialPropertyComponent(binding.attribute), c.component) << c.path;
        EXPECT_EQ(binding.attribute & kMaterialPropertyIDMask, FastPropertyName::HashName(c.name)) << c.path;
    }
}

TEST_F(RendererBindings, MaterialSlotsOutsideTheCountReadAndWriteNothing)
{
    TestRenderer* renderer = NewRenderer("r");
    renderer->SetMaterialCount(2);
    // The slot is filled with a bare instance ID. The checks compare IDs, so no material with ID 7
    // has to exist.
    renderer->SetMaterialSlot(1, PPtr<Qorta::Material>(7));
    struct Case
    {
        const char* path;
        bool reference;
        bool parses;
    };
    // Parsing knows no renderer, so data[2] is accepted although the renderer has two slots. It
    // refuses a float curve, a negative index, a missing closing bracket and an empty path.
    const Case cases[] = {
        { "m_Materials.Array.data[1]", true, true },
        { "m_Materials.Array.data[2]", true, true },
        { "m_Materials.Array.data[1]", false, false },
        { "m_Materials.Array.data[-1]", true, false },
        { "m_Materials.Array.data[1", true, false },
        { "", true, false },
    };
    for (const Case& c : cases)
    {
        GenericBinding binding;
        EXPECT_EQ(m_Slots->ParseAttribute(c.path, c.reference, binding), c.parses) << c.path;
    }
    GenericBinding inside, beyond;
    ASSERT_TRUE(m_Slots->ParseAttribute("m_Materials.Array.data[1]", true, inside));
    ASSERT_TRUE(m_Slots->ParseAttribute("m_Materials.Array.data[2]", true, beyond));
    CurveTarget insideTarget, beyondTarget;
    // Resolve accepts the slot past the end as well and returns the same type for both; the count
    // matters only when a value is read or written.
    EXPECT_EQ(m_Slots->Resolve(*renderer, inside, insideTarget), 21);
    EXPECT_EQ(m_Slots->Resolve(*renderer, beyond, beyondTarget), 21);
    EXPECT_EQ(m_Slots->ReadReference(insideTarget), 7);
    // A slot past the end reads as ID 0, the same as an empty reference.
    EXPECT_EQ(m_Slots->ReadReference(beyondTarget), 0);
    // The write past the end is dropped: the array keeps its two slots instead of growing to hold
    // index 2. The same write through the target inside the range does land.
    m_Slots->WriteReference(beyondTarget, 9);
    EXPECT_EQ(renderer->GetMaterialArray().size(), 2u);
    m_Slots->WriteReference(insideTarget, 9);
    EXPECT_EQ(renderer->GetMaterialSlot(1).GetInstanceID(), 9);
    // These curves hold references, so a float read gives 0 even though the slot now holds ID 9.
    EXPECT_EQ(m_Slots->ReadFloat(insideTarget), 0.0f);
}
