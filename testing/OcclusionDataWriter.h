// Writes occlusion data for the occlusion layer: cells that list objects,
// objects with their user indices and boxes, portals between two cells.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct OcclusionDataWriter
{
    struct Box
    {
        float minimum[3];
        float maximum[3];
    };
    struct Cell
    {
        Box box;
        std::vector<uint32_t> objects;
    };
    struct Object
    {
        uint32_t userIndex;
        Box box;
    };
    struct Portal
    {
        uint32_t userIndex;
        uint32_t cellA, cellB;
        Box box;
    };

    std::vector<Cell> cells;
    std::vector<Object> objects;
    std::vector<Portal> portals;
    bool deprecated = false;

    std::string Build() const;
};
