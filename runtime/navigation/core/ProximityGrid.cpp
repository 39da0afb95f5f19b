/*
 * Hashes boxes into square cells and answers which ids share cells with a given box. Each covered
 * cell takes one entry from a fixed pool, and entries whose cells hash alike form a chain of
 * 16-bit pool indices ending in 0xffff. clear() sets the cell size and empties the grid, addItem()
 * then fills it and widens the occupied bounds, and queryItems() clips its box to those bounds
 * before walking cells. The result is by cell, not by exact box, so callers may get ids whose
 * boxes do not overlap theirs.
 */
#include "runtime/navigation/core/ProximityGrid.h"

#include "runtime/navigation/core/NavMeshAlloc.h"

#include <cmath>
#include <cstring>

namespace
{
// Cells are stored as 16-bit coordinates; a point beyond that range (or not
// a number) lands on the edge cell rather than wrapping onto a far one.
int CellOf(float v, float inv)
{
    const float c = std::floor(v * inv);
    // Written as a negation so that NaN, which fails every comparison, is caught too. Both limits
    // are tested before the cast because converting an out-of-range float to int is undefined.
    if (!(c > -32768.0f))
        return -32768;
    if (c > 32767.0f)
        return 32767;
    return (int)c;
}

// Appends the id unless the output holds it already; returns the count.
int AppendUnseen(uint16_t* ids, int& n, uint16_t id)
{
    for (int k = 0; k < n; ++k)
        if (ids[k] == id)
            return n;
    // Writes without a bound check; callers must stop as soon as the returned count reaches their
    // limit.
    ids[n++] = id;
    return n;
}
}

dtProximityGrid::dtProximityGrid()
    : m_invCellSizeX(1.0f), m_invCellSizeZ(1.0f), m_pool(nullptr), m_poolHead(0), m_poolSize(0), m_buckets(nullptr),
      m_bucketsSize(0), m_bounds{65535, 65535, -65535, -65535}
{
}

dtProximityGrid::~dtProximityGrid()
{
    dtFree(m_pool);
    dtFree(m_buckets);
}

// The pool is capped at 65535 entries, so indices end at 65534 and 0xffff stays free as the end
// marker. Buckets are rounded up to a power of two for the mask in hashPos(): 100 items give 128.
// The old arrays are released after both new ones exist.
bool dtProximityGrid::init(int maxItems)
{
    const int poolSize = maxItems < 0 ? 0 : (maxItems > 65535 ? 65535 : maxItems);
    int bucketsSize = 1;
    while (bucketsSize < poolSize)
        bucketsSize <<= 1;
    Item* pool = static_cast<Item*>(dtAlloc(sizeof(Item) * (size_t)(poolSize > 0 ? poolSize : 1)));
    uint16_t* buckets = static_cast<uint16_t*>(dtAlloc(sizeof(uint16_t) * (size_t)bucketsSize));
    if (pool == nullptr || buckets == nullptr)
    {
        dtFree(pool);
        dtFree(buckets);
        return false;
    }
    dtFree(m_pool);
    dtFree(m_buckets);
    m_pool = pool;
    m_buckets = buckets;
    m_poolSize = poolSize;
    m_bucketsSize = bucketsSize;
    m_poolHead = 0;
    // Bytes of 0xff make every bucket read 0xffff, an empty chain.
    memset(m_buckets, 0xff, sizeof(uint16_t) * (size_t)m_bucketsSize);
    resetBounds();
    m_invCellSizeX = m_invCellSizeZ = 1.0f;
    return true;
}

void dtProximityGrid::resetBounds()
{
    // Inverted bounds: the first item replaces all four, and a query on an empty grid clips to
    // minimum above maximum and returns 0.
    m_bounds[0] = m_bounds[1] = 65535;
    m_bounds[2] = m_bounds[3] = -65535;
}

int dtProximityGrid::hashPos(int x, int y) const
{
    // Unsigned arithmetic lets the products wrap without undefined behaviour. Different cells can
    // land in one bucket, so chain walks compare x and y as well.
    const uint32_t h = ((uint32_t)x * 73856093u) ^ ((uint32_t)y * 19349663u);
    return (int)(h & (uint32_t)(m_bucketsSize - 1));
}

void dtProximityGrid::clear(float cellSizeX, float cellSizeZ)
{
    if (m_buckets)
        memset(m_buckets, 0xff, sizeof(uint16_t) * (size_t)m_bucketsSize);
    m_poolHead = 0;
    resetBounds();
    // Entries store cell numbers, which mean nothing under another cell size; that is why the size
    // changes together with the emptying.
    m_invCellSizeX = 1.0f / cellSizeX;
    m_invCellSizeZ = 1.0f / cellSizeZ;
}

void dtProximityGrid::addItem(uint16_t id, float minx, float minz, float maxx, float maxz)
{
    if (m_buckets == nullptr)
        return;
    const int iminx = CellOf(minx, m_invCellSizeX), iminy = CellOf(minz, m_invCellSizeZ);
    const int imaxx = CellOf(maxx, m_invCellSizeX), imaxy = CellOf(maxz, m_invCellSizeZ);
    // Widened before the pool is checked, so the bounds may include cells whose entries were
    // dropped.
    if (iminx < m_bounds[0]) m_bounds[0] = iminx;
    if (iminy < m_bounds[1]) m_bounds[1] = iminy;
    if (imaxx > m_bounds[2]) m_bounds[2] = imaxx;
    if (imaxy > m_bounds[3]) m_bounds[3] = imaxy;
    for (int y = iminy; y <= imaxy; ++y)
        for (int x = iminx; x <= imaxx; ++x)
        {
            if (m_poolHead >= m_poolSize)
                return;
            const int h = hashPos(x, y);
            Item& item = m_pool[m_poolHead];
            item.id = id;
            // Pushed at the front, so a chain runs from the newest entry to the oldest.
            item.next = m_buckets[h];
            item.x = (int16_t)x;
            item.y = (int16_t)y;
            m_buckets[h] = (uint16_t)m_poolHead;
            ++m_poolHead;
        }
}

int dtProximityGrid::queryItems(float minx, float minz, float maxx, float maxz, uint16_t* ids, int maxIds,
                                int order) const
{
    if (m_buckets == nullptr || maxIds <= 0)
        return 0;
    int iminx = CellOf(minx, m_invCellSizeX), iminy = CellOf(minz, m_invCellSizeZ);
    int imaxx = CellOf(maxx, m_invCellSizeX), imaxy = CellOf(maxz, m_invCellSizeZ);
    if (iminx < m_bounds[0]) iminx = m_bounds[0];
    if (iminy < m_bounds[1]) iminy = m_bounds[1];
    if (imaxx > m_bounds[2]) imaxx = m_bounds[2];
    if (imaxy > m_bounds[3]) imaxy = m_bounds[3];
    if (iminx > imaxx || iminy > imaxy)
        return 0;

    int n = 0;
    // No duplicate check here: one addItem() call enters a cell once, so ids are unique as long as
    // each was added once.
    if (iminx == imaxx && iminy == imaxy)
    {
        for (uint16_t i = m_buckets[hashPos(iminx, iminy)]; i != 0xffff && n < maxIds; i = m_pool[i].next)
            if (m_pool[i].x == iminx && m_pool[i].y == iminy)
                ids[n++] = m_pool[i].id;
        return n;
    }

    const int rows = imaxy - iminy, cols = imaxx - iminx;
    // A box over more cells than the pool can ever hold (an infinite one
    // spans all 2^32) walks the items instead, newest first: the cell walk
    // would take seconds.
    if ((long long)(rows + 1) * (long long)(cols + 1) > 65535)
    {
        // Taken from 65536 cells up, such as 256 by 256. The order argument has no effect on this
        // walk.
        for (int i = m_poolHead - 1; i >= 0; --i)
        {
            const Item& item = m_pool[i];
            if (item.x < iminx || item.x > imaxx || item.y < iminy || item.y > imaxy)
                continue;
            if (AppendUnseen(ids, n, item.id) >= maxIds)
                return n;
        }
        return n;
    }
    for (int ry = 0; ry <= rows; ++ry)
    {
        // The order matters when maxIds cuts the result short: it decides which side of the box is
        // served first.
        const int y = (order & 2) ? imaxy - ry : iminy + ry;
        for (int cx = 0; cx <= cols; ++cx)
        {
            const int x = (order & 1) ? imaxx - cx : iminx + cx;
            for (uint16_t i = m_buckets[hashPos(x, y)]; i != 0xffff; i = m_pool[i].next)
            {
                const Item& item = m_pool[i];
                if (item.x != x || item.y != y)
                    continue;
                if (AppendUnseen(ids, n, item.id) >= maxIds)
                    return n;
            }
        }
    }
    return n;
}
