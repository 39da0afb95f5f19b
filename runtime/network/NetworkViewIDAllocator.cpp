// View identifier batches.
#include "runtime/network/NetworkViewIDAllocator.h"

#include <algorithm>

void NetworkViewIDAllocator::Initialize(int batchSize, int minAvailableCount, int serverPlayer, int clientPlayer)
{
    // A batch size below 1 (from a hostile handshake) would divide by zero in
    // FindOwner and loop forever in BatchesToRequest.
    m_BatchSize = batchSize < 1 ? 1 : batchSize;
    m_MinAvailableCount = minAvailableCount;
    m_ServerPlayer = serverPlayer;
    m_ClientPlayer = clientPlayer;
    m_BatchOwners.clear();
    m_ReceivedBatches.clear();
    m_AvailableRanges.clear();
    m_OutstandingBatchRequests = 0;
}

uint32_t NetworkViewIDAllocator::AllocateBatch(int owner)
{
    // The position in this vector is the batch number, which FindOwner relies on, so entries must
    // not be removed or reordered.
    m_BatchOwners.push_back(owner);
    return uint32_t(m_BatchOwners.size() - 1);
}

void NetworkViewIDAllocator::FeedOwnBatch(uint32_t batch)
{
    uint32_t first = batch * uint32_t(m_BatchSize);
    // Number 0 of the allocated kind is the unassigned identifier, so batch 0 starts at 1. With a
    // batch size of 50 it gives 1 to 49, and batch 1 gives 50 to 99.
    if (batch == 0)
        m_AvailableRanges.push_back({1, uint32_t(m_BatchSize - 1)});
    else
        m_AvailableRanges.push_back({first, uint32_t(m_BatchSize)});
    // With a batch size of 1, batch 0 has nothing left. An empty range must not stay, because
    // AllocateViewID decrements the count before testing it and would wrap below zero.
    if (m_AvailableRanges.back().count == 0)
        m_AvailableRanges.pop_back();
}

void NetworkViewIDAllocator::FeedReceivedBatch(uint32_t batch)
{
    m_ReceivedBatches.push_back(batch);
    m_AvailableRanges.push_back({batch * uint32_t(m_BatchSize), uint32_t(m_BatchSize)});
}

NetworkViewID NetworkViewIDAllocator::AllocateViewID()
{
    if (m_AvailableRanges.empty())
        return NetworkViewID::Unassigned();
    AvailableViewIDRange& range = m_AvailableRanges.front();
    NetworkViewID id = NetworkViewID::MakeAllocatedID(range.first);
    ++range.first;
    if (--range.count == 0)
        m_AvailableRanges.erase(m_AvailableRanges.begin());
    return id;
}

int NetworkViewIDAllocator::BatchesToRequest() const
{
    int64_t available = int64_t(m_BatchSize) * m_OutstandingBatchRequests;
    for (const AvailableViewIDRange& range : m_AvailableRanges)
        available += range.count;
    // Rounds the shortfall up to whole batches, counting those already asked for. With a minimum
    // of 100 and a size of 50, 60 available gives 39 / 50 + 1 = 1, and 49 gives 50 / 50 + 1 = 2.
    if (m_MinAvailableCount > available)
        return int((m_MinAvailableCount - 1 - available) / m_BatchSize + 1);
    return 0;
}

int NetworkViewIDAllocator::FindOwner(const NetworkViewID& id) const
{
    if (id.m_Type == 1)
        return m_ServerPlayer;
    uint32_t batch = id.m_ID / uint32_t(m_BatchSize);
    // Once any batch has been received, ownership is judged by that list alone: a number outside
    // it is attributed to the server.
    if (!m_ReceivedBatches.empty())
        return std::find(m_ReceivedBatches.begin(), m_ReceivedBatches.end(), batch) != m_ReceivedBatches.end()
                   ? m_ClientPlayer
                   : m_ServerPlayer;
    return batch < m_BatchOwners.size() ? m_BatchOwners[batch] : -1;
}
