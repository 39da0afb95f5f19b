// Off-mesh links placed at run time and the run-time state of baked
// connections. A dynamic link's reference is its start tile's base with a
// polygon index past the tile's polygons; its record lives in that slot's
// store, and the links that reach it live in the stores of the tiles it lands
// in.
#include "runtime/navigation/core/NavMesh.h"

#include "runtime/navigation/core/NavMeshAlloc.h"
#include "runtime/navigation/core/NavMeshGeometry.h"

#include <cstring>

namespace
{
// Doubles a pool, starting at 4 entries, and threads the new ones into a free list. Call it only
// when the free list is empty, because freeList is overwritten rather than joined: growing 4 to 8
// chains 4→5→6→7→end and sets freeList to 4. On failure pool, capacity and freeList keep their
// values.
template<class T>
bool GrowPool(T*& pool, int32_t& capacity, int32_t& freeList)
{
    const int32_t newCapacity = capacity == 0 ? 4 : capacity * 2;
    if (newCapacity <= capacity)
        return false;
    // The pool may move here, so code that can trigger growth has to hold indices, not pointers or
    // references to entries.
    T* grown = static_cast<T*>(dtRealloc(pool, sizeof(T) * (size_t)newCapacity));
    if (grown == nullptr)
        return false;
    for (int32_t i = capacity; i < newCapacity; ++i)
    {
        memset(&grown[i], 0, sizeof(T));
        // The cast lets one template serve both entry kinds: -1 ends a record's signed next, and
        // the same bits as an unsigned value end a link's next.
        grown[i].next = i + 1 < newCapacity ? (decltype(grown[i].next))(i + 1) : (decltype(grown[i].next))-1;
    }
    freeList = capacity;
    pool = grown;
    capacity = newCapacity;
    return true;
}

// Pops the head of the free list, growing the pool first if the list is empty. Returns -1 when it
// cannot grow. The link still holds its free-list next until the caller fills it.
int32_t TakeLink(dtDynamicLinkStore& store)
{
    if (store.linkFreeList < 0 && !GrowPool(store.links, store.linkCapacity, store.linkFreeList))
        return -1;
    const int32_t idx = store.linkFreeList;
    store.linkFreeList = (int32_t)store.links[idx].next;
    return idx;
}

// Pushes the link on the front of the free list. This overwrites next, so a caller walking a chain
// must read next before returning the link.
void ReturnLink(dtDynamicLinkStore& store, int32_t idx)
{
    store.links[idx].next = (uint32_t)store.linkFreeList;
    store.linkFreeList = idx;
}

// Unchains and frees the links of one polygon's run-time list that match.
template<class Match>
void FreeLinksWhere(dtDynamicLinkStore& store, int polyIndex, Match match)
{
    // prev is the last link kept, not the last one visited. With the chain 2→5→7 and only 5
    // matching, links[2].next becomes 7 and prev stays 2, so a match on 7 would again be cut out
    // behind 2.
    int32_t prev = -1;
    for (int32_t j = store.heads[polyIndex]; j >= 0;)
    {
        const int32_t next = (int32_t)store.links[j].next;
        if (match(store.links[j]))
        {
            if (prev < 0)
                store.heads[polyIndex] = next;
            else
                store.links[prev].next = (uint32_t)next;
            ReturnLink(store, j);
        }
        else
            prev = j;
        j = next;
    }
}

// Puts every link and record back on its free list in index order while keeping the allocated
// capacity. The heads array is not touched, so callers must supply or clear it themselves;
// otherwise polygons would point at links that are free.
void RebuildFreeLists(dtDynamicLinkStore& store)
{
    store.linkFreeList = store.linkCapacity > 0 ? 0 : -1;
    for (int32_t i = 0; i < store.linkCapacity; ++i)
        store.links[i].next = i + 1 < store.linkCapacity ? (uint32_t)(i + 1) : kDtNullLink;
    store.recordFreeList = store.recordCapacity > 0 ? 0 : -1;
    for (int32_t i = 0; i < store.recordCapacity; ++i)
    {
        store.records[i].next = i + 1 < store.recordCapacity ? i + 1 : -1;
        store.records[i].live = 0;
        store.records[i].firstLink = -1;
    }
    store.activeHead = -1;
}
} // namespace

// The addition is done unsigned so that wrapping is defined, and zero is skipped: -1 is followed
// by 1.
void dtNavMesh::advanceChangeCounter()
{
    m_changeCounter = (int32_t)((uint32_t)m_changeCounter + 1u);
    if (m_changeCounter == 0)
        m_changeCounter = 1;
}

// Readies a slot's store for a tile with polyCount polygons, dropping whatever the store held. The
// new heads are allocated before the old ones are freed, so a failed allocation leaves the store
// unchanged.
bool dtNavMesh::prepareLinkStore(int slot, int polyCount)
{
    dtDynamicLinkStore& store = m_linkStores[slot];
    // At least one element is requested, so a tile without polygons still gets a real block and
    // null can only mean failure.
    int32_t* heads = static_cast<int32_t*>(dtAlloc(sizeof(int32_t) * (size_t)(polyCount > 0 ? polyCount : 1)));
    if (heads == nullptr)
        return false;
    for (int i = 0; i < polyCount; ++i)
        heads[i] = -1;
    dtFree(store.heads);
    store.heads = heads;
    store.polyCount = polyCount;
    RebuildFreeLists(store);
    return true;
}

// Overwriting the whole struct drops the freed pointers together with the counts and list heads
// that described them.
void dtNavMesh::freeDynamicLinkStore(dtDynamicLinkStore& store)
{
    dtFree(store.heads);
    dtFree(store.records);
    dtFree(store.links);
    store = dtDynamicLinkStore{0, nullptr, -1, 0, nullptr, -1, 0, nullptr, -1};
}

// Drops the dynamic links of all slots at once while keeping heads arrays and pools for reuse.
// Clearing the live flags makes the old references stop decoding.
void dtNavMesh::resetDynamicLinkStores()
{
    for (int i = 0; i < m_maxTiles; ++i)
    {
        dtDynamicLinkStore& store = m_linkStores[i];
        RebuildFreeLists(store);
        for (int p = 0; p < store.polyCount; ++p)
            store.heads[p] = -1;
    }
    advanceChangeCounter();
}

// Returns null unless the reference names a live record, and writes tileIndexOut only on success.
// The pointer goes into the slot's record pool, so a later AddDynamicOffMeshLink that grows the
// pool can invalidate it.
dtDynamicOffMeshLink* dtNavMesh::dynamicRecord(dtPolyRef ref, uint32_t* tileIndexOut) const
{
    uint32_t it, record;
    if (!decodeDynamicLinkRef(ref, it, record))
        return nullptr;
    if (tileIndexOut)
        *tileIndexOut = it;
    return &m_linkStores[it].records[record];
}

bool dtNavMesh::decodeDynamicLinkRef(dtPolyRef ref, uint32_t& tileIndex, uint32_t& recordIndex) const
{
    // The slot's salt and the record's live flag are both checked: a stale or
    // removed link's reference must not reach a record reused since.
    if (ref == 0 || m_tiles == nullptr)
        return false;
    uint32_t salt, it, ip;
    decodePolyId(ref, salt, it, ip);
    // The range test comes first because the slot index is taken from the caller's reference and
    // is used to index m_tiles right after.
    if ((int)it >= m_maxTiles || m_tiles[it].header == nullptr || m_tiles[it].salt != salt)
        return false;
    const dtDynamicLinkStore& store = m_linkStores[it];
    const uint32_t polyCount = (uint32_t)m_tiles[it].header->polyCount;
    // The order matters: ip < polyCount rules out ordinary polygons before the unsigned
    // subtraction could wrap, and the capacity test precedes the read of the record. In a tile
    // with 100 polygons, ip 103 means record 3.
    if (ip < polyCount || ip - polyCount >= (uint32_t)store.recordCapacity || !store.records[ip - polyCount].live)
        return false;
    tileIndex = it;
    recordIndex = ip - polyCount;
    return true;
}

const dtDynamicOffMeshLink* dtNavMesh::getDynamicOffMeshLink(dtPolyRef ref) const { return dynamicRecord(ref, nullptr); }

// Works in three phases: find both tiles and polygons, reserve a record slot and links, then
// write. Failures return 0 and can occur only in the first two phases, so a half-chained link
// never exists. The start must lie in a layer 0 tile, and the end in that tile or in a layer 0
// neighbour.
dtPolyRef dtNavMesh::AddDynamicOffMeshLink(const float* start, const float* end, int userId, int bidirectional, uint8_t area)
{
    if (m_tileCount == 0 || area >= kDtMaxAreas)
        return 0;
    int tx, ty;
    calcTileLoc(start, &tx, &ty);
    dtMeshTile* startTile = getTileAt(tx, ty, 0);
    if (startTile == nullptr)
        return 0;
    // The value 255 means the end lies within the start tile's bounds; otherwise c is the
    // direction of the neighbour to search.
    const unsigned char c = outcodeToNeighbourDirection(end, startTile->header->bmin, startTile->header->bmax);
    dtMeshTile* endTile = startTile;
    if (c != 255)
    {
        endTile = nullptr;
        dtMeshTile* neis[kDtMaxTilesPerCell];
        const int n = getNeighbourTilesAt(tx, ty, c, neis, kDtMaxTilesPerCell);
        for (int i = 0; i < n && endTile == nullptr; ++i)
            if (neis[i]->header->layer == 0)
                endTile = neis[i];
        if (endTile == nullptr)
            return 0;
    }
    const float radius = startTile->header->walkableRadius, climb = startTile->header->walkableClimb;
    const float ext[3] = {radius, climb, radius};
    float startPoint[3], endPoint[3];
    const dtPolyRef startPoly = findNearestPolyInTile(startTile, start, ext, startPoint);
    const dtPolyRef endPoly = findNearestPolyInTile(endTile, end, ext, endPoint);
    if (!startPoly || !endPoly)
        return 0;
    // The search extents describe a box, so a hit near its corner can be farther away than the
    // radius. With radius 0.5, an offset of 0.4 on both x and z gives 0.32, above 0.25, and is
    // refused. Height is limited separately by climb.
    if (dtVdist2DSqr(start, startPoint) > radius * radius || std::fabs(start[1] - startPoint[1]) > climb ||
        dtVdist2DSqr(end, endPoint) > radius * radius || std::fabs(end[1] - endPoint[1]) > climb)
        return 0;

    const int startSlot = tileIndex(startTile), endSlot = tileIndex(endTile);
    dtDynamicLinkStore& store = m_linkStores[startSlot];
    // As an example, with 10 polygon bits the limit is 1024: a tile with 1000 polygons and 16 used
    // records cannot grow to 32, since 1032 does not fit.
    const uint32_t polyCount = (uint32_t)startTile->header->polyCount;
    // The new reference must still fit the polygon field.
    if (store.recordFreeList < 0 && (uint64_t)polyCount + (uint64_t)(store.recordCapacity == 0 ? 4 : store.recordCapacity * 2) >
                                        (1ull << m_polyBits))
        return 0;
    if (store.recordFreeList < 0 && !GrowPool(store.records, store.recordCapacity, store.recordFreeList))
        return 0;
    // The pool outlives the slot's tiles: records grown under a tile with few
    // polygons may not fit beside a later one with more.
    if ((uint64_t)polyCount + (uint64_t)store.recordFreeList >= (1ull << m_polyBits))
        return 0;
    // Every link the record needs is taken before anything is chained, so a
    // pool that cannot grow leaves the stores as they were.
    int32_t taken[3];
    int ntaken = 0;
    // Links of the start store: record → start poly, record → end poly, start poly → record.
    for (int i = 0; i < 3; ++i)
    {
        taken[ntaken] = TakeLink(store);
        if (taken[ntaken] < 0)
        {
            // Returning the links in reverse order restores the order they had on the free list.
            // The failed entry was never counted, so -1 is not returned.
            while (ntaken > 0)
                ReturnLink(store, taken[--ntaken]);
            return 0;
        }
        ++ntaken;
    }
    int32_t backLink = -1;
    if (bidirectional)
    {
        // With both ends in one tile this is the same store, and the pool may grow and move again.
        // That is why the links are held as indices up to this point.
        backLink = TakeLink(m_linkStores[endSlot]);
        if (backLink < 0)
        {
            while (ntaken > 0)
                ReturnLink(store, taken[--ntaken]);
            return 0;
        }
    }

    const int32_t recordIndex = store.recordFreeList;
    dtDynamicOffMeshLink& rec = store.records[recordIndex];
    // A record's next serves the free list while it is unused and the active list while it is
    // live, so the free successor must be read before the next line overwrites it.
    store.recordFreeList = rec.next;
    rec.next = store.activeHead;
    store.activeHead = recordIndex;
    dtVcopy(&rec.pos[0], start);
    dtVcopy(&rec.pos[3], end);
    rec.rad = radius;
    // A negative value stands for no override, the same form setOffMeshLinkCostOverride stores.
    rec.costOverride = -1.0f;
    rec.poly = 0;
    rec.flags = bidirectional ? 1 : 0;
    rec.side = c;
    rec.userId = userId;
    rec.firstLink = -1;
    dtVcopy(rec.startPoint, startPoint);
    dtVcopy(rec.endPoint, endPoint);
    rec.linkType = 0;
    // The area test at the top of the method keeps this shift within kDtMaxAreas.
    rec.areaMask = 1u << area;
    rec.area = area;
    rec.live = 1;

    // This is the inverse of decodeDynamicLinkRef: with 100 polygons, record 3 gets polygon index
    // 103. The salt in the base ties the reference to the tile now in the slot.
    const dtPolyRef ref = getPolyRefBase(startTile) | (polyCount + (uint32_t)recordIndex);
    auto fill = [](dtLink& link, dtPolyRef target, uint8_t edge, uint8_t side, int32_t next) {
        link.ref = target;
        link.edge = edge;
        link.side = side;
        link.bmin = link.bmax = 0;
        link.next = (uint32_t)next;
    };
    // The record's chain ends up as end link, then start link. Edge 0 marks the start and edge 1
    // the end, which getDynamicOffMeshLinkEndPoints relies on. Side 0xff matches none of the eight
    // directions, so removeDynamicLinksOnSide leaves these links alone.
    fill(store.links[taken[0]], startPoly, 0, 0xff, rec.firstLink);
    rec.firstLink = taken[0];
    fill(store.links[taken[1]], endPoly, 1, 0xff, rec.firstLink);
    rec.firstLink = taken[1];
    const uint32_t startIp = decodePolyIdPoly(startPoly);
    // Pushed on the front of the start polygon's list, this link is what lets a walk from that
    // polygon reach the record.
    fill(store.links[taken[2]], ref, 0, 0xff, store.heads[startIp]);
    store.heads[startIp] = taken[2];
    if (bidirectional)
    {
        // Only a two-way link is reachable from its end polygon. The side is the direction from
        // the end tile back to the start tile, so c = 2 gives 6; unconnectDynamicLinksAround uses
        // it to find the link when the start tile goes.
        dtDynamicLinkStore& endStore = m_linkStores[endSlot];
        const uint32_t endIp = decodePolyIdPoly(endPoly);
        // Both ends in one tile (c = 255) put the back link on side 3: removing
        // the neighbour in direction 7 removes it too.
        fill(endStore.links[backLink], ref, 1, (uint8_t)((c + 4) & 7), endStore.heads[endIp]);
        endStore.heads[endIp] = backLink;
    }
    advanceChangeCounter();
    return ref;
}

// The range test also covers a store whose tile has been unconnected: its polyCount is 0, so the
// null heads array is never read.
void dtNavMesh::removeDynamicLinksTo(int slot, int polyIndex, dtPolyRef target)
{
    dtDynamicLinkStore& store = m_linkStores[slot];
    if (polyIndex >= 0 && polyIndex < store.polyCount)
        FreeLinksWhere(store, polyIndex, [target](const dtLink& link) { return link.ref == target; });
}

// Unlinks from the outside in: first the links on the polygons at both ends, then the record's own
// links, then the record itself. A reference whose tile cannot be found returns without advancing
// the counter.
void dtNavMesh::RemoveDynamicOffMeshLink(dtPolyRef ref)
{
    if (getTileByRef(ref) == nullptr)
        return;
    uint32_t it;
    dtDynamicOffMeshLink* rec = dynamicRecord(ref, &it);
    // A link removed before only advances the counter: its record is already
    // free, and freeing it again would loop the free list.
    if (rec != nullptr)
    {
        dtDynamicLinkStore& store = m_linkStores[it];
        // This pass must finish before the record's own links are returned, since ReturnLink
        // overwrites the next values it follows. Links freed here belong to polygon lists, so the
        // record's chain stays intact even when they share its store.
        for (int32_t j = rec->firstLink; j >= 0; j = (int32_t)store.links[j].next)
        {
            const dtPolyRef target = store.links[j].ref;
            const dtMeshTile* targetTile = getTileByRef(target);
            if (targetTile && targetTile->header)
                removeDynamicLinksTo(tileIndex(targetTile), (int)decodePolyIdPoly(target), ref);
        }
        for (int32_t j = rec->firstLink; j >= 0;)
        {
            const int32_t next = (int32_t)store.links[j].next;
            ReturnLink(store, j);
            j = next;
        }
        rec->firstLink = -1;
        const int32_t recordIndex = (int32_t)(rec - store.records);
        int32_t prev = -1;
        // The active list is singly linked, so it is walked from the head to find the record's
        // predecessor. Removing 3 from 5→3→1 sets records[5].next to 1.
        for (int32_t r = store.activeHead; r >= 0; prev = r, r = store.records[r].next)
            if (r == recordIndex)
            {
                if (prev < 0)
                    store.activeHead = rec->next;
                else
                    store.records[prev].next = rec->next;
                break;
            }
        // From here on the reference no longer decodes, even though the record's other fields keep
        // their old values.
        rec->live = 0;
        rec->next = store.recordFreeList;
        store.recordFreeList = recordIndex;
    }
    advanceChangeCounter();
}

// Walks only the polygon lists. The records' own chains are not reached through heads and stay as
// they are.
void dtNavMesh::removeDynamicLinksOnSide(int slot, int side)
{
    dtDynamicLinkStore& store = m_linkStores[slot];
    for (int p = 0; p < store.polyCount; ++p)
        FreeLinksWhere(store, p, [side](const dtLink& link) { return link.side == side; });
}

// Detaches a tile's dynamic links. The header must still be in place, because its coordinates
// locate the neighbours.
void dtNavMesh::unconnectDynamicLinksAround(dtMeshTile* tile)
{
    dtMeshTile* neis[kDtMaxTilesPerCell];
    for (int d = 0; d < 8; ++d)
    {
        const int n = getNeighbourTilesAt(tile->header->x, tile->header->y, d, neis, kDtMaxTilesPerCell);
        // A neighbour in direction d sees this tile on the opposite side, so links with that side
        // are the ones leading to records stored here.
        for (int i = 0; i < n; ++i)
            removeDynamicLinksOnSide(tileIndex(neis[i]), dtOppositeTile(d));
    }
    // Links still chained in this store are not returned one by one; prepareLinkStore rebuilds
    // both free lists when it readies the slot again.
    dtDynamicLinkStore& store = m_linkStores[tileIndex(tile)];
    dtFree(store.heads);
    store.heads = nullptr;
    // A zero count makes the lookups reject polygon indices before they would read the null heads.
    store.polyCount = 0;
    store.activeHead = -1;
    // Records stay allocated for the slot's next tile; none of them is live.
    for (int32_t i = 0; i < store.recordCapacity; ++i)
        store.records[i].live = 0;
    advanceChangeCounter();
}

// Serves both kinds of reference: a polygon index below the tile's count starts at that polygon's
// list, a higher one at the record's own chain. An invalid or removed record gives null, as does
// an empty list. The pointer holds only until the store's link pool grows.
const dtLink* dtNavMesh::getFirstDynamicLink(const dtMeshTile* tile, dtPolyRef ref) const
{
    if (m_linkStores == nullptr || tile == nullptr || tile->header == nullptr)
        return nullptr;
    const dtDynamicLinkStore& store = m_linkStores[tileIndex(tile)];
    const uint32_t ip = decodePolyIdPoly(ref);
    int32_t first = -1;
    // Both counts are checked because a tile can have its header while its store has no heads.
    if (ip < (uint32_t)tile->header->polyCount)
        first = (int32_t)ip < store.polyCount ? store.heads[ip] : -1;
    else
    {
        const dtDynamicOffMeshLink* rec = getDynamicOffMeshLink(ref);
        first = rec ? rec->firstLink : -1;
    }
    return first >= 0 ? &store.links[first] : nullptr;
}

// A link's next is an index into its own store, so tile must be the one the link was obtained
// from.
const dtLink* dtNavMesh::getNextDynamicLink(const dtMeshTile* tile, const dtLink* link) const
{
    if (m_linkStores == nullptr || link == nullptr)
        return nullptr;
    const dtDynamicLinkStore& store = m_linkStores[tileIndex(tile)];
    return link->next != kDtNullLink ? &store.links[link->next] : nullptr;
}

// Orients the link for someone arriving from prevRef: the matching link's edge tells which end
// they enter. Entering at the start gives start→end, at the end the reverse. The points are those
// found on the mesh, not the ones the caller first asked for. Without a match the outputs stay
// unwritten.
dtStatus dtNavMesh::getDynamicOffMeshLinkEndPoints(dtPolyRef prevRef, const dtDynamicOffMeshLink* rec,
                                                   const dtMeshTile* tile, float* startPos, float* endPos) const
{
    const dtDynamicLinkStore& store = m_linkStores[tileIndex(tile)];
    for (int32_t j = rec->firstLink; j >= 0; j = (int32_t)store.links[j].next)
    {
        if (store.links[j].ref != prevRef)
            continue;
        const bool fromStart = store.links[j].edge == 0;
        dtVcopy(startPos, fromStart ? rec->startPoint : rec->endPoint);
        dtVcopy(endPos, fromStart ? rec->endPoint : rec->startPoint);
        return DT_SUCCESS;
    }
    return DT_FAILURE;
}

dtStatus dtNavMesh::getOffMeshConnectionPolyEndPoints(dtPolyRef prevRef, dtPolyRef polyRef, float* startPos,
                                                      float* endPos) const
{
    if (const dtDynamicOffMeshLink* rec = getDynamicOffMeshLink(polyRef))
        return getDynamicOffMeshLinkEndPoints(prevRef, rec, getTileByRef(polyRef), startPos, endPos);
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (dtStatusFailed(getTileAndPolyByRef(polyRef, &tile, &poly)) || poly->getType() != DT_POLYTYPE_OFFMESH_CONNECTION)
        return DT_FAILURE;
    // The default direction is vertex 0 to vertex 1. It is swapped when the link on edge 0 leads
    // somewhere other than prevRef, meaning the traveller comes from the far end. If there is no
    // link on edge 0, the default stands.
    int idx0 = 0, idx1 = 1;
    for (uint32_t i = poly->firstLink; i != kDtNullLink; i = tile->links[i].next)
        if (tile->links[i].edge == 0)
        {
            if (tile->links[i].ref != prevRef)
                idx0 = 1, idx1 = 0;
            break;
        }
    dtVcopy(startPos, &tile->verts[poly->verts[idx0] * 3]);
    dtVcopy(endPos, &tile->verts[poly->verts[idx1] * 3]);
    return DT_SUCCESS;
}

// Tests only the step from a polygon onto a live dynamic link; other pairs return true because the
// test does not apply to them. For a one-way link between two different polygons, the end polygon
// gives false, since it has no link to the record.
bool dtNavMesh::isPolyConnectedToDynamicLink(dtPolyRef polyRef, dtPolyRef linkRef) const
{
    if (getDynamicOffMeshLink(linkRef) == nullptr || getDynamicOffMeshLink(polyRef) != nullptr)
        return true;
    const dtMeshTile* tile = getTileByRef(polyRef);
    for (const dtLink* l = getFirstDynamicLink(tile, polyRef); l; l = getNextDynamicLink(tile, l))
        if (l->ref == linkRef)
            return true;
    return false;
}

const dtOffMeshConnection* dtNavMesh::getOffMeshConnectionByRef(dtPolyRef ref, const dtPoly** polyOut) const
{
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (dtStatusFailed(getTileAndPolyByRef(ref, &tile, &poly)) || poly->getType() != DT_POLYTYPE_OFFMESH_CONNECTION)
        return nullptr;
    // Connections are numbered in step with their polygons from offMeshBase: with a base of 40,
    // polygon 42 is connection 2.
    const int idx = (int)decodePolyIdPoly(ref) - tile->header->offMeshBase;
    if (idx < 0 || idx >= tile->header->offMeshConCount)
        return nullptr;
    if (polyOut)
        *polyOut = poly;
    return &tile->offMeshCons[idx];
}

int dtNavMesh::getOffMeshConnectionIndex(dtPolyRef ref) const
{
    if (getOffMeshConnectionByRef(ref) == nullptr)
        return -1;
    return (int)decodePolyIdPoly(ref) - getTileByRef(ref)->header->offMeshBase;
}

// Unlike the setters for active state and cost, this one does not advance the change counter.
dtStatus dtNavMesh::setOffMeshConnectionUserId(dtPolyRef ref, uint32_t userId)
{
    dtOffMeshConnection* con = const_cast<dtOffMeshConnection*>(getOffMeshConnectionByRef(ref));
    if (con == nullptr)
        return DT_FAILURE;
    con->userId = userId;
    return DT_SUCCESS;
}

// The active state is held in the polygon's flags. Enabling rebuilds them from the area, so area 3
// gives 8, and any other flag bits set before are lost. The counter advances even when the state
// was already as asked.
dtStatus dtNavMesh::setOffMeshConnectionActive(dtPolyRef ref, int active)
{
    const dtPoly* poly = nullptr;
    if (getOffMeshConnectionByRef(ref, &poly) == nullptr)
        return DT_FAILURE;
    dtPoly* p = const_cast<dtPoly*>(poly);
    if (active)
        p->flags = 1u << p->getArea();
    else if (p->flags != 0)
        p->flags = 0;
    advanceChangeCounter();
    return DT_SUCCESS;
}

dtStatus dtNavMesh::setOffMeshLinkCostOverride(dtPolyRef ref, float cost)
{
    // Every negative cost becomes -1, as does NaN, because the comparison is false for it. Zero is
    // kept as a real override.
    const float value = cost >= 0.0f ? cost : -1.0f;
    if (dtDynamicOffMeshLink* rec = dynamicRecord(ref, nullptr))
        rec->costOverride = value;
    else if (dtOffMeshConnection* con = const_cast<dtOffMeshConnection*>(getOffMeshConnectionByRef(ref)))
        con->costOverride = value;
    else
        return DT_FAILURE;
    advanceChangeCounter();
    return DT_SUCCESS;
}

// Tries the dynamic record first, then the baked connection. On failure userId is left unwritten.
dtStatus dtNavMesh::getOffMeshLinkUserId(dtPolyRef ref, uint32_t* userId) const
{
    if (const dtDynamicOffMeshLink* rec = getDynamicOffMeshLink(ref))
        *userId = (uint32_t)rec->userId;
    else if (const dtOffMeshConnection* con = getOffMeshConnectionByRef(ref))
        *userId = con->userId;
    else
        return DT_FAILURE;
    return DT_SUCCESS;
}

// A live dynamic link always reports itself as activated, as it has no disabled state here; a
// baked one is active while its polygon flags are nonzero. When false is returned, none of the
// outputs has been written.
bool dtNavMesh::getOffMeshLinkInfo(dtPolyRef ref, uint32_t* userId, uint16_t* linkType, int* activated) const
{
    if (const dtDynamicOffMeshLink* rec = getDynamicOffMeshLink(ref))
    {
        *userId = (uint32_t)rec->userId;
        *linkType = rec->linkType;
        *activated = 1;
        return true;
    }
    const dtPoly* poly = nullptr;
    // A baked connection uses only verts[0] and verts[1] for its end points; its link type is read
    // from verts[5].
    if (const dtOffMeshConnection* con = getOffMeshConnectionByRef(ref, &poly))
    {
        *userId = con->userId;
        *linkType = poly->verts[5];
        *activated = poly->flags != 0 ? 1 : 0;
        return true;
    }
    return false;
}
