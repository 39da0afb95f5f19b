// Hands out small positive integer IDs and takes them back for reuse; the
// free IDs are chained through the array itself. ID 0 is never handed out.
#pragma once

#include "runtime/core/memory/DynamicArray.h"

class IndexFreeList
{
public:
    IndexFreeList();

    int Allocate();
    // Only IDs handed out by Allocate may come back; IDs outside the list are ignored.
    void Free(int id);

private:
    // Element i of a free ID holds the next free ID.
    DynamicArray<int> m_Next;
    int m_FirstFree;
};
