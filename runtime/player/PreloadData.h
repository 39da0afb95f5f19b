// PreloadData: the list of assets that a scene's shared-assets file asks the
// loading thread to read before the scene itself.
#pragma once

#include "runtime/scene/object/NamedObject.h"
#include "runtime/scene/transfer/TransferPasses.h"

#include <vector>

enum : ClassID
{
    kClassPreloadData = 150,
};

class PreloadData : public NamedObject
{
public:
    PreloadData(MemoryLabel label, int creationMode) : NamedObject(label, creationMode) {}
    // Frees the list alone: the assets it names stay as they are.
    ~PreloadData() override = default;

    int DynamicClassID() const override { return kClassPreloadData; }
    int ClassTraitFlag() const override { return 1; }

    static void RegisterClass();
    static Object* Produce(MemoryLabel label, int creationMode);

    QORTA_DECLARE_OBJECT_SERIALIZE(PreloadData)

    std::vector<PPtr<Object>> m_Assets;
};

// Hands the class's registration to the class-callback table.
void RegisterClass_PreloadData();

// "m_Assets": a vector ("Array" of "size" and "data") of PPtr<Object>.
template<class TransferFunction>
void PreloadData::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Assets, "m_Assets");
}
