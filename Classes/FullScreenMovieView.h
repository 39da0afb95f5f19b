// The full-screen movie's view on the main display. A device's window server
// shows the movie controller's view over the game; here the shell draws it:
// while a movie controller is presented, each display-link tick fills the
// main display's target with the movie's background colour, draws the
// frame of the movie's time placed by its scaling mode, presents the frame
// and moves the movie's time on by the tick: on OpenGL ES into the display's
// target, on Metal into a drawable of the display's layer, presented by a
// command buffer of its own. Main thread only.
#pragma once

struct QortaDisplaySurfaceGLES;

// False (nothing drawn) when no movie is presented; the movie may have
// finished, and the game resumed, when it returns.
bool ShowFullScreenMovieFrame(double seconds);

// Where the frame goes in a target of that size, in its pixels from the
// bottom left: scaling modes 0 none (at its size times the display's scale),
// 1 aspect fit, 2 aspect fill, 3 fill.
struct MovieFrameRect
{
    float x, y, width, height;
};
MovieFrameRect PlaceMovieFrame(int scalingMode, int frameWidth, int frameHeight, int targetWidth, int targetHeight,
                               float displayScale);

// Frees the view's GL objects (the main display's context must exist) and
// its Metal objects; done too when a movie has ended.
void ReleaseFullScreenMovieView();
