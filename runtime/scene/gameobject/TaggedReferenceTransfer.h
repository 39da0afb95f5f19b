// How the scene classes store their tagged references: in memory a field holds
// a pointer or an instance ID, stored it is a PPtr; reading leaves the ID form
// for resolution on first use. Also a way to store a field through a stand-in
// of its stored type while the layout still names the field's own address.
#pragma once

#include "runtime/scene/object/TaggedReference.h"
#include "runtime/scene/transfer/TransferPasses.h"

#include <cstdint>
#include <utility>
#include <vector>

// Visits a stand-in of the stored form under the field's name; the layout
// node gets the real field's address, so that its byte offset is known.
template<class Stored, class TransferFunction>
void TransferStoredForm(TransferFunction& transfer, Stored& stored, const void* fieldAddress, const char* name,
                        uint32_t metaFlags)
{
    if constexpr (TransferFunction::kIsDescribingLayout)
    {
        transfer.BeginField(name, SerializeTraits<Stored>::GetTypeString(), fieldAddress, metaFlags);
        SerializeTraits<Stored>::Transfer(stored, transfer);
        transfer.EndField();
    }
    else
    {
        transfer.Transfer(stored, name, metaFlags);
    }
}

// A reference as it is stored; the ID of whatever the field holds.
template<class T>
PPtr<T> StoredReferenceOf(const TaggedReference& reference)
{
    return PPtr<T>(reference.GetInstanceID());
}

// Takes back what a pass left in the stand-in: the read pass always (the ID
// form, resolved later), the remap pass only a changed ID, so that an
// unchanged reference keeps its resolved pointer.
template<class TransferFunction, class T>
void TakeStoredReference(TaggedReference& reference, const PPtr<T>& stored)
{
    if constexpr (TransferFunction::kIsReading)
        reference.SetInstanceID(stored.GetInstanceID());
    else if constexpr (TransferFunction::kIsRemapping)
    {
        if (stored.GetInstanceID() != reference.GetInstanceID())
            reference.SetInstanceID(stored.GetInstanceID());
    }
}

// One reference field of type "PPtr<T>".
template<class T, class TransferFunction>
void TransferTaggedReference(TransferFunction& transfer, TaggedReference& reference, const char* name, uint32_t metaFlags)
{
    PPtr<T> stored = StoredReferenceOf<T>(reference);
    TransferStoredForm(transfer, stored, &reference, name, metaFlags);
    TakeStoredReference<TransferFunction>(reference, stored);
}

// A "vector" of "PPtr<T>" held as an array of tagged references.
template<class T, class TransferFunction, class Container>
void TransferTaggedReferenceArray(TransferFunction& transfer, Container& references, const char* name,
                                  uint32_t metaFlags)
{
    std::vector<PPtr<T>, StlAllocator<PPtr<T>, kMemTempAlloc>> stored;
    if constexpr (!TransferFunction::kIsReading)
    {
        stored.reserve(references.size());
        for (const TaggedReference& reference : references)
            stored.push_back(StoredReferenceOf<T>(reference));
    }
    TransferStoredForm(transfer, stored, &references, name, metaFlags);
    if constexpr (TransferFunction::kIsReading)
        references.resize(stored.size());
    if constexpr (TransferFunction::kIsReading || TransferFunction::kIsRemapping)
    {
        for (size_t i = 0; i < stored.size(); ++i)
            TakeStoredReference<TransferFunction>(references[i], stored[i]);
    }
}
