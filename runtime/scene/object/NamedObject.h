// NamedObject: the abstract base of every asset class, an object with a
// stored name by which assets are found and shown.
#pragma once

#include "runtime/core/utility/SharedNameString.h"
#include "runtime/scene/object/EditorExtension.h"
#include "runtime/scene/transfer/TransferPasses.h"

class NamedObject : public EditorExtension
{
public:
    NamedObject(MemoryLabel label, int creationMode);

    const char* GetObjectName() const override { return m_Name.c_str(); }
    void SetObjectName(const char* name) override;
    int DynamicClassID() const override { return kClassNamedObject; }

    static const char* GetClassStringStatic() { return "NamedObject"; }
    static void RegisterClass();

    QORTA_DECLARE_OBJECT_SERIALIZE(NamedObject)

protected:
    SharedNameString m_Name;
};

// Hands the class's functions to the class-callback table.
void RegisterClass_NamedObject();

// The name is stored as "m_Name", a string with meta flag 0x1, then aligned.
template<class TransferFunction>
void NamedObject::Transfer(TransferFunction& transfer)
{
    EditorExtension::Transfer(transfer);
    if constexpr (TransferFunction::kIsReading)
    {
        TempString name;
        transfer.Transfer(name, "m_Name", kMetaFlag1);
        m_Name.Assign(name.c_str(), Object::MemoryLabelOf(this));
    }
    else if constexpr (TransferFunction::kIsWriting)
    {
        TempString name(m_Name.c_str());
        transfer.Transfer(name, "m_Name", kMetaFlag1);
    }
    else if constexpr (TransferFunction::kIsDescribingLayout)
    {
        // Described at the handle's address so that the field has its offset.
        TempString name;
        transfer.BeginField("m_Name", SerializeTraits<TempString>::GetTypeString(), &m_Name, kMetaFlag1);
        SerializeTraits<TempString>::Transfer(name, transfer);
        transfer.EndField();
    }
    // The reference pass has nothing to visit: a name holds no reference.
}
