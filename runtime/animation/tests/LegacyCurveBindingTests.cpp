// Legacy curve binding: names resolved to kinds, addresses and objects on a
// hierarchy built in code (transforms, a skinned renderer with blend shapes
// and materials, a component with plain fields), the set binding with its
// topmost animated transforms and change mask, and the float writes.
#include "runtime/animation/LegacyCurveBinding.h"
#include "runtime/gfx/FastPropertyName.h"
#include "runtime/mesh/tests/SkinnedMeshFixture.h"
#include "runtime/scene/transfer/TransferPasses.h"
#include "runtime/shaders/Material.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Curves name a component by these ids, so the registration calls, DynamicClassID and the case
// tables have to agree on them, or a curve could not be matched to its component.
enum : ClassID
{
    kClassAnimatedFields = 229,
    kClassAnimatedFieldsPlus = 231,
};
// Separates two otherwise alike uint8_t fields: m_Shown is transferred with this flag and is
// expected to bind as a bool, while m_Byte goes without it and is expected to stay unbound.
constexpr uint32_t kShownAsBool = 0x100;
// Despite its name, this flag does not keep a field from the binder: m_Locked carries it, and the
// name table still expects a plain float binding.
constexpr uint32_t kNotAnimatable = 0x800000;

// Only the stored type name of a sprite reference matters here.
struct SpriteName
{
    static const char* GetClassStringStatic() { return "Sprite"; }
};

// A component whose stored fields cover every field rule of the binder.
class AnimatedFields : public Qorta::Component
{
public:
    AnimatedFields(MemoryLabel label, int mode) : Qorta::Component(label, mode) {}
    int DynamicClassID() const override { return kClassAnimatedFields; }
    // Keeps a record of the wake-up calls instead of acting on them, so a test can check both how
    // often the component was woken and with which mode.
    void AwakeAfterLoad(int mode) override { awakeModes.push_back(mode); }
    static void RegisterClass()
    {
        // The parent id given here places the component under kClassComponent, and the parent's
        // own RegisterClass is handed over with it. The subclass below repeats the pattern with
        // AnimatedFields as its parent.
        RegisterClassWithBase(kClassAnimatedFields, kClassComponent, Qorta::Component::RegisterClass, "AnimatedFields",
                              sizeof(AnimatedFields), ProduceObject<AnimatedFields>, false);
    }

    QORTA_DECLARE_OBJECT_SERIALIZE(AnimatedFields)

    float m_Speed = 0.0f;
    bool m_Flag = false;
    uint8_t m_Shown = 0;
    uint8_t m_Byte = 0;
    float m_Locked = 0.0f;
    // Integers have no float binding, so a curve on this field is expected to stay unbound.
    int m_Count = 0;
    // Binds through one component at a time: "m_Offset.z" yields the address of z, while the bare
    // "m_Offset" stays unbound, unlike the transform names such as "m_LocalPosition".
    Vector3f m_Offset{0.0f, 0.0f, 0.0f};
    PPtr<Qorta::Material> m_Material;
    // Differs from m_Material just in the type it points to, yet it has to bind as
    // kBindSpriteField where the other binds as kBindMaterialField.
    PPtr<SpriteName> m_Sprite;
    std::vector<int> awakeModes;
};

// The strings are the attribute names that curves use, and the tests expect a bound attribute to
// give the address of the member transferred under it. Renaming one here means changing the case
// tables too.
template<class TransferFunction>
void AnimatedFields::Transfer(TransferFunction& transfer)
{
    Qorta::Component::Transfer(transfer);
    transfer.Transfer(m_Speed, "m_Speed");
    transfer.Transfer(m_Flag, "m_Flag");
    transfer.Transfer(m_Shown, "m_Shown", kShownAsBool);
    transfer.Transfer(m_Byte, "m_Byte");
    // One-byte fields come just before this; the padding brings the stored position back to a
    // multiple of four ahead of the next float.
    transfer.AlignTo4();
    transfer.Transfer(m_Locked, "m_Locked", kNotAnimatable);
    transfer.Transfer(m_Count, "m_Count");
    transfer.Transfer(m_Offset, "m_Offset");
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_Sprite, "m_Sprite");
}
QORTA_IMPLEMENT_OBJECT_SERIALIZE(AnimatedFields)

// A subclass with one more field, stored after the inherited ones.
class AnimatedFieldsPlus : public AnimatedFields
{
public:
    AnimatedFieldsPlus(MemoryLabel label, int mode) : AnimatedFields(label, mode) {}
    int DynamicClassID() const override { return kClassAnimatedFieldsPlus; }
    static void RegisterClass()
    {
        // Naming kClassAnimatedFields as the parent is what lets a curve for the base class find
        // this component on the leg.
        RegisterClassWithBase(kClassAnimatedFieldsPlus, kClassAnimatedFields, AnimatedFields::RegisterClass,
                              "AnimatedFieldsPlus", sizeof(AnimatedFieldsPlus), ProduceObject<AnimatedFieldsPlus>, false);
    }

    QORTA_DECLARE_OBJECT_SERIALIZE(AnimatedFieldsPlus)

    float m_Extra = 0.0f;
};

template<class TransferFunction>
void AnimatedFieldsPlus::Transfer(TransferFunction& transfer)
{
    // The inherited fields go first, so they are stored in the same order as in a plain
    // AnimatedFields and m_Extra follows them.
    AnimatedFields::Transfer(transfer);
    transfer.Transfer(m_Extra, "m_Extra");
}
QORTA_IMPLEMENT_OBJECT_SERIALIZE(AnimatedFieldsPlus)

uintptr_t AddressOf(const void* field) { return reinterpret_cast<uintptr_t>(field); }

// root
// ├─ arm (AnimatedFields)
// │  └─ hand
// ├─ body (SkinnedMeshRenderer: channels shape0..shape2, two materials)
// └─ leg (AnimatedFieldsPlus)
class LegacyCurveBindingTest : public SkinnedMeshTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        SkinnedMeshTest::AddStandIns(standIns);
        // Has to follow the base call, which may have put a Material entry in the list. If there
        // is none, the erase removes nothing.
        standIns.erase(std::remove_if(standIns.begin(), standIns.end(),
                                      [](const StandInClass& c) { return c.classID == Qorta::Material::kClassID; }),
                       standIns.end());
        RegisterClass_Material();
        RegisterClassCallbacks(kClassAnimatedFields, AnimatedFields::RegisterClass, nullptr, nullptr, nullptr);
        RegisterClassCallbacks(kClassAnimatedFieldsPlus, AnimatedFieldsPlus::RegisterClass, nullptr, nullptr, nullptr);
    }
    // Builds the hierarchy drawn above. The children are attached in the order arm, body, leg, and
    // the set binding test relies on it when it expects the arm ahead of the leg.
    void SetUp() override
    {
        SkinnedMeshTest::SetUp();
        m_Root = TransformOf(NewObject("root"));
        m_Arm = NewChild(m_Root, "arm");
        m_Hand = NewChild(m_Arm, "hand");
        Mesh* mesh = NewStripMesh(1);
        // The channels are named shape0 to shape2, so the number in a name is also its channel
        // index, which the blend shape cases use.
        AddBlendShapeChannels(*mesh, 3);
        m_Body = NewSkinnedObject("body", mesh);
        TransformOf(&m_Body->GetGameObject())->SetParent(m_Root, 0);
        m_Leg = NewChild(m_Root, "leg");
        m_Fields = Add<AnimatedFields>(m_Arm->GetGameObjectPtr(), kClassAnimatedFields);
        m_PlusFields = Add<AnimatedFieldsPlus>(m_Leg->GetGameObjectPtr(), kClassAnimatedFieldsPlus);
        // The count is set before the slots are filled. Two materials also fix which indices are
        // out of range for the write test: [2] and [-1] bind but must write nothing.
        m_Body->SetMaterialCount(2);
        m_Body->SetMaterialSlot(0, PPtr<Qorta::Material>(NewMaterial("first")));
        m_Body->SetMaterialSlot(1, PPtr<Qorta::Material>(NewMaterial("second")));
    }
    // Gives the material one saved property of each sort the float writes reach: a float, a colour
    // and a texture with scale and offset.
    Qorta::Material* NewMaterial(const char* name)
    {
        Qorta::Material* material = Qorta::Material::CreateEmpty(kInstantiateOrCreateFromCodeAwakeFromLoad);
        material->SetObjectName(name);
        Qorta::QortaPropertySheet& saved = material->GetSavedProperties();
        // The starting values differ from the ones written later (0.5 here against 0.25, green 0.2
        // against 0.75), so a write that did nothing would show.
        saved.m_Floats[FastPropertyName("_Glossiness")] = 0.5f;
        saved.m_Colors[FastPropertyName("_Color")] = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
        saved.m_TexEnvs[FastPropertyName("_MainTex")] = Qorta::QortaTexEnv();
        return material;
    }
    // Binds from m_Root. The target is returned even when binding fails, so callers that leave out
    // the bound pointer can pass an unbound target on and check how it is handled.
    LegacyCurveTarget Bind(const char* path, ClassID classID, const char* attribute, bool* bound = nullptr)
    {
        LegacyCurveTarget target;
        const bool result = LegacyCurveBinderInstance().BindCurve(CurveKey(path, classID, attribute), *m_Root, target);
        if (bound != nullptr)
            *bound = result;
        return target;
    }
    // Resolves the slot at the time of the call. A write can replace the shared material with the
    // renderer's own copy, so a pointer kept from SetUp would show the old values.
    Qorta::QortaPropertySheet& BodyMaterialProperties(int slot)
    {
        return m_Body->GetMaterialSlot(slot).Resolve()->GetSavedProperties();
    }

    Transform* m_Root = nullptr;
    Transform* m_Arm = nullptr;
    Transform* m_Hand = nullptr;
    Transform* m_Leg = nullptr;
    SkinnedMeshRenderer* m_Body = nullptr;
    AnimatedFields* m_Fields = nullptr;
    AnimatedFieldsPlus* m_PlusFields = nullptr;
};

uint32_t PropertyID(const char* name) { return (uint32_t)FastPropertyName(name).index; }
// Builds the expected kind of a material curve from the property id and a component. For colours r
// is 0, g is 1 and a is 3; for textures scale.x is 0, scale.y is 1, offset.x is 2 and offset.y is
// 3.
uint32_t MaterialKind(uint32_t kind, const char* name, uint32_t component)
{
    return MakeMaterialBindKind(kind, (int32_t)PropertyID(name), (int)component);
}
} // namespace

// Runs each name through BindCurve on a fresh target and compares every output: the kind, the
// object, the address and the instance id.
TEST_F(LegacyCurveBindingTest, NamesBindToKindAddressAndObject)
{
    Qorta::GameObject* arm = m_Arm->GetGameObjectPtr();
    struct Case
    {
        const char* path;
        ClassID classID;
        const char* attribute;
        // A blend shape keeps its channel above the low four bits: "blendShape.shape2" is channel
        // 2, so 2 << 4 = 32 is combined with kBindBlendShape.
        uint32_t kind; // 0: stays unbound
        Object* object;
        // Not a pointer in every case: material curves hold the material index here, so
        // "[1]._Color.g" gives 1 and a name without an index gives 0. The active flag and blend
        // shapes hold the object's own address.
        uintptr_t address;
    };
    // For materials the form of the name decides, not what the renderer holds: [3] binds with two
    // materials present, and _Vec binds though NewMaterial saves no such property. The form is
    // strict: "[1]_Color" lacks the dot after the index and fails, and ".xyz" is accepted where
    // ".rgb" is not.
    const Case cases[] = {
        // Transforms: the three exact names, and stored fields below them.
        { "", 4, "m_LocalScale", kBindLocalScale, m_Root, AddressOf(&m_Root->GetLocalScale()) },
        { "arm", 4, "m_LocalPosition", kBindLocalPosition, m_Arm, AddressOf(&m_Arm->GetLocalPosition()) },
        { "arm/hand", 4, "m_LocalRotation", kBindLocalRotation, m_Hand, AddressOf(&m_Hand->GetLocalRotation()) },
        { "arm", 4, "m_LocalPosition.y", kBindFloatField, m_Arm, AddressOf(&m_Arm->GetLocalPosition().y) },
        { "arm", 4, "m_LocalPosition.w", 0, nullptr, 0 },
        { "arm", 4, "m_localPosition", 0, nullptr, 0 },
        { "arm/finger", 4, "m_LocalPosition", 0, nullptr, 0 },
        // The game object's active flag.
        { "arm", 1, "m_IsActive", kBindGameObjectActive, arm, AddressOf(arm) },
        // Material properties of the renderer: index, property, component.
        { "body", 21, "[1]._Color.g", MaterialKind(kBindMaterialColor, "_Color", 1), m_Body, 1 },
        { "body", 21, "[1]_Color", 0, nullptr, 0 },
        { "body", 21, "_Color.rgb", 0, nullptr, 0 },
        { "body", 21, "_Color.r", MaterialKind(kBindMaterialColor, "_Color", 0), m_Body, 0 },
        { "body", 21, "_Color.a", MaterialKind(kBindMaterialColor, "_Color", 3), m_Body, 0 },
        { "body", 21, "_Vec.xyz", MaterialKind(kBindMaterialColor, "_Vec", 0), m_Body, 0 },
        { "body", 21, "_Vec.w", MaterialKind(kBindMaterialColor, "_Vec", 3), m_Body, 0 },
        { "body", 21, "_Color.q", 0, nullptr, 0 },
        { "body", 21, "_MainTex.offset.y", MaterialKind(kBindMaterialScaleOffset, "_MainTex", 3), m_Body, 0 },
        { "body", 21, "_MainTex.offset.x", MaterialKind(kBindMaterialScaleOffset, "_MainTex", 2), m_Body, 0 },
        { "body", 21, "_MainTex.scale.x", MaterialKind(kBindMaterialScaleOffset, "_MainTex", 0), m_Body, 0 },
        { "body", 21, "[3]._MainTex.scale.y", MaterialKind(kBindMaterialScaleOffset, "_MainTex", 1), m_Body, 3 },
        { "body", 21, "_Glossiness", MaterialKind(kBindMaterialFloat, "_Glossiness", 0), m_Body, 0 },
        { "body", 21, "_LightColor0.r", 0, nullptr, 0 },          // the device's own parameter
        { "body", 21, "_LightColor0", 0, nullptr, 0 },
        { "arm", 21, "_Glossiness", 0, nullptr, 0 },               // no renderer there
        // Blend shapes by channel name; an unknown name falls through to the
        // stored fields and finds none.
        { "body", 137, "blendShape.shape2", (2u << 4) | kBindBlendShape, m_Body, AddressOf(m_Body) },
        { "body", 137, "blendShape.Smile", 0, nullptr, 0 },
        // Plain stored fields by type.
        { "arm", kClassAnimatedFields, "m_Speed", kBindFloatField, m_Fields, AddressOf(&m_Fields->m_Speed) },
        { "arm", kClassAnimatedFields, "m_Flag", kBindBoolField, m_Fields, AddressOf(&m_Fields->m_Flag) },
        { "arm", kClassAnimatedFields, "m_Shown", kBindBoolField, m_Fields, AddressOf(&m_Fields->m_Shown) },
        { "arm", kClassAnimatedFields, "m_Byte", 0, nullptr, 0 },
        { "arm", kClassAnimatedFields, "m_Locked", kBindFloatField, m_Fields, AddressOf(&m_Fields->m_Locked) },
        { "arm", kClassAnimatedFields, "m_Count", 0, nullptr, 0 },
        { "arm", kClassAnimatedFields, "m_Offset.z", kBindFloatField, m_Fields, AddressOf(&m_Fields->m_Offset.z) },
        { "arm", kClassAnimatedFields, "m_Material", kBindMaterialField, m_Fields, AddressOf(&m_Fields->m_Material) },
        { "arm", kClassAnimatedFields, "m_Sprite", kBindSpriteField, m_Fields, AddressOf(&m_Fields->m_Sprite) },
        { "arm", kClassAnimatedFields, "m_Offset", 0, nullptr, 0 },
        // A curve naming the base class binds the subclass's component too.
        { "leg", kClassAnimatedFields, "m_Speed", kBindFloatField, m_PlusFields, AddressOf(&m_PlusFields->m_Speed) },
        { "hand", kClassAnimatedFields, "m_Speed", 0, nullptr, 0 }, // no such component
    };
    for (const Case& c : cases)
    {
        const std::string name = std::string(c.path) + " " + std::to_string(c.classID) + " " + c.attribute;
        LegacyCurveTarget target;
        // An arbitrary pattern set beforehand, so the last check of the loop can tell that binding
        // left the mask alone, whether it succeeded or not.
        target.stateMask = 0xA5u;
        const bool bound = LegacyCurveBinderInstance().BindCurve(CurveKey(c.path, c.classID, c.attribute), *m_Root, target);
        EXPECT_EQ(bound, c.kind != 0) << name;
        EXPECT_EQ(target.bindKind, c.kind) << name;
        EXPECT_EQ(target.targetObject, c.object) << name;
        EXPECT_EQ(target.targetAddress, c.address) << name;
        EXPECT_EQ(target.targetInstanceID, c.object != nullptr ? c.object->GetInstanceID() : 0) << name;
        EXPECT_EQ(target.stateMask, 0xA5u) << name << ": the state mask is the blender's";
    }
}

TEST_F(LegacyCurveBindingTest, PathsNeverLeaveTheAnimatedRoot)
{
    // Bound below the arm: a path that climbs out of it or starts from the
    // scene names an object the component does not animate.
    struct Case
    {
        const char* path;
        Transform* bound; // null: stays unbound
    };
    // What counts is where a path ends up: "hand/.." climbs one step but lands on the arm itself
    // and binds, while "hand/../../leg" climbs one step further and lands outside.
    const Case cases[] = {
        { "", m_Arm },
        { "hand", m_Hand },
        { "hand/..", m_Arm },
        { "..", nullptr },
        { "../leg", nullptr },
        { "hand/../../leg", nullptr },
        { "/root", nullptr },
        { "/root/leg", nullptr },
    };
    for (const Case& c : cases)
    {
        LegacyCurveTarget target;
        const bool bound = LegacyCurveBinderInstance().BindCurve(CurveKey(c.path, 4, "m_LocalScale"), *m_Arm, target);
        EXPECT_EQ(bound, c.bound != nullptr) << c.path;
        EXPECT_EQ(target.targetObject, c.bound) << c.path;
        // The object lookup must refuse the same paths by itself, since it can be called without
        // BindCurve.
        EXPECT_EQ(LegacyCurveBinder::FindTargetObject(CurveKey(c.path, 4, "m_LocalScale"), *m_Arm), c.bound) << c.path;
    }
    // The set binding neither writes outside the root nor lists it.
    CurveKeySet set;
    set.Init();
    CurveKey outside("../leg", 4, "m_LocalPosition");
    // The key still takes slot 0 though it cannot bind. The targets therefore hold one entry,
    // marked kUnbound, and slot numbers keep matching indices into the targets.
    set.InsertKey(outside);
    LegacyCurveTargets targets;
    AnimatedTransforms animated;
    uint32_t changeMask = 0;
    LegacyCurveBinderInstance().BindCurveKeySet(set, *m_Arm, targets, animated, changeMask);
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0].bindKind, (uint32_t)kUnbound);
    EXPECT_TRUE(animated.empty());
    EXPECT_EQ(changeMask, 0u);
}

TEST_F(LegacyCurveBindingTest, ALayoutServesOnlyObjectsOfItsOwnClass)
{
    // The subclass binds its own field first; a curve naming it on an object
    // of the base class must not reuse that layout (the field lies past the
    // end of the smaller object).
    bool bound = false;
    // The curve names the base class, but the object on the leg is the subclass, so m_Extra must
    // be found in the layout of the object's actual class.
    const LegacyCurveTarget extra = Bind("leg", kClassAnimatedFields, "m_Extra", &bound);
    EXPECT_TRUE(bound);
    EXPECT_EQ(extra.targetAddress, AddressOf(&m_PlusFields->m_Extra));
    // Same class id and attribute as before, different object. A layout looked up by the curve's
    // class id alone would give an address beyond this component.
    Bind("arm", kClassAnimatedFields, "m_Extra", &bound);
    EXPECT_FALSE(bound);
    // Both layouts stay cached for the rest of the run.
    const size_t cached = LegacyCurveBinderInstance().CachedLayoutCount();
    // By now both classes have been bound once, so these two calls must find their layouts ready.
    // The count is compared with the one just taken, not with a fixed number, because earlier
    // tests may have added layouts to the same binder.
    Bind("arm", kClassAnimatedFields, "m_Speed");
    Bind("leg", kClassAnimatedFields, "m_Speed");
    EXPECT_EQ(LegacyCurveBinderInstance().CachedLayoutCount(), cached);
}

// Binds whole key sets and checks each slot against BindCurve for the same key, then the list of
// animated transforms and the change mask.
TEST_F(LegacyCurveBindingTest, SetBindingFillsSlotsAnimatedTransformsAndChangeMask)
{
    struct Key
    {
        const char* path;
        ClassID classID;
        const char* attribute;
    };
    struct Case
    {
        const char* name;
        std::vector<Key> keys;
        std::vector<Transform*> animated;
        // One bit for each sort of transform change: 1 for position, 2 for rotation and 8 for
        // scale. "m_LocalPosition.x" binds as a float field but still sets 1.
        uint32_t changeMask;
    };
    // A transform is listed when no ancestor of it is animated. With arm, arm/hand and leg
    // animated, the hand is dropped because the arm covers it; with the hand alone, the hand
    // itself is listed. The dropped hand still adds its rotation bit, giving 1 | 2 | 8 = 11.
    const Case cases[] = {
        { "the root's own scale", { { "", 4, "m_LocalScale" } }, { m_Root }, 8 },
        { "a prefix of a field path still counts", { { "arm", 4, "m_LocalPosition.x" } }, { m_Arm }, 1 },
        { "topmost only, in child order",
          { { "leg", 4, "m_LocalScale" }, { "arm/hand", 4, "m_LocalRotation" }, { "arm", 4, "m_LocalPosition" } },
          { m_Arm, m_Leg }, 1 | 2 | 8 },
        { "the hand alone", { { "arm/hand", 4, "m_LocalRotation" } }, { m_Hand }, 2 },
        { "unbound and other classes mark nothing",
          { { "arm/finger", 4, "m_LocalPosition" }, { "arm", kClassAnimatedFields, "m_Speed" }, { "body", 21, "_Color.a" } },
          {}, 0 },
    };
    for (const Case& c : cases)
    {
        CurveKeySet set;
        set.Init();
        std::vector<CurveKey> keys;
        for (const Key& k : c.keys)
            keys.emplace_back(k.path, k.classID, k.attribute);
        // Iterates by reference because InsertKey stores the slot number in the key it is given,
        // and the comparison below reads key.slot from these same elements.
        for (CurveKey& key : keys)
            set.InsertKey(key);
        // Left from an earlier binding: the state masks survive, the rest is rebuilt.
        LegacyCurveTargets targets(1);
        // The vector starts with one entry and the largest case needs three, so this mask also has
        // to survive the growth.
        targets[0].stateMask = 0x3u;
        targets[0].bindKind = kBindFloatField;
        AnimatedTransforms animated{ m_Hand, m_Hand };
        // Starts with extra bits set, so a binding that merely added its bits to the old mask
        // would fail; the last case expects exactly 0.
        uint32_t changeMask = 0xFFu;
        LegacyCurveBinderInstance().BindCurveKeySet(set, *m_Root, targets, animated, changeMask);
        // Stops the test on a mismatch, since the loop below indexes the targets by slot.
        ASSERT_EQ(targets.size(), keys.size()) << c.name;
        EXPECT_EQ(targets[0].stateMask, 0x3u) << c.name;
        for (const CurveKey& key : keys)
        {
            LegacyCurveTarget single;
            const bool bound = LegacyCurveBinderInstance().BindCurve(key, *m_Root, single);
            const LegacyCurveTarget& slot = targets[(size_t)key.slot];
            EXPECT_EQ(slot.bindKind, single.bindKind) << c.name << ": " << key.path;
            EXPECT_EQ(slot.targetAddress, single.targetAddress) << c.name << ": " << key.path;
            // An unbound key has no target object to ask for its id, so the bound result is tested
            // first and 0 is expected instead.
            EXPECT_EQ(slot.targetInstanceID, bound ? single.targetObject->GetInstanceID() : 0) << c.name;
        }
        EXPECT_EQ(std::vector<Transform*>(animated.begin(), animated.end()), c.animated) << c.name;
        EXPECT_EQ(changeMask, c.changeMask) << c.name;
    }
}

// Binds, writes and checks one case after another on the same objects, so a case starts from what
// the earlier ones left behind.
TEST_F(LegacyCurveBindingTest, FloatsAreWrittenByKind)
{
    struct Case
    {
        const char* path;
        ClassID classID;
        const char* attribute;
        float value;
        // False means ApplyFloatToTarget must report that it wrote nothing; the check then looks
        // for an unchanged state.
        bool written;
        std::function<void()> check;
    };
    Qorta::GameObject* hand = m_Hand->GetGameObjectPtr();
    // A bool turns true when the value's magnitude exceeds 0.001: 0.0011 and -0.002 set it, while
    // 0.001 and -0.001 clear it. Each clearing case follows one that set the same field, so the
    // clearing is a visible change; swapping them would let a missing write pass.
    const Case cases[] = {
        { "arm", kClassAnimatedFields, "m_Speed", 2.5f, true, [&] { EXPECT_EQ(m_Fields->m_Speed, 2.5f); } },
        { "arm", kClassAnimatedFields, "m_Offset.y", -1.0f, true, [&] { EXPECT_EQ(m_Fields->m_Offset.y, -1.0f); } },
        { "arm", kClassAnimatedFields, "m_Flag", 0.0011f, true, [&] { EXPECT_TRUE(m_Fields->m_Flag); } },
        { "arm", kClassAnimatedFields, "m_Flag", 0.001f, true, [&] { EXPECT_FALSE(m_Fields->m_Flag); } },
        { "arm", kClassAnimatedFields, "m_Shown", -0.002f, true, [&] { EXPECT_EQ(m_Fields->m_Shown, 1); } },
        { "arm", kClassAnimatedFields, "m_Shown", -0.001f, true, [&] { EXPECT_EQ(m_Fields->m_Shown, 0); } },
        { "arm/hand", 1, "m_IsActive", 0.001f, true, [&] { EXPECT_FALSE(hand->IsSelfActive()); } },
        { "arm/hand", 1, "m_IsActive", 1.0f, true, [&] { EXPECT_TRUE(hand->IsSelfActive()); } },
        { "body", 137, "blendShape.shape1", 40.0f, true, [&] { EXPECT_EQ(m_Body->GetBlendShapeWeight(1), 40.0f); } },
        // Other attributes of the skinned renderer are its stored fields.
        { "body", 137, "m_UpdateWhenOffscreen", 1.0f, true, [&] { EXPECT_TRUE(m_Body->GetUpdateWhenOffscreen()); } },
        { "body", 137, "m_Quality", 1.0f, false, [&] { EXPECT_EQ(m_Body->GetQuality(), 0); } },
        { "body", 21, "[1]._Color.g", 0.75f, true,
          [&] { EXPECT_EQ(BodyMaterialProperties(1).m_Colors[FastPropertyName("_Color")].g, 0.75f); } },
        { "body", 21, "_Glossiness", 0.25f, true,
          [&] { EXPECT_EQ(BodyMaterialProperties(0).m_Floats[FastPropertyName("_Glossiness")], 0.25f); } },
        { "body", 21, "[1]._MainTex.offset.y", 0.125f, true,
          [&] { EXPECT_EQ(BodyMaterialProperties(1).m_TexEnvs[FastPropertyName("_MainTex")].m_Offset.y, 0.125f); } },
        { "body", 21, "[1]._MainTex.scale.x", 3.0f, true,
          [&] { EXPECT_EQ(BodyMaterialProperties(1).m_TexEnvs[FastPropertyName("_MainTex")].m_Scale.x, 3.0f); } },
        // Material indices outside the renderer's materials bind but write nothing.
        { "body", 21, "[2]._Glossiness", 1.0f, false, [&] { EXPECT_EQ(m_Body->ReadMaterialCount(), 2); } },
        { "body", 21, "[-1]._Glossiness", 1.0f, false, [&] { EXPECT_EQ(m_Body->ReadMaterialCount(), 2); } },
        // Vectors, rotations and object references are the caller's to write.
        { "arm", 4, "m_LocalPosition", 5.0f, false, [&] { EXPECT_EQ(m_Arm->GetLocalPosition().x, 0.0f); } },
        { "arm", kClassAnimatedFields, "m_Material", 5.0f, false,
          [&] { EXPECT_EQ(m_Fields->m_Material.GetInstanceID(), 0); } },
        { "arm/finger", 4, "m_LocalScale", 5.0f, false, [] {} },
    };
    for (const Case& c : cases)
    {
        const std::string name = std::string(c.path) + " " + c.attribute + " " + std::to_string(c.value);
        const LegacyCurveTarget target = Bind(c.path, c.classID, c.attribute);
        EXPECT_EQ(ApplyFloatToTarget(target, c.value), c.written) << name;
        // The expectations inside the check functions carry no case name, so the trace adds it to
        // their failure messages.
        SCOPED_TRACE(name);
        c.check();
    }
    // The written materials are the renderer's own copies; the shared ones keep their values.
    Qorta::Material* copy = m_Body->GetMaterialSlot(1).Resolve();
    // Slot 1 was written by the "[1]" cases above, so by now it must hold a copy, recognised by
    // the "(Instance)" in its name.
    EXPECT_NE(std::string(copy->GetObjectName()).find("(Instance)"), std::string::npos);
}

// NotifyTargetAfterFieldWrite is called without writing a value first, so what is tested is its
// choice by target kind: float and bool fields wake the component once with mode 16, while a
// sprite reference does not.
TEST_F(LegacyCurveBindingTest, PlainFieldWritesWakeTheTarget)
{
    struct Case
    {
        ClassID classID;
        const char* path;
        const char* attribute;
        std::vector<int> modes;
    };
    const Case cases[] = {
        { kClassAnimatedFields, "arm", "m_Speed", { 16 } },
        { kClassAnimatedFields, "arm", "m_Flag", { 16 } },
        { kClassAnimatedFields, "arm", "m_Sprite", {} },
        { 4, "arm", "m_LocalPosition", {} },
    };
    for (const Case& c : cases)
    {
        // The component is shared by all cases, so calls recorded earlier must go before the exact
        // list is compared.
        m_Fields->awakeModes.clear();
        NotifyTargetAfterFieldWrite(Bind(c.path, c.classID, c.attribute));
        EXPECT_EQ(m_Fields->awakeModes, c.modes) << c.attribute;
    }
    // A default target has no object to wake; the call just has to return.
    NotifyTargetAfterFieldWrite(LegacyCurveTarget());
}
