// Shader warm-up: one degenerate triangle drawn with every keyword variant of
// every loaded shader, so that the driver compiles its programs up front
// instead of during play.
#pragma once

struct ShaderWarmupCounts
{
    int shaders = 0;
    int combinations = 0;
};

// Prints "Shader warmup: ..." with the counts and the seconds it took; all
// zero, and nothing printed, when the dynamic buffer refuses the chunk. The
// engine side of the scripts' Shader.WarmupAllShaders.
ShaderWarmupCounts WarmupAllShaders();
