// OpenGL ES 2.0 texture upload: formats GL samples natively go up as they
// are, the others converted or decoded first.
#pragma once

// Per-device texture-upload state.
struct TexturesGLES20
{
};
