// The cursor manager's end at shut-down. Filled by its owner; an empty slot is skipped.
#pragma once

struct CursorManagerSlots
{
    void (*Destroy)();
};

CursorManagerSlots& GetCursorManagerSlots();
