// The one way a lower module calls up into a higher one. The lower module
// declares, in its own header, a table: a struct of function pointers (or of
// interface pointers) that start empty. It calls through Registered<Table>();
// the higher module that owns the service fills the table at start-up and
// empties it (assigning {}) when the service goes away. An empty entry is
// skipped, so a program or test without the owner gets no call.
#pragma once

// The program's one instance of a registration table.
template<class Table>
inline Table& Registered()
{
    static Table table{};
    return table;
}

// Calls an entry of a table when it is filled; an empty entry is skipped.
template<class Slot, class... Arguments>
inline void CallSlot(Slot slot, Arguments... arguments)
{
    if (slot != nullptr)
        slot(arguments...);
}
