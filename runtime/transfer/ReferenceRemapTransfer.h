// The reference pass: visits only object references, passing each through a
// functor that may replace it; the meta flags of the enclosing fields are
// handed along so the functor can tell references apart.
#pragma once

#include "runtime/core/memory/StlAllocator.h"
#include "runtime/transfer/GenerateIDFunctor.h"
#include "runtime/transfer/SerializeTraits.h"

#include <cstdint>
#include <vector>

class ReferenceRemapTransfer : public TransferPassKind<false, false, true, false>
{
public:
    // With store-back every reference takes the functor's answer.
    ReferenceRemapTransfer(uint32_t flags, bool storeBack);

    void SetGenerateIDFunctor(GenerateIDFunctor* functor) { m_Functor = functor; }
    GenerateIDFunctor* GetGenerateIDFunctor() const { return m_Functor; }
    uint32_t GetFlags() const { return m_Flags; }
    uint32_t GetCurrentMetaFlags() const { return m_CurrentFlags; }
    bool StoresBack() const { return m_StoreBack; }

    void PushFieldFlags(uint32_t metaFlags);
    void PopFieldFlags();

    template<class T>
    void Transfer(T& data, const char* /*name*/, uint32_t metaFlags = 0)
    {
        if constexpr (SerializeTraits<T>::kMayHoldReferences)
        {
            if (metaFlags != 0)
                PushFieldFlags(metaFlags);
            SerializeTraits<T>::Transfer(data, *this);
            if (metaFlags != 0)
                PopFieldFlags();
        }
    }

    template<class T>
    void TransferBasicData(T&) {}

    template<class Container>
    void TransferSTLStyleArray(Container& data)
    {
        typedef ContainerSerializeTraits<Container> Traits;
        typedef typename Traits::Element Element;
        if constexpr (SerializeTraits<Element>::kMayHoldReferences)
        {
            if constexpr (Traits::kIsAssociative)
            {
                // Keys may change, so the container is rebuilt in key order.
                Container remapped;
                for (const auto& stored : data)
                {
                    Element element(stored);
                    Transfer(element, "data");
                    remapped.insert(remapped.end(), std::move(element));
                }
                if (m_StoreBack)
                    data.swap(remapped);
            }
            else
            {
                for (auto& element : data)
                    Transfer(element, "data");
            }
        }
    }

    void TransferReferenceID(int32_t& instanceID)
    {
        if (m_Functor == nullptr)
            return;
        int32_t remapped = m_Functor->GenerateInstanceID(instanceID, m_CurrentFlags);
        if (m_StoreBack)
            instanceID = remapped;
    }

    void AlignTo4() {}
    void SetVersion(int) {}

private:
    uint32_t m_Flags;
    GenerateIDFunctor* m_Functor;
    std::vector<uint32_t, StlAllocator<uint32_t, kMemSerialization>> m_FlagStack;
    uint32_t m_CurrentFlags;
    bool m_StoreBack;
};
