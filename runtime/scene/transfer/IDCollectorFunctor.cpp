// The walk of the reference collector.
#include "runtime/scene/transfer/IDCollectorFunctor.h"

#include "runtime/scene/object/Object.h"
#include "runtime/transfer/ReferenceRemapTransfer.h"
#include "runtime/transfer/TransferFlags.h"

int IDCollectorFunctor::GenerateInstanceID(int instanceID, uint32_t metaFlags)
{
    if ((metaFlags & kStrongReferenceMeta) == 0)
        return instanceID;
    Object* object = PPtrResolve3(instanceID);
    if (object == nullptr)
        return instanceID;
    // The set marks visited objects, so cycles end here.
    if (!m_Collected.insert(instanceID).second)
        return instanceID;
    m_Pending.push_back(instanceID);
    if (m_Walking)
        return instanceID;

    // The outermost call walks the pending objects one after another, so a
    // long chain of references does not deepen the stack.
    m_Walking = true;
    while (!m_Pending.empty())
    {
        int pending = m_Pending.back();
        m_Pending.pop_back();
        Object* visited = PPtrResolve3(pending);
        if (visited == nullptr)
            continue;
        ReferenceRemapTransfer transfer(kNoTransferFlags, false);
        transfer.SetGenerateIDFunctor(this);
        visited->SerializeRemapReferences(transfer);
    }
    m_Walking = false;
    return instanceID;
}

void CollectReferencedObjects(Object& object, InstanceIDSet& collected)
{
    IDCollectorFunctor collector(collected);
    collector.GenerateInstanceID(object.GetInstanceID(), kStrongReferenceMeta);
}
