// Everything a serializable class needs for its transfer body, and the
// declarations that run one templated body under all four object passes:
//
//   class Font : public NamedObject
//   {
//       QORTA_DECLARE_OBJECT_SERIALIZE(Font)
//   };
//   template<class TransferFunction>
//   void Font::Transfer(TransferFunction& transfer)
//   {
//       NamedObject::Transfer(transfer);            // the base class's body first
//       transfer.Transfer(m_FontSize, "m_FontSize");
//       transfer.Transfer(m_Material, "m_Material"); // a PPtr<Material>
//   }
//   QORTA_IMPLEMENT_OBJECT_SERIALIZE(Font)
//
// Bodies branch on the pass with if constexpr (TransferFunction::kIsReading ...).
#pragma once

#include "runtime/scene/object/Object.h"
#include "runtime/scene/transfer/BinaryReadTransfer.h"
#include "runtime/scene/transfer/BinaryWriteTransfer.h"
#include "runtime/scene/transfer/LayoutTransfer.h"
#include "runtime/scene/transfer/PPtr.h"
#include "runtime/transfer/ReferenceRemapTransfer.h"
#include "runtime/transfer/SerializeTraits.h"
#include "runtime/transfer/TransferFlags.h"

#define QORTA_DECLARE_OBJECT_SERIALIZE(TYPE)                                            \
public:                                                                                 \
    template<class TransferFunction>                                                    \
    void Transfer(TransferFunction& transfer);                                          \
    void SerializeWrite(BinaryWriteTransfer& transfer) override;                        \
    void SerializeRead(BinaryReadTransfer& transfer) override;                          \
    void SerializeRemapReferences(ReferenceRemapTransfer& transfer) override;           \
    void SerializeTypeTree(LayoutTransfer& transfer) override;

// The type tree of every object opens with the root field "Base" of its class name.
#define QORTA_IMPLEMENT_OBJECT_SERIALIZE(TYPE)                                                   \
    void TYPE::SerializeWrite(BinaryWriteTransfer& transfer) { Transfer(transfer); }             \
    void TYPE::SerializeRead(BinaryReadTransfer& transfer) { Transfer(transfer); }               \
    void TYPE::SerializeRemapReferences(ReferenceRemapTransfer& transfer) { Transfer(transfer); } \
    void TYPE::SerializeTypeTree(LayoutTransfer& transfer)                                       \
    {                                                                                            \
        transfer.BeginField("Base", Object::ClassName(this), this, 0);                           \
        Transfer(transfer);                                                                      \
        transfer.EndField();                                                                     \
    }
