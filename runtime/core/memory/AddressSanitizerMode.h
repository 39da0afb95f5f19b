// Whether the engine's allocators hand every block to the system allocator, so
// that the address sanitizer sees each block with its redzones and quarantine.
// GCC defines __SANITIZE_ADDRESS__; clang only answers __has_feature.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define QORTA_SYSTEM_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QORTA_SYSTEM_ALLOCATOR 1
#endif
#endif

#ifndef QORTA_SYSTEM_ALLOCATOR
#define QORTA_SYSTEM_ALLOCATOR 0
#endif
