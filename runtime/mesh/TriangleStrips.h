// Conversions between triangle strips and triangle lists. Strip triangle i
// is (s[i], s[i+1], s[i+2]), flipped at odd positions; triangles with two
// equal indices only join strips and never become list triangles.
#pragma once

#include <cstdint>
#include <vector>

int CountStripTriangles(const uint16_t* strip, int count);
int CountStripTriangles32(const uint32_t* strip, int count);
// Writes the strip's triangles; returns the number of indices written.
int ConvertStripToTriangleList(const uint16_t* strip, int count, uint16_t* out);
// Write the strip's triangles as a 32-bit list; return the indices written.
int ConvertStrip32ToTriangles(const uint32_t* strip, int count, uint32_t* out);
int ConvertStrip16ToTriangles32(const uint16_t* strip, int count, uint32_t* out);
// Appends the strip's triangles to the list.
void AppendStrip32AsTriangles(const uint32_t* strip, int count, std::vector<uint32_t>& out);
void AppendStrip16AsTriangles(const uint16_t* strip, int count, std::vector<uint32_t>& out);
// True when the list forms exactly one strip, which is then in out.
bool StripifyToSingleStrip(const uint32_t* indices, int count, std::vector<uint32_t>& out);
// Resize to n elements, the new ones set to fill (a negative n empties).
void ResizeIntVector2(std::vector<int32_t>& values, int n, int32_t fill);
void ResizeShortVector(std::vector<int16_t>& values, int n, int16_t fill);
