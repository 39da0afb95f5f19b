// The cloth solver: positions predicted from velocity and acceleration, then
// edge, bend, volume, distance and contact constraints projected in turn;
// tearing splits a vertex whose edge stretched past the tear factor.
#include "platform/physics/ClothKit.h"

#include "platform/physics/KitMath.h"
#include "platform/physics/PhysicsKit.h"
#include "platform/physics/SceneWorld.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>

namespace qphys
{
namespace
{
Vec3 operator+(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(const Vec3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(const Vec3& a, const Vec3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float length(const Vec3& a) { return std::sqrt(dot(a, a)); }
// Rotates v by a unit quaternion without building a matrix: with u the vector part, t = 2(u x v)
// and the result is v + w*t + u x t. A quarter turn about z, q = (0, 0, 0.707, 0.707), takes (1,
// 0, 0) to t = (0, 1.414, 0), and the sum comes to (0, 1, 0). A q that is not of unit length would
// also scale v.
Vec3 rotate(const Quat& q, const Vec3& v)
{
    const Vec3 u{q.x, q.y, q.z};
    const Vec3 t = cross(u, v) * 2.0f;
    return v + t * q.w + cross(u, t);
}
// The conjugate of a unit quaternion is its inverse, so this undoes rotate and takes a world
// direction into a shape's frame.
Vec3 rotateBack(const Quat& q, const Vec3& v) { return rotate(Quat{-q.x, -q.y, -q.z, q.w}, v); }

const char kClothCookedMagic[4] = {'Q', 'C', 'L', 'T'};
const uint32_t kClothCookedVersion = 1;
// Stored meshes larger than this are refused before anything is allocated.
const uint32_t kMaxClothCookedVertices = 1u << 20, kMaxClothCookedTriangles = 1u << 21;
// The step is cut into sub-steps no longer than this.
const float kMaxSubStep = 1.0f / 60.0f;
// Self-collision candidates one vertex looks at, at most, in an iteration.
const int kMaxSelfContacts = 64;

// Guards the three registries below and the meshes' reference counts. std::mutex is not recursive:
// nothing called while it is held may come back into a function that takes it, or the thread
// blocks on itself.
std::mutex& registryMutex()
{
    static std::mutex m;
    return m;
}
std::set<ClothMesh*>& liveMeshes()
{
    static std::set<ClothMesh*> meshes;
    return meshes;
}
// Cloths whose scene was released before them. They sit here instead of in sceneCloths until
// releaseCloth deletes them, so a cloth is in one of the two registries at a time.
std::set<Cloth*>& orphanCloths()
{
    static std::set<Cloth*> cloths;
    return cloths;
}
std::map<const Scene*, std::vector<Cloth*>>& sceneCloths()
{
    static std::map<const Scene*, std::vector<Cloth*>> cloths;
    return cloths;
}

// Reads the raw bytes of T, so T must be plain data. An array works too: for a uint32_t[4]
// sizeof(T) is 16 and the four values come in with one read.
template <class T> bool readValue(Stream& stream, T& value) { return stream.readBuffer(&value, sizeof(T)); }
} // namespace

// A distance to keep between two vertices. With bend false it is a side of a triangle and can
// tear; with bend true it joins the far corners of two triangles that share a side, and resists
// folding about that side.
struct ClothEdge
{
    uint32_t a, b;
    float rest;
    bool bend;
};

// The vertices one shape holds. Their positions are stored in the shape's frame, so placePinned
// can carry them along by applying the shape's current pose.
struct ClothAttachment
{
    const Shape* shape;
    uint32_t flags;
    std::vector<std::pair<uint32_t, Vec3>> vertices; // vertex, position in the shape's frame
};

// State and algorithm behind Cloth. Per-vertex arrays run parallel to x: a tear appends to them
// together, and code that adds another such array must extend it in tear as well. x holds the
// accepted positions, while the constraint methods work on a separate predicted array p, which
// subStep copies back into x at its end.
class ClothSolver
{
public:
    ClothSolver(Scene& scene, ClothMesh& mesh, const ClothDesc& desc) : scene(scene), mesh(mesh), desc(desc)
    {
        flags = desc.flags;
        const uint32_t n = mesh.getNbVertices();
        x.resize(n);
        for (uint32_t i = 0; i < n; ++i)
            x[i] = rotate(desc.globalPose.q, mesh.points[i]) + desc.globalPose.p;
        // The starting positions, already in world space, serve as the rest shape. Edge lengths
        // and masses are measured on rest, so later movement of x does not change them.
        rest = x;
        v.assign(n, Vec3{});
        pendingVelocity.assign(n, Vec3{});
        parent.resize(n);
        for (uint32_t i = 0; i < n; ++i)
            parent[i] = i;
        triangles = mesh.triangles;
        pinned.assign(n, 0);
        // Needs x, rest and triangles in place. volume() below likewise reads x while it still
        // equals the rest shape, which makes restVolume the target for pressure; it is not
        // measured again after a tear.
        rebuildTopology();
        restVolume = volume();
        normals.assign(n, Vec3{});
        computeNormals();
    }

    // Derives masses and edges from triangles and rest. It runs at construction and after each
    // split; since it measures rest and not x, rebuilding in the middle of a stretched state
    // leaves the rest lengths as they were.
    void rebuildTopology()
    {
        const uint32_t n = (uint32_t)x.size();
        // Mass from the area each vertex shares.
        std::vector<float> mass(n, 0.0f);
        for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        {
            const uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
            const float area = 0.5f * length(cross(rest[b] - rest[a], rest[c] - rest[a]));
            // The triangle's mass is split evenly over its corners: area 0.5 at density 0.6 weighs
            // 0.3 and gives each corner 0.1. The floor of 1e-6 keeps a degenerate triangle or a
            // density of zero from producing a zero mass, which the inversion below could not
            // take.
            const float share = std::max(area * desc.density, 1e-6f) / 3.0f;
            mass[a] += share;
            mass[b] += share;
            mass[c] += share;
        }
        invMass.resize(n);
        particleMass.resize(n);
        for (uint32_t i = 0; i < n; ++i)
        {
            // A vertex that no triangle uses has gathered no mass; it gets the same small floor so
            // that its inverse stays finite.
            particleMass[i] = mass[i] > 0 ? mass[i] : 1e-6f;
            invMass[i] = 1.0f / particleMass[i];
        }
        // Unique edges; a pair of triangles over one edge bends about it
        // (a distance between the two far corners).
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> firstFar;
        edges.clear();
        for (size_t t = 0; t + 2 < triangles.size(); t += 3)
            for (int k = 0; k < 3; ++k)
            {
                uint32_t a = triangles[t + k], b = triangles[t + (k + 1) % 3];
                const uint32_t far = triangles[t + (k + 2) % 3];
                // Neighbouring triangles usually run through their shared side in opposite
                // directions. Sorting the ends gives both the same key, so the side is stored
                // once.
                if (a > b)
                    std::swap(a, b);
                // The first triangle over a side adds the distance edge and leaves its far corner
                // behind; a later one adds a bend edge to that corner. Triangles (0,1,2) and
                // (2,1,3) share side 1-2: the first records far corner 0, the second has far
                // corner 3, so the result is five distance edges and one bend edge 0-3. A repeated
                // triangle has the same far corner and adds nothing, which avoids an edge from a
                // vertex to itself.
                auto it = firstFar.find({a, b});
                if (it == firstFar.end())
                {
                    firstFar[{a, b}] = far;
                    edges.push_back({a, b, length(rest[b] - rest[a]), false});
                }
                else if (it->second != far)
                    edges.push_back({it->second, far, length(rest[far] - rest[it->second]), true});
            }
    }

    // Sums the signed volumes of the tetrahedra between the origin and each triangle. On a closed,
    // consistently wound mesh the parts outside cancel and the enclosed volume remains; on an open
    // one the value depends on where the cloth lies relative to the origin. The sign follows the
    // winding. The sum is kept in double because large terms of opposite sign cancel.
    float volume() const
    {
        double sum = 0;
        for (size_t t = 0; t + 2 < triangles.size(); t += 3)
            sum += dot(x[triangles[t]], cross(x[triangles[t + 1]], x[triangles[t + 2]]));
        return (float)(sum / 6.0);
    }

    // The cross product is left at its full length while summing, so larger triangles weigh more
    // in a vertex's normal. A vertex without triangles, or whose normals cancel, ends with a zero
    // vector instead of a division by almost nothing.
    void computeNormals()
    {
        std::fill(normals.begin(), normals.end(), Vec3{});
        for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        {
            const uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
            const Vec3 nrm = cross(x[b] - x[a], x[c] - x[a]);
            normals[a] = normals[a] + nrm;
            normals[b] = normals[b] + nrm;
            normals[c] = normals[c] + nrm;
        }
        for (Vec3& nrm : normals)
        {
            const float l = length(nrm);
            nrm = l > 1e-12f ? nrm * (1.0f / l) : Vec3{};
        }
    }

    // Inverse mass as the constraints see it. Zero for a pinned vertex makes it immovable: in
    // projectDistance the other end then takes the whole correction.
    float weight(uint32_t i) const { return pinned[i] ? 0.0f : invMass[i]; }

    // Moves both ends along their line to remove the fraction k of the length error, shared in
    // proportion to inverse mass. With a at 0, b at 2, rest length 1, equal weights of 1 and k =
    // 1, corr is 2 * 1 / (2 * 2) = 0.5, so a goes to 0.5 and b to 1.5. Two pinned ends, or two
    // ends on one spot that give no direction, are left alone.
    void projectDistance(std::vector<Vec3>& p, uint32_t a, uint32_t b, float restLength, float k)
    {
        const float wa = weight(a), wb = weight(b);
        if (wa + wb <= 0)
            return;
        const Vec3 d = p[b] - p[a];
        const float l = length(d);
        if (l < 1e-9f)
            return;
        const Vec3 corr = d * ((l - restLength) / (l * (wa + wb)) * k);
        p[a] = p[a] + corr * wa;
        p[b] = p[b] - corr * wb;
    }

    // One Newton-like step of the volume towards pressure * restVolume, so a pressure of 1 aims at
    // the rest volume and 2 at twice that. Vertices move along the gradient of the volume, scaled
    // by their inverse mass; a pinned vertex has weight 0 and stays.
    void projectVolume(std::vector<Vec3>& p)
    {
        const float target = desc.pressure * restVolume;
        double vol = 0;
        for (size_t t = 0; t + 2 < triangles.size(); t += 3)
            vol += dot(p[triangles[t]], cross(p[triangles[t + 1]], p[triangles[t + 2]]));
        const float c = (float)(vol / 6.0) - target;
        std::vector<Vec3> grad(p.size(), Vec3{});
        for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        {
            const uint32_t a = triangles[t], b = triangles[t + 1], cc = triangles[t + 2];
            // The volume term a . (b x c) / 6 has the gradient (b x c) / 6 for a, and the other
            // two corners follow by cyclic order. Swapping the operands of one cross product would
            // push that corner the wrong way.
            grad[a] = grad[a] + cross(p[b], p[cc]) * (1.0f / 6.0f);
            grad[b] = grad[b] + cross(p[cc], p[a]) * (1.0f / 6.0f);
            grad[cc] = grad[cc] + cross(p[a], p[b]) * (1.0f / 6.0f);
        }
        double denom = 0;
        for (size_t i = 0; i < p.size(); ++i)
            denom += weight((uint32_t)i) * dot(grad[i], grad[i]);
        // No movable vertex has a usable gradient, for instance when all of them are pinned or the
        // mesh has collapsed to a point; dividing would blow up lambda.
        if (denom < 1e-12)
            return;
        const float lambda = (float)(-c / denom);
        for (size_t i = 0; i < p.size(); ++i)
            p[i] = p[i] + grad[i] * (lambda * weight((uint32_t)i));
    }

    // Keeps a vertex inside a sphere of maxDistance about its constrain position. It acts when
    // both arrays cover all vertices, so setting just one of them has no effect. With a limit of
    // 0.5 and a vertex 2 away, d is scaled by 0.25 and the vertex lands on the sphere. A negative
    // limit counts as zero and puts the vertex on the position itself.
    void holdWithinDistances(std::vector<Vec3>& p)
    {
        if (coefficients.size() != p.size() || constrainPositions.size() != p.size())
            return;
        for (size_t i = 0; i < p.size(); ++i)
        {
            const float limit = std::max(0.0f, coefficients[i].maxDistance);
            const Vec3 d = p[i] - constrainPositions[i];
            const float l = length(d);
            if (l > limit)
                p[i] = l > 0 ? constrainPositions[i] + d * (limit / l) : constrainPositions[i];
        }
    }

    // Pushes p out of one shape to the thickness; true when it moved.
    bool pushOut(const Shape& shape, const Vec3& from, Vec3& p, Vec3& normal) const
    {
        const float thick = desc.thickness;
        const Pose pose = shape.getGlobalPose();
        switch (shape.getType())
        {
        case ShapeType::Sphere:
        {
            const Vec3 d = p - pose.p;
            const float l = length(d), r = shape.getRadius() + thick;
            if (l >= r)
                return false;
            // At the very centre there is no outward direction, so straight up is taken; the
            // vertex still leaves the sphere and no division by zero occurs.
            normal = l > 1e-9f ? d * (1.0f / l) : Vec3{0, 1, 0};
            p = pose.p + normal * r;
            return true;
        }
        case ShapeType::Capsule:
        {
            // Worked out in the capsule's frame, where the axis runs along y and getHeight is the
            // length between the cap centres. The nearest axis point is the local y clamped to
            // that segment. With height 2, radius 0.5 and a vertex at (0, 1.4, 0), the axis point
            // is y = 1, and the vertex moves to y = 1.5 plus the thickness.
            const Vec3 local = rotateBack(pose.q, p - pose.p);
            const float half = shape.getHeight() * 0.5f;
            const Vec3 axisPoint{0, std::clamp(local.y, -half, half), 0};
            const Vec3 d = local - axisPoint;
            const float l = length(d), r = shape.getRadius() + thick;
            if (l >= r)
                return false;
            const Vec3 n = l > 1e-9f ? d * (1.0f / l) : Vec3{1, 0, 0};
            normal = rotate(pose.q, n);
            p = rotate(pose.q, axisPoint + n * r) + pose.p;
            return true;
        }
        case ShapeType::Box:
        {
            const Vec3 local = rotateBack(pose.q, p - pose.p);
            const Vec3 h = shape.getDimensions();
            // The box grown by the thickness. A vertex inside it on all three axes is in contact;
            // one exactly on the grown face is not, which keeps a vertex just pushed out from
            // counting as a fresh push.
            const Vec3 e{h.x + thick, h.y + thick, h.z + thick};
            if (std::fabs(local.x) >= e.x || std::fabs(local.y) >= e.y || std::fabs(local.z) >= e.z)
                return false;
            // Out through the nearest face.
            const float gaps[3] = {e.x - std::fabs(local.x), e.y - std::fabs(local.y), e.z - std::fabs(local.z)};
            // The smallest gap names the exit face. For half sizes of 1, thickness 0.1 and local
            // (0.9, 0.2, 0), the gaps are 0.2, 0.9 and 1.1: x wins and the vertex goes to x = 1.1
            // with its y and z kept. Ties go to the earlier axis, and a coordinate of exactly 0
            // leaves on the positive side.
            const int axis = gaps[0] <= gaps[1] && gaps[0] <= gaps[2] ? 0 : (gaps[1] <= gaps[2] ? 1 : 2);
            Vec3 out = local, n{};
            float* o = axis == 0 ? &out.x : axis == 1 ? &out.y : &out.z;
            float* nn = axis == 0 ? &n.x : axis == 1 ? &n.y : &n.z;
            const float side = *o < 0 ? -1.0f : 1.0f;
            *o = side * (axis == 0 ? e.x : axis == 1 ? e.y : e.z);
            *nn = side;
            normal = rotate(pose.q, n);
            p = rotate(pose.q, out) + pose.p;
            return true;
        }
        case ShapeType::Wheel:
            return false;
        default:
        {
            // Meshes, hulls and height fields: the path from the last position
            // (cut at the thickness in front of the surface).
            const Vec3 d = p - from;
            const float l = length(d);
            // These shapes are tested by movement. A vertex that has not moved gives the ray no
            // direction and reports no contact.
            if (l < 1e-9f)
                return false;
            Ray ray{from, d * (1.0f / l)};
            RaycastHit hit;
            if (!shape.raycast(ray, l + thick, hit))
                return false;
            normal = hit.worldNormal;
            // The normal is turned to face the way the vertex came from, so a surface stops it
            // from either side and the thickness is added on the side it was on.
            if (dot(normal, ray.dir) > 0)
                normal = normal * -1.0f;
            p = hit.worldImpact + normal * thick;
            return true;
        }
        }
    }

    // Pushes the predicted vertices out of the scene's shapes and marks those that touched. x
    // still holds the positions from the start of the sub-step, which is what the sweep in pushOut
    // and the friction measure from; it must not be updated before this has run.
    void collide(std::vector<Vec3>& p, float h)
    {
        touching.assign(p.size(), 0);
        if (p.empty())
            return;
        Bounds box{p[0], p[0]};
        for (const Vec3& q : p)
        {
            box.min = {std::min(box.min.x, q.x), std::min(box.min.y, q.y), std::min(box.min.z, q.z)};
            box.max = {std::max(box.max.x, q.x), std::max(box.max.y, q.y), std::max(box.max.z, q.z)};
        }
        // The query box is padded by the thickness and a little more, so shapes that the cloth is
        // merely near enough to touch are found too.
        const float pad = desc.thickness + 0.01f;
        box.min = box.min - Vec3{pad, pad, pad};
        box.max = box.max + Vec3{pad, pad, pad};
        Shape* shapes[64];
        // At most 64 shapes are collected, and the loop is bounded by the array size as well as by
        // the returned count.
        const uint32_t found = scene.overlapAABBShapes(box, kAllShapes, 64, shapes);
        for (uint32_t s = 0; s < found && s < 64; ++s)
        {
            const Shape& shape = *shapes[s];
            if (shape.isTrigger())
                continue;
            Actor& actor = shape.getActor();
            // A kinematic body takes no push: it would refuse every one with a report.
            const bool twoWay = (flags & kClothCollisionTwoWay) != 0 && actor.isDynamic() && !actor.isKinematic();
            // Shapes are handled one after another on the same p, so a later shape sees a vertex
            // where the earlier ones left it. Pinned vertices are skipped because their place is
            // set by the shape that holds them.
            for (size_t i = 0; i < p.size(); ++i)
            {
                if (pinned[i])
                    continue;
                Vec3 normal;
                const Vec3 before = p[i];
                if (!pushOut(shape, x[i], p[i], normal))
                    continue;
                touching[i] = 1;
                // Friction takes away part of the motion along the surface.
                const Vec3 motion = p[i] - x[i];
                const Vec3 tangential = motion - normal * dot(motion, normal);
                // Friction is a fraction of the sliding distance, not a force. At 0.25 a vertex
                // that slid 4 cm along the surface in this sub-step is set back by 1 cm; at 1 it
                // does not slide at all. The motion along the normal is left out, so the push
                // itself is not undone.
                p[i] = p[i] - tangential * std::clamp(desc.friction, 0.0f, 1.0f);
                if (twoWay && h > 0)
                {
                    // The correction undone as momentum: mass times displacement over time. It
                    // points from the corrected place back to the predicted one, into the shape. A
                    // vertex of 0.01 kg moved 0.002 m in a sub-step of 0.01 s gives 0.002 N s
                    // before the coefficient. Dividing by h is why h must be above zero.
                    const Vec3 impulse = (before - p[i]) * (particleMass[i] / h * desc.collisionResponseCoefficient);
                    actor.addForceAtPos(impulse, p[i], kImpulse, true);
                }
            }
        }
    }

    // Keeps vertices of the cloth at least selfCollisionThickness apart. Cells are as wide as that
    // distance, so vertices closer than r lie in the same or neighbouring cells, and the 27 cells
    // about a vertex cover them.
    void selfCollide(std::vector<Vec3>& p)
    {
        const float r = desc.selfCollisionThickness;
        if (r <= 0 || p.size() < 2)
            return;
        // Cells of far-flung vertices are clamped, and the hash wraps in
        // unsigned arithmetic: no coordinate can overflow it.
        auto cell = [r](float f) {
            const double c = std::floor((double)f / (double)r);
            return (int64_t)(std::isfinite(c) ? std::clamp(c, -1e12, 1e12) : 0.0);
        };
        auto key = [](int64_t a, int64_t b, int64_t c) {
            // Different cells can share a key. That costs an extra candidate but makes no false
            // contact, since projectDistanceAtLeast measures the real distance.
            return ((uint64_t)a * 73856093u) ^ ((uint64_t)b * 19349663u) ^ ((uint64_t)c * 83492791u);
        };
        std::unordered_multimap<uint64_t, uint32_t> grid;
        grid.reserve(p.size());
        for (uint32_t i = 0; i < p.size(); ++i)
            grid.emplace(key(cell(p[i].x), cell(p[i].y), cell(p[i].z)), i);
        for (uint32_t i = 0; i < p.size(); ++i)
        {
            const int64_t cx = cell(p[i].x), cy = cell(p[i].y), cz = cell(p[i].z);
            // A crowded neighbourhood (vertices piled on one spot) is met only
            // in part, so no mesh makes this quadratic.
            int met = 0;
            for (int dx = -1; dx <= 1 && met < kMaxSelfContacts; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dz = -1; dz <= 1; ++dz)
                    {
                        // Equal keys sit side by side: walking from the first
                        // costs only the candidates met (equal_range would
                        // walk a crowded cell whole, every vertex).
                        const uint64_t k = key(cx + dx, cy + dy, cz + dz);
                        for (auto it = grid.find(k); it != grid.end() && it->first == k; ++it)
                        {
                            const uint32_t j = it->second;
                            // Vertices that rest closer than the thickness are neighbours, not contacts.
                            if (++met > kMaxSelfContacts)
                                break;
                            // Taking j > i alone handles a pair from one side instead of twice,
                            // and also skips the vertex itself.
                            if (j <= i || length(rest[j] - rest[i]) < r)
                                continue;
                            projectDistanceAtLeast(p, i, j, r);
                        }
                    }
        }
    }

    // A one-sided form of projectDistance: pairs already far enough apart are left alone, so it
    // pushes but does not pull.
    void projectDistanceAtLeast(std::vector<Vec3>& p, uint32_t a, uint32_t b, float minimum)
    {
        const Vec3 d = p[b] - p[a];
        const float l = length(d);
        if (l >= minimum || l < 1e-9f)
            return;
        projectDistance(p, a, b, minimum, 1.0f);
    }

    // Sets the held vertices to where their shapes are now. If two shapes hold the same vertex,
    // the attachment later in the list decides. The pose is read here, so shapes must still exist;
    // step drops the attachments of vanished ones first.
    void placePinned(std::vector<Vec3>& p)
    {
        for (ClothAttachment& attachment : attachments)
        {
            const Pose pose = attachment.shape->getGlobalPose();
            for (auto& [vertex, local] : attachment.vertices)
                p[vertex] = rotate(pose.q, local) + pose.p;
        }
    }

    void dropDeadAttachments()
    {
        // Runs from the back because detach erases from this same vector. attach keeps at most one
        // entry per shape, so removing entry a leaves the lower indexes valid.
        for (size_t a = attachments.size(); a-- > 0;)
            if (!SceneWorld::holdsShape(scene, attachments[a].shape))
                detach(attachments[a].shape);
    }

    // Takes this shape's share off the pin counts of its vertices. A vertex that another shape
    // also holds stays pinned with a count above zero. The shape pointer is compared and not
    // followed, so this also works for a shape that no longer exists.
    void detach(const Shape* shape)
    {
        for (size_t a = attachments.size(); a-- > 0;)
        {
            if (attachments[a].shape != shape)
                continue;
            for (auto& [vertex, local] : attachments[a].vertices)
                if (pinned[vertex] > 0)
                    --pinned[vertex];
            attachments.erase(attachments.begin() + (ptrdiff_t)a);
        }
    }

    // Crossings of the ray from x along dir with a shape's surface, by the
    // shape's own (tree-accelerated) ray test, each hit stepped past. The ray
    // is moved off x by a small odd amount across it, so that it passes
    // through no edge or corner of a mesh laid out on round numbers.
    static int crossings(const Shape& shape, const Vec3& x, const Vec3& dir, const Vec3& across, float reach)
    {
        Vec3 origin = x + across * 3.1415927e-5f;
        float left = reach;
        int count = 0;
        // The advance past a hit is slightly more than its distance, so the same surface is not
        // met again. The cap of 256 hits bounds the cost on a shape with very many layers.
        for (int hits = 0; hits < 256 && left > 0; ++hits)
        {
            RaycastHit hit;
            if (!shape.raycast(Ray{origin, dir}, left, hit))
                break;
            ++count;
            const float step = hit.distance + 1e-4f;
            origin = origin + dir * step;
            left -= step;
        }
        return count;
    }

    // Whether the shape holds x for a pin: x inside it or within the
    // thickness of its surface. A triangle mesh is inside where rays both
    // ways along its x axis cross it an odd number of times (a closed mesh);
    // a height field holds what lies below its surface over its grid. A
    // wheel is a suspension ray and holds nothing.
    bool holds(const Shape& shape, const Vec3& x) const
    {
        const float reach = std::max(desc.thickness, 1e-4f);
        if (!std::isfinite(x.x) || !std::isfinite(x.y) || !std::isfinite(x.z))
            return false;
        // Nothing past the shape's box (and the thickness) can be held; a
        // height field's box takes in everything below its surface.
        const Bounds bounds = shape.getWorldBounds();
        if (shape.getType() != ShapeType::HeightField &&
            (x.x < bounds.min.x - reach || x.y < bounds.min.y - reach || x.z < bounds.min.z - reach ||
             x.x > bounds.max.x + reach || x.y > bounds.max.y + reach || x.z > bounds.max.z + reach))
            return false;
        switch (shape.getType())
        {
        case ShapeType::Sphere:
        case ShapeType::Capsule:
        case ShapeType::Box:
        {
            Vec3 probe = x, normal;
            // The same test as a contact, used here for its answer; the moved probe is thrown
            // away. These three shape types do not use the start point, so passing x for both is
            // enough.
            return pushOut(shape, x, probe, normal);
        }
        case ShapeType::ConvexMesh:
            return shape.checkOverlapSphere(Sphere{x, reach});
        case ShapeType::TriangleMesh:
        {
            if (shape.checkOverlapSphere(Sphere{x, reach}))
                return true;
            // Inside a closed mesh: rays both ways along the shape's x axis
            // cross its surface an odd number of times.
            const Pose pose = shape.getGlobalPose();
            const Vec3 along = rotate(pose.q, Vec3{1, 0, 0}), across = rotate(pose.q, Vec3{0, 1, 0.5f});
            const Bounds bounds = shape.getWorldBounds();
            const float span = length(bounds.max - bounds.min) + 1.0f;
            // Both directions must be odd. Inside a closed box each ray crosses one wall, 1 and 1.
            // Beside an open sheet one ray crosses it and the other does not, 1 and 0, so a vertex
            // next to a sheet is not taken as inside it.
            return crossings(shape, x, along, across, span) % 2 == 1 &&
                   crossings(shape, x, along * -1.0f, across, span) % 2 == 1;
        }
        case ShapeType::HeightField:
        {
            // Down the field's own up from above everything it holds.
            const Pose pose = shape.getGlobalPose();
            const Vec3 up = rotate(pose.q, Vec3{0, 1, 0});
            const Bounds bounds = shape.getWorldBounds();
            const float span = length(bounds.max - bounds.min) + length(x - (bounds.min + bounds.max) * 0.5f) + 1.0f;
            if (!std::isfinite(span))
                return false;
            RaycastHit hit;
            if (!shape.raycast(Ray{x + up * span, up * -1.0f}, 2.0f * span, hit))
                return false;
            // The height above the hit, measured along the field's own up. It is negative for a
            // vertex below the surface, so anything buried counts as held, and above it the
            // thickness is the limit.
            return dot(x - hit.worldImpact, up) <= desc.thickness;
        }
        default:
            return false;
        }
    }

    // Pins the vertices the shape holds at this moment. True means the shape was accepted, also
    // when it holds no vertex at all; vertices that drift into the shape later are not added.
    bool attach(const Shape* shape, uint32_t attachFlags)
    {
        // An orphan's scene is gone: nothing of it may be looked at; a
        // wheel has no body of its own to hold a vertex.
        if (orphaned || shape == nullptr || !SceneWorld::holdsShape(scene, shape) || shape->getType() == ShapeType::Wheel)
            return false;
        // Attaching again replaces the old attachment, so a vertex's pin
        // count stays the number of shapes holding it.
        detach(shape);
        ClothAttachment attachment{shape, attachFlags, {}};
        const Pose pose = shape->getGlobalPose();
        for (uint32_t i = 0; i < x.size(); ++i)
        {
            // A vertex inside (or within the thickness of) the shape is pinned.
            if (!holds(*shape, x[i]))
                continue;
            attachment.vertices.push_back({i, rotateBack(pose.q, x[i] - pose.p)});
            ++pinned[i];
        }
        attachments.push_back(std::move(attachment));
        return true;
    }

    // Splits the vertex of an over-stretched edge: the triangles on the far
    // side of the plane through it get a new vertex. False when the receive
    // buffers have no room left: tearing stops there.
    bool tear()
    {
        const float factor = std::max(desc.tearFactor, 1.0f);
        for (const ClothEdge& edge : edges)
        {
            // Bend edges span two triangles and are no real side, so they do not tear. With a tear
            // factor of 1.5, a side of rest length 0.2 gives way once it is longer than 0.3.
            if (edge.bend || length(x[edge.b] - x[edge.a]) <= factor * edge.rest)
                continue;
            if (x.size() >= capacity)
                return false;
            const uint32_t split = edge.a;
            const Vec3 towards = x[edge.b] - x[split];
            std::vector<size_t> moved;
            size_t incident = 0;
            for (size_t t = 0; t + 2 < triangles.size(); t += 3)
            {
                int corner = -1;
                for (int k = 0; k < 3; ++k)
                    if (triangles[t + k] == split)
                        corner = k;
                if (corner < 0)
                    continue;
                ++incident;
                const Vec3 centre = (x[triangles[t]] + x[triangles[t + 1]] + x[triangles[t + 2]]) * (1.0f / 3.0f);
                // A triangle goes to the new vertex when its centre lies on the side of the plane
                // that the stretched edge points to. What is stored is the index of the corner
                // within triangles, ready to be overwritten.
                if (dot(centre - x[split], towards) > 0)
                    moved.push_back(t + (size_t)corner);
            }
            // With all triangles on one side the split would leave one of the two vertices without
            // any, and open nothing. The search goes on with the next over-stretched edge.
            if (moved.empty() || moved.size() == incident)
                continue;
            const uint32_t added = (uint32_t)x.size();
            for (size_t at : moved)
                triangles[at] = added;
            // The new vertex starts as a copy of the old one at the same place and speed. It
            // begins unpinned even if the old one is held, since no attachment lists it. The
            // constrain arrays grow only if they are in use, which keeps their size equal to that
            // of x, as holdWithinDistances demands.
            x.push_back(x[split]);
            rest.push_back(rest[split]);
            v.push_back(v[split]);
            pendingVelocity.push_back(Vec3{});
            normals.push_back(normals[split]);
            parent.push_back(split);
            pinned.push_back(0);
            if (!constrainPositions.empty())
                constrainPositions.push_back(constrainPositions[split]);
            if (!coefficients.empty())
                coefficients.push_back(coefficients[split]);
            // This clears and refills edges, the very vector being looped over, so edge is no
            // longer valid afterwards and the method has to return at once.
            rebuildTopology();
            return true;
        }
        return true;
    }

    // Lets go of single vertices of tearable attachments when a side next to them is stretched
    // past the attachment factor. It takes one off the pin count, so a vertex held by a second
    // shape stays held by that one. Walking backwards keeps the erase from skipping an entry.
    void tearAttachments()
    {
        const float factor = std::max(desc.attachmentTearFactor, 1.0f);
        for (ClothAttachment& attachment : attachments)
        {
            if ((attachment.flags & kClothAttachmentTearable) == 0)
                continue;
            for (size_t k = attachment.vertices.size(); k-- > 0;)
            {
                const uint32_t vertex = attachment.vertices[k].first;
                bool overStretched = false;
                for (const ClothEdge& edge : edges)
                    if (!edge.bend && (edge.a == vertex || edge.b == vertex) &&
                        length(x[edge.b] - x[edge.a]) > factor * edge.rest)
                        overStretched = true;
                if (!overStretched)
                    continue;
                --pinned[vertex];
                attachment.vertices.erase(attachment.vertices.begin() + (ptrdiff_t)k);
            }
        }
    }

    void tearAll(bool tearable)
    {
        // Tearable pins let go whether or not the cloth itself may tear.
        tearAttachments();
        if (!tearable)
            return;
        // A few tears a step; no room stops tearing for good.
        for (int k = 0; k < 8 && tearingAllowed; ++k)
        {
            const size_t before = x.size();
            tearingAllowed = tear();
            if (x.size() == before)
                break;
        }
    }

    // Predicts positions, projects the constraints on them, then reads the velocity off the
    // distance moved. The order matters: contacts come after the iterations so that edges do not
    // pull vertices back into a shape, and the distance limits come last, so they win over
    // contacts.
    void subStep(float h, const Vec3& gravity)
    {
        const size_t n = x.size();
        Vec3 a = desc.externalAcceleration;
        if (flags & kClothGravity)
            a = a + gravity;
        std::vector<Vec3> p(n);
        for (size_t i = 0; i < n; ++i)
        {
            // Pushes collected by addDirectedForceAtPos enter the velocity once, in the first
            // sub-step after they arrive, and are then cleared so that the following sub-steps do
            // not add them again.
            v[i] = v[i] + pendingVelocity[i];
            pendingVelocity[i] = Vec3{};
            p[i] = pinned[i] ? x[i] : x[i] + v[i] * h + a * (0.5f * h * h);
        }
        // Before the constraints, so the cloth is drawn towards where the pins are now. The
        // constraints see weight 0 for these vertices and leave them in place.
        placePinned(p);
        const uint32_t iterations = std::max(1u, desc.solverIterations);
        // Stiffness is spread over the iterations so that the result does not depend on their
        // number. For 0.75 and two iterations the share is 1 - 0.25^(1/2) = 0.5: each pass halves
        // the error and a quarter remains, just as one pass at 0.75 would leave. A stiffness of 1
        // stays 1.
        const float stretch = 1.0f - std::pow(1.0f - std::clamp(desc.stretchingStiffness, 0.0f, 1.0f), 1.0f / (float)iterations);
        const float bend = 1.0f - std::pow(1.0f - std::clamp(desc.bendingStiffness, 0.0f, 1.0f), 1.0f / (float)iterations);
        const bool pressure = (flags & kClothPressure) != 0 && desc.pressure > 0 && restVolume != 0;
        for (uint32_t it = 0; it < iterations; ++it)
        {
            for (const ClothEdge& edge : edges)
                if (!edge.bend)
                    projectDistance(p, edge.a, edge.b, edge.rest, stretch);
                else if (flags & kClothBending)
                    projectDistance(p, edge.a, edge.b, edge.rest, bend);
            if (pressure)
                projectVolume(p);
            if (flags & kClothSelfCollision)
                selfCollide(p);
            holdWithinDistances(p);
        }
        if ((flags & kClothDisableCollision) == 0)
            collide(p, h);
        holdWithinDistances(p);
        // Exponential decay makes the damping the same over a given time however it is cut into
        // sub-steps. A coefficient of 0.5 at h = 1/60 gives exp(-0.083), so about 92 percent of
        // the speed remains.
        const float damping = (flags & kClothDamping) ? std::exp(-10.0f * std::clamp(desc.dampingCoefficient, 0.0f, 1.0f) * h) : 1.0f;
        for (size_t i = 0; i < n; ++i)
        {
            // A vertex held by a pin or a surface keeps only the motion it made.
            const bool held = pinned[i] || (i < touching.size() && touching[i]);
            // The distance over h is the average speed of the sub-step; adding a * h / 2 gives the
            // speed at its end. Falling from rest with a = -10 and h = 0.1, p moves -0.05, which
            // reads as -0.5, and the extra -0.5 makes -1, exactly a * h. A held vertex skips that
            // term, or it would gather speed into the thing that holds it.
            v[i] = held ? (p[i] - x[i]) * (1.0f / h) * damping : ((p[i] - x[i]) * (1.0f / h) + a * (0.5f * h)) * damping;
            if (!detail::finite(p[i]) || !detail::finite(v[i]))
            {
                // A blown-up vertex goes back where it was, at rest.
                p[i] = x[i];
                v[i] = Vec3{};
            }
            x[i] = p[i];
        }
    }

    // Advances the cloth by dt and writes the result to the receive buffers. Dead attachments are
    // dropped even when the cloth is static or asleep, so no pointer to a vanished shape lingers.
    // Written as !(dt > 0), the test turns away NaN as well as zero and negative steps. A sleeping
    // cloth leaves the buffers as they were last written.
    void step(float dt)
    {
        dropDeadAttachments();
        if ((flags & kClothStatic) || sleeping || !(dt > 0) || !std::isfinite(dt) || x.empty())
            return;
        // Both the cloth's flag and the mesh's must allow tearing: the mesh carries its own from
        // cooking.
        const bool tearable = (flags & kClothTearable) && (mesh.flags & kClothMeshTearable);
        // Tearing is judged on where the vertices start the step and where
        // they end it: a pull (a pin moved, positions set) tears before the
        // solver spreads it over the cloth.
        tearAll(tearable);
        const Vec3 gravity = scene.getGravity();
        // A long step (a hitch, a hostile fixed step) is cut into at most ten:
        // it costs what ten sub-steps cost, however long it is.
        const float wanted = std::ceil(std::min(dt / kMaxSubStep, 10.0f) - 1e-4f);
        const int subSteps = std::max(1, (int)wanted);
        const float h = dt / (float)subSteps;
        for (int s = 0; s < subSteps; ++s)
            subStep(h, gravity);
        tearAll(tearable);
        computeNormals();
        float fastest = 0;
        for (const Vec3& vel : v)
            fastest = std::max(fastest, length(vel));
        // The cloth falls asleep after being slow for 0.4 s without a break, about 24 steps at 60
        // per second; one faster step sets the counter back. An external acceleration keeps it
        // awake, gravity does not. From then on step returns early until wakeUp clears the flag.
        if (fastest < desc.sleepLinearVelocity && desc.externalAcceleration.x == 0 &&
            desc.externalAcceleration.y == 0 && desc.externalAcceleration.z == 0)
        {
            wakeCounter -= dt;
            if (wakeCounter <= 0)
                sleeping = true;
        }
        else
            wakeCounter = 0.4f;
        writeResults();
    }

    // Copies positions, normals, indices and parents into the caller's buffers, whose addresses
    // were taken from the description at creation; they must stay valid as long as the cloth is
    // stepped. Counts are cut to the room given. memcpy is used because a stride may leave
    // elements unaligned, and the 12 bytes rely on Vec3 being three packed floats.
    void writeResults()
    {
        const ClothMeshData& out = desc.meshData;
        const uint32_t count = (uint32_t)std::min<size_t>(x.size(), out.maxVertices);
        for (uint32_t i = 0; i < count; ++i)
        {
            if (out.positions)
                memcpy((char*)out.positions + (size_t)i * out.positionStride, &x[i], 12);
            if (out.normals)
                memcpy((char*)out.normals + (size_t)i * out.normalStride, &normals[i], 12);
        }
        if (out.numVertices)
            *out.numVertices = count;
        const uint32_t indexCount = (uint32_t)std::min<size_t>(triangles.size(), out.maxIndices);
        if (out.indices)
            for (uint32_t i = 0; i < indexCount; ++i)
            {
                char* at = (char*)out.indices + (size_t)i * out.indexStride;
                if (out.flags & kMeshData16BitIndices)
                {
                    // The narrowing loses nothing: with 16-bit indices createCloth allows at most
                    // 65536 vertices, and tear stops at capacity, so the highest index is 65535.
                    const uint16_t value = (uint16_t)triangles[i];
                    memcpy(at, &value, 2);
                }
                else
                    memcpy(at, &triangles[i], 4);
            }
        if (out.numIndices)
            *out.numIndices = indexCount;
        if (out.parentIndices)
        {
            const uint32_t parents = (uint32_t)std::min<size_t>(parent.size(), out.maxParentIndices);
            for (uint32_t i = 0; i < parents; ++i)
            {
                char* at = (char*)out.parentIndices + (size_t)i * out.parentIndexStride;
                if (out.flags & kMeshData16BitIndices)
                {
                    const uint16_t value = (uint16_t)parent[i];
                    memcpy(at, &value, 2);
                }
                else
                    memcpy(at, &parent[i], 4);
            }
            if (out.numParentIndices)
                *out.numParentIndices = parents;
        }
    }

    // Copies caller data into a per-vertex array, sized to the present number of vertices. Tears
    // raise that number, so the caller must supply getNumberOfParticles elements and not the count
    // of the original mesh. A null pointer leaves the array as it was.
    template <class T> void readVectors(std::vector<T>& into, const void* from, uint32_t stride, size_t size)
    {
        if (from == nullptr)
            return;
        into.resize(x.size());
        const uint32_t n = (uint32_t)std::min(x.size(), size);
        for (uint32_t i = 0; i < n; ++i)
            memcpy(&into[i], (const char*)from + (size_t)i * stride, sizeof(T));
    }

    Scene& scene;
    ClothMesh& mesh;
    ClothDesc desc;
    // The live flags, started from the description and changed by setFlags; desc.flags keeps the
    // value from creation and is not what the solver reads.
    uint32_t flags = 0;
    // The most vertices tearing may reach. createCloth sets it after construction from the room in
    // the receive buffers.
    size_t capacity = 0;
    // Goes false once tear finds no room and is not set again, so the cloth does not search its
    // edges in vain at each step.
    bool tearingAllowed = true;
    bool sleeping = false;
    bool orphaned = false; // its scene was released first
    float wakeCounter = 0.4f;
    float restVolume = 0;
    std::vector<Vec3> x, v, rest, normals, pendingVelocity, constrainPositions, constrainNormals;
    std::vector<float> invMass, particleMass;
    // parent names the vertex each one was split from, and itself for an original. In a mesh of 10
    // vertices, splitting 3 creates 10 with parent 3; splitting 10 then creates 11 with parent 10,
    // so finding the original may take several hops.
    std::vector<uint32_t> triangles, parent;
    // pinned counts the attachments that hold a vertex, it is not a plain flag; attach and detach
    // must stay in balance for it to fall back to zero. touching marks the contacts found by the
    // latest collide.
    std::vector<uint8_t> pinned, touching;
    std::vector<ClothEdge> edges;
    std::vector<ClothAttachment> attachments;
    std::vector<ClothConstrainCoefficients> coefficients;
};

Cloth::~Cloth() { delete m_solver; }
ClothMesh* Cloth::getClothMesh() const { return &m_solver->mesh; }
Scene& Cloth::getScene() const { return m_solver->scene; }
uint32_t Cloth::getFlags() const { return m_solver->flags; }
void Cloth::setFlags(uint32_t flags) { m_solver->flags = flags; }
namespace
{
// Setters take finite values only; the solver's own ranges are clamped where used.
void setFinite(float& into, float value, float minimum)
{
    if (std::isfinite(value))
        into = std::max(value, minimum);
}
} // namespace
void Cloth::setThickness(float value) { setFinite(m_solver->desc.thickness, value, 0.0f); }
void Cloth::setSelfCollisionThickness(float value) { setFinite(m_solver->desc.selfCollisionThickness, value, 0.0f); }
void Cloth::setBendingStiffness(float value) { setFinite(m_solver->desc.bendingStiffness, value, 0.0f); }
void Cloth::setStretchingStiffness(float value) { setFinite(m_solver->desc.stretchingStiffness, value, 0.0f); }
void Cloth::setDampingCoefficient(float value) { setFinite(m_solver->desc.dampingCoefficient, value, 0.0f); }
void Cloth::setFriction(float value) { setFinite(m_solver->desc.friction, value, 0.0f); }
void Cloth::setPressure(float value) { setFinite(m_solver->desc.pressure, value, 0.0f); }
void Cloth::setTearFactor(float value) { setFinite(m_solver->desc.tearFactor, value, 1.0f); }
void Cloth::setAttachmentTearFactor(float value) { setFinite(m_solver->desc.attachmentTearFactor, value, 1.0f); }
void Cloth::setCollisionResponseCoefficient(float value) { setFinite(m_solver->desc.collisionResponseCoefficient, value, 0.0f); }
void Cloth::setAttachmentResponseCoefficient(float value) { setFinite(m_solver->desc.attachmentResponseCoefficient, value, 0.0f); }
void Cloth::setExternalAcceleration(const Vec3& value)
{
    if (detail::finite(value))
        m_solver->desc.externalAcceleration = value;
}
float Cloth::getThickness() const { return m_solver->desc.thickness; }
float Cloth::getDensity() const { return m_solver->desc.density; }
float Cloth::getPressure() const { return m_solver->desc.pressure; }
float Cloth::getTearFactor() const { return m_solver->desc.tearFactor; }
float Cloth::getAttachmentTearFactor() const { return m_solver->desc.attachmentTearFactor; }
Vec3 Cloth::getExternalAcceleration() const { return m_solver->desc.externalAcceleration; }
// The counter is the slow time left before the cloth may sleep again. With 0 it can fall asleep at
// the end of the next slow step. A value that is not finite falls back to the usual 0.4 s.
void Cloth::wakeUp(float wakeCounter)
{
    m_solver->sleeping = false;
    m_solver->wakeCounter = std::isfinite(wakeCounter) ? std::max(wakeCounter, 0.0f) : 0.4f;
}
void Cloth::putToSleep() { m_solver->sleeping = true; }
bool Cloth::isSleeping() const { return m_solver->sleeping; }
bool Cloth::attachToShape(const Shape* shape, uint32_t flags) { return m_solver->attach(shape, flags); }
void Cloth::detachFromShape(const Shape* shape) { m_solver->detach(shape); }
uint32_t Cloth::getAttachmentFlags(const Shape* shape) const
{
    for (const ClothAttachment& attachment : m_solver->attachments)
        if (attachment.shape == shape)
            return attachment.flags;
    return 0;
}
// Gathers velocity changes for the vertices within radius; subStep applies them, so several calls
// before a step add up. It does not wake the cloth: a sleeping one keeps the changes until it is
// woken and stepped.
void Cloth::addDirectedForceAtPos(const Vec3& position, const Vec3& force, float radius, int mode)
{
    ClothSolver& s = *m_solver;
    if (!detail::finite(position) || !detail::finite(force) || !(radius > 0) || !std::isfinite(radius))
        return;
    const float h = kMaxSubStep;
    for (size_t i = 0; i < s.x.size(); ++i)
    {
        const float d = length(s.x[i] - position);
        if (d >= radius)
            continue;
        // Linear falloff, full at the centre and zero at the radius: a vertex a quarter of the way
        // out gets 0.75 of the effect.
        const float falloff = 1.0f - d / radius;
        Vec3 change;
        switch (mode)
        {
        case kImpulse:
        case kSmoothImpulse:
            change = force * (s.invMass[i] * falloff);
            break;
        case kVelocityChange:
        case kSmoothVelocityChange:
            change = force * falloff;
            break;
        case kAcceleration:
            change = force * (h * falloff);
            break;
        default:
            // A plain force divides by the mass and acts for a fixed 1/60 s, whatever the length
            // of the coming step. The modes above leave out what they already contain: an impulse
            // has the time in it, a velocity change both time and mass, an acceleration the mass.
            change = force * (s.invMass[i] * h * falloff);
            break;
        }
        s.pendingVelocity[i] = s.pendingVelocity[i] + change;
    }
}
// Moves the vertices and brings them to rest, so the jump is not read as speed. Rest lengths stay
// as they were, so positions that stretch the edges are pulled together, or torn, in the next
// step.
void Cloth::setPositions(const void* positions, uint32_t stride)
{
    m_solver->readVectors(m_solver->x, positions, stride, m_solver->x.size());
    std::fill(m_solver->v.begin(), m_solver->v.end(), Vec3{});
}
void Cloth::setConstrainPositions(const void* positions, uint32_t stride)
{
    m_solver->readVectors(m_solver->constrainPositions, positions, stride, m_solver->x.size());
}
void Cloth::setConstrainNormals(const void* normals, uint32_t stride)
{
    m_solver->readVectors(m_solver->constrainNormals, normals, stride, m_solver->x.size());
}
void Cloth::setConstrainCoefficients(const ClothConstrainCoefficients* coefficients, uint32_t stride)
{
    m_solver->readVectors(m_solver->coefficients, coefficients, stride, m_solver->x.size());
}
uint32_t Cloth::getNumberOfParticles() const { return (uint32_t)m_solver->x.size(); }
float Cloth::volume() const { return m_solver->volume(); }

// Checks a mesh description and writes it in the kit's own stored form: 4 bytes of magic, a header
// of four 32-bit values, 12 bytes per vertex and 12 per triangle. Four vertices and two triangles
// come to 4 + 16 + 48 + 24 = 92 bytes. Nothing is written until all checks have passed. Numbers go
// out in the machine's own byte order.
bool cookClothMesh(const ClothMeshDesc& desc, Stream& stream)
{
    OutputStream* output = detail::cookingOutput();
    auto refuse = [output](const char* why) {
        if (output)
            output->reportError(kErrorInvalidParameter, why, __FILE__, __LINE__);
        return false;
    };
    const bool sixteen = (desc.flags & kClothMesh16BitIndices) != 0;
    if (desc.numVertices == 0 || desc.numTriangles == 0 || desc.points == nullptr || desc.triangles == nullptr)
        return refuse("cookClothMesh: no vertices or triangles");
    // A stride may be larger than its element, for vertices with other data in between, but not
    // smaller. A triangle takes three indices, 6 bytes at 16 bits and 12 at 32.
    if (desc.pointStrideBytes < 12 || desc.triangleStrideBytes < (sixteen ? 6u : 12u))
        return refuse("cookClothMesh: stride below its element");
    if (desc.numVertices > kMaxClothCookedVertices || desc.numTriangles > kMaxClothCookedTriangles ||
        (sixteen && desc.numVertices > 65535))
        return refuse("cookClothMesh: too many vertices or triangles");
    std::vector<Vec3> points(desc.numVertices);
    for (uint32_t i = 0; i < desc.numVertices; ++i)
    {
        memcpy(&points[i], (const char*)desc.points + (size_t)i * desc.pointStrideBytes, 12);
        if (!detail::finite(points[i]))
            return refuse("cookClothMesh: a point is not finite");
    }
    std::vector<uint32_t> indices((size_t)desc.numTriangles * 3);
    for (uint32_t t = 0; t < desc.numTriangles; ++t)
        for (int k = 0; k < 3; ++k)
        {
            const char* at = (const char*)desc.triangles + (size_t)t * desc.triangleStrideBytes;
            uint32_t index = 0;
            if (sixteen)
            {
                uint16_t small = 0;
                memcpy(&small, at + 2 * k, 2);
                index = small;
            }
            else
                memcpy(&index, at + 4 * k, 4);
            if (index >= desc.numVertices)
                return refuse("cookClothMesh: an index past the vertices");
            // Stored as 32 bits whatever the input width, so the reader has one format to deal
            // with. That is also why the 16-bit flag is masked out of the header below.
            indices[(size_t)t * 3 + k] = index;
        }
    const uint32_t header[4] = {kClothCookedVersion, desc.flags & kClothMeshTearable, desc.numVertices, desc.numTriangles};
    return stream.storeBuffer(kClothCookedMagic, 4) && stream.storeBuffer(header, sizeof(header)) &&
           stream.storeBuffer(points.data(), points.size() * 12) &&
           stream.storeBuffer(indices.data(), indices.size() * 4);
}

// Reads what cookClothMesh wrote and checks it again, since the stream may hold anything. The
// counts are tested before the arrays are sized, and the indices before the mesh is registered,
// because the solver later uses them without bounds checks. On a refusal the unique_ptr frees the
// partly read mesh.
ClothMesh* createClothMesh(Sdk& sdk, Stream& stream)
{
    auto refuse = [&sdk](const char* why) -> ClothMesh* {
        sdk.report(kErrorInvalidParameter, why, __FILE__, __LINE__);
        return nullptr;
    };
    char magic[4];
    uint32_t header[4];
    if (!stream.readBuffer(magic, 4) || memcmp(magic, kClothCookedMagic, 4) != 0 || !readValue(stream, header))
        return refuse("createClothMesh: not a cooked cloth mesh");
    const uint32_t version = header[0], flags = header[1], vertices = header[2], triangles = header[3];
    if (version != kClothCookedVersion || (flags & ~kClothMeshTearable) != 0)
        return refuse("createClothMesh: unknown version or flags");
    if (vertices == 0 || triangles == 0 || vertices > kMaxClothCookedVertices || triangles > kMaxClothCookedTriangles)
        return refuse("createClothMesh: counts out of range");
    auto mesh = std::make_unique<ClothMesh>();
    mesh->flags = flags;
    mesh->points.resize(vertices);
    mesh->triangles.resize((size_t)triangles * 3);
    if (!stream.readBuffer(mesh->points.data(), mesh->points.size() * 12) ||
        !stream.readBuffer(mesh->triangles.data(), mesh->triangles.size() * 4))
        return refuse("createClothMesh: the stream ends early");
    for (const Vec3& p : mesh->points)
        if (!detail::finite(p))
            return refuse("createClothMesh: a point is not finite");
    for (uint32_t index : mesh->triangles)
        if (index >= vertices)
            return refuse("createClothMesh: an index past the vertices");
    std::lock_guard<std::mutex> lock(registryMutex());
    liveMeshes().insert(mesh.get());
    return mesh.release();
}

bool releaseClothMesh(Sdk& sdk, ClothMesh& mesh)
{
    std::lock_guard<std::mutex> lock(registryMutex());
    // The registry is asked first. For a mesh already released the count is 0 and the right-hand
    // side, which would read freed memory, is not evaluated. A nonzero reference count means a
    // cloth still uses the mesh.
    if (liveMeshes().count(&mesh) == 0 || mesh.references != 0)
    {
        sdk.report(kErrorInvalidOperation, "releaseClothMesh: not a free cloth mesh of this kit", __FILE__, __LINE__);
        return false;
    }
    liveMeshes().erase(&mesh);
    delete &mesh;
    return true;
}

uint32_t getNbClothMeshes()
{
    std::lock_guard<std::mutex> lock(registryMutex());
    return (uint32_t)liveMeshes().size();
}

// Checks the description, builds the solver on a cleaned copy and enters the cloth under its
// scene. The mesh pointer is looked up in the registry before it is followed, so the mesh must
// come from createClothMesh and not have been released.
Cloth* createCloth(Scene& scene, const ClothDesc& desc)
{
    std::lock_guard<std::mutex> lock(registryMutex());
    Sdk& sdk = scene.getSdk();
    if (desc.clothMesh == nullptr || liveMeshes().count(desc.clothMesh) == 0)
    {
        sdk.report(kErrorInvalidParameter, "createCloth: no cloth mesh of this kit", __FILE__, __LINE__);
        return nullptr;
    }
    const ClothMeshData& data = desc.meshData;
    const uint32_t vertices = desc.clothMesh->getNbVertices();
    // Positions are required, the other buffers are optional, and a stride is checked when its
    // buffer is given. Room for the untorn mesh is the least accepted; anything beyond that in
    // maxVertices is what tearing can use.
    if (data.positions == nullptr || data.maxVertices < vertices || data.maxIndices < desc.clothMesh->triangles.size() ||
        data.positionStride < 12 || (data.normals && data.normalStride < 12) ||
        (data.indices && data.indexStride < ((data.flags & kMeshData16BitIndices) ? 2u : 4u)) ||
        (data.parentIndices && data.parentIndexStride < ((data.flags & kMeshData16BitIndices) ? 2u : 4u)) ||
        ((data.flags & kMeshData16BitIndices) && data.maxVertices > 65536))
    {
        sdk.report(kErrorInvalidParameter, "createCloth: receive buffers smaller than the mesh", __FILE__, __LINE__);
        return nullptr;
    }
    // Written as !(density >= 0) so that NaN fails too; infinity needs the separate test.
    if (!detail::validPose(desc.globalPose) || !(desc.density >= 0) || !std::isfinite(desc.density))
    {
        sdk.report(kErrorInvalidParameter, "createCloth: bad pose or density", __FILE__, __LINE__);
        return nullptr;
    }
    // Values from stored data: a parameter that is not a number takes the
    // kit's default, so no NaN ever reaches the solver or the scene queries.
    ClothDesc checked = desc;
    const ClothDesc defaults;
    auto keepFinite = [](float& value, float fallback, float minimum) {
        value = std::isfinite(value) ? std::max(value, minimum) : fallback;
    };
    keepFinite(checked.thickness, defaults.thickness, 0.0f);
    keepFinite(checked.selfCollisionThickness, defaults.selfCollisionThickness, 0.0f);
    keepFinite(checked.bendingStiffness, defaults.bendingStiffness, 0.0f);
    keepFinite(checked.stretchingStiffness, defaults.stretchingStiffness, 0.0f);
    keepFinite(checked.dampingCoefficient, defaults.dampingCoefficient, 0.0f);
    keepFinite(checked.friction, defaults.friction, 0.0f);
    keepFinite(checked.pressure, defaults.pressure, 0.0f);
    keepFinite(checked.tearFactor, defaults.tearFactor, 1.0f);
    keepFinite(checked.attachmentTearFactor, defaults.attachmentTearFactor, 1.0f);
    keepFinite(checked.collisionResponseCoefficient, defaults.collisionResponseCoefficient, 0.0f);
    keepFinite(checked.attachmentResponseCoefficient, defaults.attachmentResponseCoefficient, 0.0f);
    keepFinite(checked.sleepLinearVelocity, defaults.sleepLinearVelocity, 0.0f);
    if (!detail::finite(checked.externalAcceleration))
        checked.externalAcceleration = Vec3{};
    checked.solverIterations = std::clamp<uint32_t>(checked.solverIterations, 1, 64);
    auto* solver = new ClothSolver(scene, *desc.clothMesh, checked);
    // Torn vertices need room both for their position and, when kept, their parent.
    solver->capacity = data.maxVertices;
    // With room for 1000 vertices and 800 parents, tearing stops at 800, so each vertex written
    // has its parent written too.
    if (data.parentIndices)
        solver->capacity = std::min<size_t>(solver->capacity, data.maxParentIndices);
    auto* cloth = new Cloth(solver);
    cloth->userData = desc.userData;
    // Keeps releaseClothMesh from freeing a mesh the solver holds by reference. releaseCloth takes
    // it off again.
    ++desc.clothMesh->references;
    sceneCloths()[&scene].push_back(cloth);
    // Fills the buffers with the starting pose, so the caller can draw the cloth before the first
    // step.
    solver->writeResults();
    return cloth;
}

void releaseCloth(Scene& scene, Cloth& cloth)
{
    std::lock_guard<std::mutex> lock(registryMutex());
    // A cloth whose scene went first: the scene is not looked at.
    if (orphanCloths().erase(&cloth) != 0)
    {
        --cloth.getClothMesh()->references;
        delete &cloth;
        return;
    }
    auto found = sceneCloths().find(&scene);
    if (found == sceneCloths().end())
        return;
    auto it = std::find(found->second.begin(), found->second.end(), &cloth);
    if (it == found->second.end())
    {
        scene.getSdk().report(kErrorInvalidOperation, "releaseCloth: not a cloth of this scene", __FILE__, __LINE__);
        return;
    }
    found->second.erase(it);
    if (found->second.empty())
        sceneCloths().erase(found);
    // The mesh is reached through the solver, which the delete below destroys, so the count must
    // go down first.
    --cloth.getClothMesh()->references;
    delete &cloth;
}

uint32_t getNbCloths(const Scene& scene)
{
    std::lock_guard<std::mutex> lock(registryMutex());
    auto found = sceneCloths().find(&scene);
    return found == sceneCloths().end() ? 0 : (uint32_t)found->second.size();
}

void releaseSceneCloths(Scene& scene)
{
    // The cloths leave the scene but stay alive until their owners release
    // them: an owner may still hold its pointer.
    std::lock_guard<std::mutex> lock(registryMutex());
    auto found = sceneCloths().find(&scene);
    if (found == sceneCloths().end())
        return;
    for (Cloth* cloth : found->second)
    {
        // With its scene gone the cloth's shapes may be gone too. The attachments are dropped and
        // the pin counts cleared with them, since a count without an attachment would hold the
        // vertex for good; orphaned makes attach refuse from now on. The mesh stays referenced
        // until releaseCloth.
        cloth->m_solver->orphaned = true;
        cloth->m_solver->attachments.clear();
        std::fill(cloth->m_solver->pinned.begin(), cloth->m_solver->pinned.end(), 0);
        orphanCloths().insert(cloth);
    }
    // The key is the scene's address. Removing the entry keeps a later scene at the same address
    // from inheriting these cloths.
    sceneCloths().erase(found);
}

void detachShapeFromCloths(Scene& scene, const Shape* shape)
{
    std::lock_guard<std::mutex> lock(registryMutex());
    auto found = sceneCloths().find(&scene);
    if (found == sceneCloths().end())
        return;
    for (Cloth* cloth : found->second)
        cloth->m_solver->detach(shape);
}

// Returns a copy taken under the lock, so the caller can loop without holding it. The pointers in
// it are good until the cloths are released.
std::vector<Cloth*> getCloths(const Scene& scene)
{
    std::lock_guard<std::mutex> lock(registryMutex());
    auto found = sceneCloths().find(&scene);
    return found == sceneCloths().end() ? std::vector<Cloth*>{} : found->second;
}

void stepCloths(Scene& scene, float dt)
{
    // The list is copied under the lock and stepped without it, so code reached from a step can
    // take the mutex itself, and other scenes' calls do not wait for the solver.
    std::vector<Cloth*> cloths;
    {
        std::lock_guard<std::mutex> lock(registryMutex());
        auto found = sceneCloths().find(&scene);
        if (found == sceneCloths().end())
            return;
        cloths = found->second;
    }
    // Cloths are made and released on the main thread while no step runs.
    for (Cloth* cloth : cloths)
        cloth->m_solver->step(dt);
}
} // namespace qphys
