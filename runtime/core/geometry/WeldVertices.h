// Merging vertices with exactly equal positions, for collision meshes: the
// survivors keep their order and the index list is rewritten through the
// remap table.
#pragma once

#include "runtime/core/math/Vector3f.h"

#include <cstdint>
#include <vector>

// Fills remap (one entry per vertex: its new index). Answers true when
// vertices were merged: positions then hold only the survivors and every
// index is rewritten; false leaves positions and indices as they were.
bool WeldVertices(std::vector<Vector3f>& positions, std::vector<uint16_t>& indices, std::vector<uint16_t>& remap);
