// The crowd's proximity grid: the swept boxes of agents and obstacles hashed
// into cells each update, so that an agent asks only about the cells its own
// box covers. Rebuilt only when capacities change; cleared without freeing.
#pragma once

#include <cstdint>

class dtProximityGrid
{
public:
    dtProximityGrid();
    ~dtProximityGrid();

    // On failure the grid keeps what it had.
    bool init(int maxItems);
    void clear(float cellSizeX, float cellSizeZ);
    // A full pool drops the rest of the item's cells silently.
    void addItem(uint16_t id, float minx, float minz, float maxx, float maxz);
    // order bit 0: columns from the highest, bit 1: rows from the highest.
    int queryItems(float minx, float minz, float maxx, float maxz, uint16_t* ids, int maxIds, int order) const;

    int getPoolSize() const { return m_poolSize; }
    int getItemCount() const { return m_poolHead; }
    float getInvCellSizeX() const { return m_invCellSizeX; }
    float getInvCellSizeZ() const { return m_invCellSizeZ; }
    const int* getBounds() const { return m_bounds; }

private:
    dtProximityGrid(const dtProximityGrid&) = delete;
    dtProximityGrid& operator=(const dtProximityGrid&) = delete;

    struct Item
    {
        uint16_t id, next;
        int16_t x, y;
    };
    int hashPos(int x, int y) const;
    void resetBounds();

    float m_invCellSizeX, m_invCellSizeZ;
    Item* m_pool;
    int m_poolHead, m_poolSize;
    uint16_t* m_buckets;
    int m_bucketsSize;
    int m_bounds[4];
};
