// The calling thread's temporary stack (label 78): one thread-local slot that
// the per-thread facade fills when a thread attaches and that the entry
// points' inline fast path reads.
#pragma once

template<class Stack>
inline thread_local Stack* t_ThreadTempStack = nullptr;
