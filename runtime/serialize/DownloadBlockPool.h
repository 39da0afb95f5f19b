// The 128 KB blocks that received bytes are copied into before a web stream's
// worker decodes them. At most 9 are in flight per stream and at most 4 free
// ones stay pooled.
#pragma once

#include <atomic>
#include <cstdint>

class Semaphore;

constexpr int kDownloadBlockSize = 131072;
constexpr int kMaxDownloadBlocksInFlight = 9;
constexpr int kMaxPooledDownloadBlocks = 4;

namespace DownloadBlockPool
{
// Waits while the stream holds the most blocks it may (woken by roomFreed, or
// every 0.1 s); null when giveUp (the stream's worker has ended) is set meanwhile.
uint8_t* Acquire(std::atomic<int>& blocksInFlight, const std::atomic<bool>& giveUp, Semaphore& roomFreed);
void Release(std::atomic<int>& blocksInFlight, uint8_t* block, Semaphore& roomFreed);
int PooledCount();
} // namespace DownloadBlockPool
