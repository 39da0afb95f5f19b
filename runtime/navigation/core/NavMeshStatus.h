// Status words of the navigation core: three outcome bits and detail bits
// that callers combine. The core reports every outcome through these and
// neither raises nor logs.
#pragma once

#include <cstdint>

typedef uint32_t dtStatus;

static const dtStatus DT_FAILURE = 0x80000000u;
static const dtStatus DT_SUCCESS = 0x40000000u;
static const dtStatus DT_IN_PROGRESS = 0x20000000u;
static const dtStatus DT_STATUS_DETAIL_MASK = 0x00FFFFFFu;
static const dtStatus DT_WRONG_MAGIC = 0x00000001u;
static const dtStatus DT_WRONG_VERSION = 0x00000002u;
static const dtStatus DT_OUT_OF_MEMORY = 0x00000004u;
static const dtStatus DT_INVALID_PARAM = 0x00000008u;
static const dtStatus DT_BUFFER_TOO_SMALL = 0x00000010u;
static const dtStatus DT_OUT_OF_NODES = 0x00000020u;
static const dtStatus DT_PARTIAL_RESULT = 0x00000040u;

// Callers above the core test the word as a signed number below zero.
inline bool dtStatusFailed(dtStatus status) { return (int32_t)status < 0; }
inline bool dtStatusSucceed(dtStatus status) { return (status & DT_SUCCESS) != 0; }
inline bool dtStatusInProgress(dtStatus status) { return (status & DT_IN_PROGRESS) != 0; }
inline bool dtStatusDetail(dtStatus status, dtStatus detail) { return (status & detail) != 0; }

// A polygon reference: salt, tile index and polygon index from the most
// significant end, with widths fixed per mesh. 0 names nothing.
typedef uint32_t dtPolyRef;
typedef uint32_t dtTileRef;
