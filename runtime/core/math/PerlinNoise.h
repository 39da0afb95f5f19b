// Two-dimensional gradient noise for terrain details and trees and for the
// scripts' noise function.
#pragma once

// Improved Perlin noise of the reference algorithm, evaluated at (|x|, |y|, 0):
// 0 at every integer point, mirrored about both axes, repeating every 256 units;
// roughly within [-1, 1], unscaled.
float PerlinNoise2D(float x, float y);
