// Hands out allocated view identifiers from batches of consecutive numbers:
// the server keeps which player owns which batch, a client the batches it
// received.
#pragma once

#include "runtime/network/NetworkViewID.h"

#include <cstdint>
#include <vector>

struct AvailableViewIDRange
{
    uint32_t first;
    uint32_t count;
};

class NetworkViewIDAllocator
{
public:
    void Initialize(int batchSize, int minAvailableCount, int serverPlayer, int clientPlayer);
    // Server: the new batch's index, owned by `owner`.
    uint32_t AllocateBatch(int owner);
    void FeedOwnBatch(uint32_t batch);
    void FeedReceivedBatch(uint32_t batch);
    NetworkViewID AllocateViewID();
    int BatchesToRequest() const;
    int FindOwner(const NetworkViewID& id) const;

    void SetMinAvailableCount(int count) { m_MinAvailableCount = count; }
    int GetMinAvailableCount() const { return m_MinAvailableCount; }
    int GetBatchSize() const { return m_BatchSize; }
    void AddOutstandingBatchRequests(int count) { m_OutstandingBatchRequests += count; }
    int GetOutstandingBatchRequests() const { return m_OutstandingBatchRequests; }
    const std::vector<uint32_t>& GetReceivedBatches() const { return m_ReceivedBatches; }

private:
    std::vector<int32_t> m_BatchOwners;
    std::vector<uint32_t> m_ReceivedBatches;
    std::vector<AvailableViewIDRange> m_AvailableRanges;
    int32_t m_BatchSize = 50;
    int32_t m_MinAvailableCount = 100;
    int32_t m_OutstandingBatchRequests = 0;
    int32_t m_ClientPlayer = -1;
    int32_t m_ServerPlayer = 0;
};
