// Which engine objects managed code still reaches: a walk over the managed
// heap from queued roots (the statics of the loaded script classes, single
// objects held by collector handles) that reports the instance IDs of the
// reached engine wrappers. The runtime we link offers no heap walk of its own,
// so the walk runs inside a full collection, in the collector's event just
// before the world restarts: every managed thread is stopped, the collector's
// lock is held and no object moves. Inside that window the walk only reads
// (object class words, array lengths, field words) and never allocates, locks
// or logs; what it needs of each class is prepared beforehand from the
// runtime's public reflection. A walk that met a class it did not know, or
// outgrew one of its fixed tables, does not count: the tables learn or grow
// and a new collection walks again from scratch.
#pragma once

#include "runtime/scripting/ScriptingTypes.h"

#include <cstdint>

struct LivenessState;

// Receives 1 to 64 instance IDs per call, after the world has restarted.
typedef void (*LivenessReportCallback)(const int* instanceIDs, int count, void* userData);

// Installs the collector-event listener; the runtime start-up calls it once.
void InstallManagedHeapLivenessListener();

// Learns the classes of every loaded assembly for walks reporting the filter
// class (a walk learns what is new itself; this takes the bulk of that work
// out of the first walk, to the time scripts load).
void LivenessPrepareClassTables(MonoClass* filterClass);

// Prepares a walk whose reports are the instances of the filter class and its
// subclasses (the engine's managed Object; without one nothing is reported).
// The expected object count sizes the fixed tables (at least 1,000 entries,
// and enough for the heap's size).
LivenessState* LivenessCalculationBegin(MonoClass* filterClass, int expectedObjectCount, LivenessReportCallback callback,
                                        void* userData);
// Queue roots for the next run: the static fields of every loaded class
// outside the core library and of the generic instantiations their code
// names (with the plain classes nested in those), the calling thread's own
// thread-static references, and one object (held by a collector handle until
// the state ends). A queued object itself is reported only when something
// walked reaches it again.
void LivenessCalculationFromStatics(LivenessState* state);
void LivenessCalculationFromRoot(MonoObject* root, LivenessState* state);
// Walks every queued root in one window with one visited set and reports each
// reached wrapper once, root by root; the queue is then empty. False when no
// complete walk could be made (nothing is reported then, and an error is logged).
bool LivenessCalculationRun(LivenessState* state);
// Frees the state and its handles.
void LivenessCalculationEnd(LivenessState* state);

// What the last run of a state took: the collections it walked in, and why
// walks were repeated.
struct LivenessRunStatistics
{
    int windows = 0;
    int learnedClasses = 0;
    int grownTables = 0;
    uint64_t windowNanoseconds = 0; // the last, complete window
};
LivenessRunStatistics LivenessLastRunStatistics(const LivenessState* state);

// Test hooks. The smallest table size (1,000; below it the heap's size is not
// consulted either), and a probe that runs inside each window, as it opens
// (phase 0) and as it closes (phase 1).
void SetLivenessMinimumCapacity(int capacity);
void SetLivenessWindowProbe(void (*probe)(void* userData, int phase), void* userData);
