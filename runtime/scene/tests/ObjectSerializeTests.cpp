// An engine class with one transfer body run through the four object
// passes: its layout opens with "Base" of its class name, and its stored
// bytes read back into another object of the class.
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/tests/SerializeTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// The record added in the test carries this same number, so what DynamicClassID returns leads to
// the "StoredSample" record.
const ClassID kTestClassID = 230;

class StoredSample : public Object
{
public:
    explicit StoredSample(MemoryLabel label = kMemBaseObject) : Object(label) {}
    int DynamicClassID() const override { return kTestClassID; }

    QORTA_DECLARE_OBJECT_SERIALIZE(StoredSample)

    float m_Scale = 1;
    EngineString m_Title;
    PPtr<Object> m_Target;
};

template<class TransferFunction>
void StoredSample::Transfer(TransferFunction& transfer)
{
    // Ends up as m_Version of the layout's root node, which is why the test expects 2 there.
    transfer.SetVersion(2);
    transfer.Transfer(m_Scale, "m_Scale");
    transfer.Transfer(m_Title, "m_Title");
    // The flag given here travels with the field and arrives as metaFlags in the functor during
    // the remap pass.
    transfer.Transfer(m_Target, "m_Target", kStrongReferenceMeta);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(StoredSample)

class CountingFunctor : public GenerateIDFunctor
{
public:
    int GenerateInstanceID(int instanceID, uint32_t metaFlags) override
    {
        m_Flags = metaFlags;
        // Tripling gives an ID that cannot be mistaken for the stored one: 14 becomes 42.
        return instanceID * 3;
    }
    uint32_t m_Flags = 0;
};
}

TEST(ObjectSerialize, OneBodyServesEveryPass)
{
    Object::InitializeRegistry();
    Object::RegisterClass();
    // No producer function is given, because the test builds its samples on the stack and never
    // creates one by class ID.
    Object::AddClassRecord(kTestClassID, kClassObject, "StoredSample", sizeof(StoredSample), nullptr, false);
    StoredSample source;
    Object::RegisterNewObject(&source);
    source.m_Scale = 2.5f;
    source.m_Title = "title";
    source.m_Target = PPtr<Object>(14);

    TypeTree layout;
    BuildObjectLayout(source, layout, 0);
    EXPECT_STREQ(layout.m_Name.c_str(), "Base");
    EXPECT_STREQ(layout.m_Type.c_str(), "StoredSample");
    EXPECT_EQ(layout.m_Version, 2);
    EXPECT_EQ(layout.m_ByteOffset, 0);
    ASSERT_EQ(layout.m_Children.size(), 3u);
    // Child offsets count from the start of the object, so the expected value is the distance
    // between the two addresses.
    EXPECT_EQ(TypeTree::FindByPath(layout, "m_Scale")->m_ByteOffset,
              (int)(reinterpret_cast<const char*>(&source.m_Scale) - reinterpret_cast<const char*>(&source)));

    TestBlockWriter writer(16);
    BinaryWriteTransfer write(0);
    write.GetCursor().Begin(writer);
    source.SerializeWrite(write);
    ASSERT_TRUE(write.GetCursor().Finish());
    // The scale takes 4 bytes, the string length 4, "title" 5 padded to 8, and the reference 8.
    // With blocks of 16, the reference is stored in the second block.
    EXPECT_EQ(writer.Length(), 4u + 4u + 8u + 8u);

    StoredSample copy;
    std::vector<uint8_t*> addresses = writer.BlockAddresses();
    // Reads the writer's own blocks in place, so the writer has to outlive this reader.
    MemoryCacherReadBlocks reader(addresses.data(), writer.Length(), 16);
    BinaryReadTransfer read(0);
    read.GetCursor().Begin(reader, 0, writer.Length());
    copy.SerializeRead(read);
    EXPECT_EQ(read.GetCursor().EndReading(), writer.Length());
    EXPECT_EQ(copy.m_Scale, 2.5f);
    EXPECT_EQ(copy.m_Title, "title");
    EXPECT_EQ(copy.m_Target.GetInstanceID(), 14);

    CountingFunctor functor;
    ReferenceRemapTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&functor);
    copy.SerializeRemapReferences(remap);
    EXPECT_EQ(copy.m_Target.GetInstanceID(), 42);
    EXPECT_EQ(functor.m_Flags, (uint32_t)kStrongReferenceMeta);

    // The source lives on the stack, so its map entry has to go before the function returns. The
    // copy was never registered.
    Object::UnregisterObject(&source);
}
