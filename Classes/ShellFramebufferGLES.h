// The shell's one framebuffer on the main display's drawable for the OpenGL
// ES 2.0 device, until the display's own framebuffers exist: an RGBA8 colour
// buffer from the drawable and a packed 24-bit depth, 8-bit stencil buffer,
// handed to the device as its back buffer.
#pragma once

class EAGLContext;

// The context must be current and the device made. False (nothing kept) when
// the drawable storage or the framebuffer is refused; a second call replaces
// the first framebuffer.
bool CreateShellFramebufferGLES(EAGLContext& context, int width, int height);
// Presents the drawable's colour buffer; false without a framebuffer.
bool PresentShellFramebufferGLES(EAGLContext& context);
// Deletes the buffers and the surface records; the context must be current.
void DestroyShellFramebufferGLES();
// The framebuffer's GL name, 0 when there is none.
unsigned ShellFramebufferGLES();
