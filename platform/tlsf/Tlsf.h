// Two-level segregated-fit pool allocator: constant-time malloc and free of
// variable-sized blocks inside one caller-supplied memory range, whose control
// data lives at the range's start. Not thread-safe: callers serialise a pool.
#pragma once

#include <cstddef>

typedef void* TlsfHandle;

// Turns [memory, memory + bytes) into a pool. Refuses (message, null) sizes
// outside TlsfMinPoolBytes()..TlsfMaxPoolBytes(). The memory must be 4-aligned.
TlsfHandle tlsf_create(void* memory, size_t bytes);
// Nothing to release: the pool lives in the caller's memory.
void tlsf_destroy(TlsfHandle pool);

// Blocks are 4-byte aligned (8 when the pool's memory is 8-aligned).
void* tlsf_malloc(TlsfHandle pool, size_t size);
// Grows or shrinks in place when the neighbours allow, else moves within the
// pool; null leaves the old block untouched. A null block allocates.
void* tlsf_realloc(TlsfHandle pool, void* block, size_t size);
void tlsf_free(TlsfHandle pool, void* block);

// Usable bytes of a block handed out by tlsf_malloc/tlsf_realloc.
size_t tlsf_block_size(void* block);

// Number of broken invariants found in the pool's lists and blocks (0 = sound).
int tlsf_check(TlsfHandle pool);

typedef void (*TlsfWalker)(void* block, size_t size, bool used, void* userData);
// Visits every block of the pool in address order.
void tlsf_walk(TlsfHandle pool, TlsfWalker walker, void* userData);

size_t TlsfMinPoolBytes();
size_t TlsfMaxPoolBytes();
