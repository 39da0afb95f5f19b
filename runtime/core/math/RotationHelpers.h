// Direction helpers shared by the script API, joints, particles and meshes:
// from-to and look rotations, orthonormalisation, stepping towards a target,
// vector slerp and a normalisation that stays exact for tiny and huge vectors.
#pragma once

#include "runtime/core/math/Matrix3x3f.h"
#include "runtime/core/math/Quaternionf.h"
#include "runtime/core/math/Vector3f.h"

// Rotation taking from onto to (any lengths); identity when either is shorter than 1e-5.
Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to);

// A rotation whose z axis is view and whose y axis leans towards up. False when
// view or up x view is (nearly) zero, with out set to identity, or when the basis
// came out non-orthonormal, with out left as it was.
bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f& out);
// As above; on false out is left as it was.
bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf& out);

// u normalised ((1, 0, 0) when tiny), v made orthogonal to u and normalised.
void OrthoNormalizeVectors(Vector3f& u, Vector3f& v);
// u and v as above; w stripped of its parts along u and v and normalised, or
// u x v when too little of it is left.
void OrthoNormalizeVectors3(Vector3f& u, Vector3f& v, Vector3f& w);
// Some unit vector orthogonal to the unit vector n.
Vector3f OrthoNormalVectorFast(const Vector3f& n);

Vector3f MoveTowards(const Vector3f& current, const Vector3f& target, float maxDistance);
// Turns current towards target by at most maxAngle radians while its length moves
// towards target's by at most maxLengthChange.
Vector3f RotateTowards(const Vector3f& current, const Vector3f& target, float maxAngle, float maxLengthChange);
// Spherical interpolation of the direction, linear of the length; t is not clamped.
Vector3f SlerpVectors(const Vector3f& a, const Vector3f& b, float t);

// v normalised through its largest component; components below 1e-5 count as 0.
// The zero vector gives (0, 1, 0) with scale 0 and largest 1.
Vector3f NormalizeRobust(const Vector3f& v, float& outScale, float& outLargest);
// As NormalizeRobust; outInverseLength is 1/|v|, or 0 for the zero vector.
Vector3f NormalizeRobustWithInverseLength(const Vector3f& v, float& outInverseLength);
