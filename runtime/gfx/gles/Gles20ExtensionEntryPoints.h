// The OpenGL ES 2.0 instance of the extension table: every entry point that
// core ES 2.0 lacks, looked up by name, and the multisampling families found.
#pragma once

#include <cstdint>

// Fills the ES 2.0 table and makes it the active one.
void LoadGles20ExtensionEntryPoints();

// After the table is loaded: writes only the outputs of the families it finds
// (APPLE framebuffer multisample; IMG or EXT multisampled render to texture).
void DetectGles20Multisampling(uint8_t* appleFamily, uint8_t* renderToTextureFamily, int32_t* samplesLimitEnum);
