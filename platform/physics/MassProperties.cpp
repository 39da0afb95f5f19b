// Combining shapes into one body: centre of mass, principal axes and inertia.
// Done in double so that many small shapes do not lose the total.
#include "platform/physics/KitMath.h"

#include <cmath>

namespace qphys::detail
{
namespace
{
using Mat3 = double[3][3];

// Reduces many shape parts to one mass, centre and set of principal axes. combineMass first finds
// the weighted centre, then sums each part's inertia about it into a tensor, using rotationMatrix
// to turn the part's axes into the actor's. diagonalize splits that tensor into axes and moments,
// and quaternionFromMatrix packs the axes into the pose. The work stays in double until the
// results are stored as float.
void rotationMatrix(const Quat& q, Mat3 r)
{
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    r[0][0] = 1 - 2 * (y * y + z * z);
    r[0][1] = 2 * (x * y - z * w);
    r[0][2] = 2 * (x * z + y * w);
    r[1][0] = 2 * (x * y + z * w);
    r[1][1] = 1 - 2 * (x * x + z * z);
    r[1][2] = 2 * (y * z - x * w);
    r[2][0] = 2 * (x * z - y * w);
    r[2][1] = 2 * (y * z + x * w);
    r[2][2] = 1 - 2 * (x * x + y * y);
}

Quat quaternionFromMatrix(const Mat3 m)
{
    Quat q;
    const double trace = m[0][0] + m[1][1] + m[2][2];
    double x, y, z, w;
    // Each branch divides by a component known to be large, which keeps the square root away from
    // zero. A half turn about x has diagonal (1, -1, -1) and trace -1, so the next branch runs: s
    // is 4, x is 1 and w is 0.
    if (trace > 0)
    {
        const double s = std::sqrt(trace + 1.0) * 2;
        w = 0.25 * s;
        x = (m[2][1] - m[1][2]) / s;
        y = (m[0][2] - m[2][0]) / s;
        z = (m[1][0] - m[0][1]) / s;
    }
    else if (m[0][0] > m[1][1] && m[0][0] > m[2][2])
    {
        const double s = std::sqrt(1.0 + m[0][0] - m[1][1] - m[2][2]) * 2;
        w = (m[2][1] - m[1][2]) / s;
        x = 0.25 * s;
        y = (m[0][1] + m[1][0]) / s;
        z = (m[0][2] + m[2][0]) / s;
    }
    else if (m[1][1] > m[2][2])
    {
        const double s = std::sqrt(1.0 + m[1][1] - m[0][0] - m[2][2]) * 2;
        w = (m[0][2] - m[2][0]) / s;
        x = (m[0][1] + m[1][0]) / s;
        y = 0.25 * s;
        z = (m[1][2] + m[2][1]) / s;
    }
    else
    {
        const double s = std::sqrt(1.0 + m[2][2] - m[0][0] - m[1][1]) * 2;
        w = (m[1][0] - m[0][1]) / s;
        x = (m[0][2] + m[2][0]) / s;
        y = (m[1][2] + m[2][1]) / s;
        z = 0.25 * s;
    }
    // Normalised in double, so rounding left over from the Jacobi rotations does not reach the
    // stored pose.
    const double n = std::sqrt(x * x + y * y + z * z + w * w);
    q.x = static_cast<float>(x / n);
    q.y = static_cast<float>(y / n);
    q.z = static_cast<float>(z / n);
    q.w = static_cast<float>(w / n);
    return q;
}

// Cyclic Jacobi: a = V diag(e) V^T, V's columns the axes.
void diagonalize(Mat3 a, Mat3 v, double e[3])
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            v[i][j] = i == j ? 1 : 0;
    for (int sweep = 0; sweep < 32; ++sweep)
    {
        const double off = a[0][1] * a[0][1] + a[0][2] * a[0][2] + a[1][2] * a[1][2];
        if (off < 1e-30)
            break;
        for (int p = 0; p < 2; ++p)
            for (int q = p + 1; q < 3; ++q)
            {
                // An entry that is already zero needs no rotation, and theta would divide by it.
                if (std::fabs(a[p][q]) < 1e-300)
                    continue;
                const double theta = (a[q][q] - a[p][p]) / (2 * a[p][q]);
                // Takes the smaller root, so t stays within -1 and 1 and the turn within 45
                // degrees. With both diagonals 2 and the off-diagonal 1, theta is 0 and t is 1,
                // giving moments 1 and 3.
                const double t = (theta >= 0 ? 1 : -1) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
                const double c = 1 / std::sqrt(t * t + 1), s = t * c;
                for (int k = 0; k < 3; ++k)
                {
                    const double akp = a[k][p], akq = a[k][q];
                    a[k][p] = c * akp - s * akq;
                    a[k][q] = s * akp + c * akq;
                }
                // The rows must be turned after the columns, from the values just written; the two
                // passes together apply the rotation on both sides and keep the matrix symmetric.
                for (int k = 0; k < 3; ++k)
                {
                    const double apk = a[p][k], aqk = a[q][k];
                    a[p][k] = c * apk - s * aqk;
                    a[q][k] = s * apk + c * aqk;
                }
                for (int k = 0; k < 3; ++k)
                {
                    const double vkp = v[k][p], vkq = v[k][q];
                    v[k][p] = c * vkp - s * vkq;
                    v[k][q] = s * vkp + c * vkq;
                }
            }
    }
    for (int i = 0; i < 3; ++i)
        e[i] = a[i][i];
    const double det = v[0][0] * (v[1][1] * v[2][2] - v[1][2] * v[2][1]) -
                       v[0][1] * (v[1][0] * v[2][2] - v[1][2] * v[2][0]) +
                       v[0][2] * (v[1][0] * v[2][1] - v[1][1] * v[2][0]);
    // An axis may point either way, but a mirrored set is no rotation and has no quaternion.
    // Negating one column makes the set right-handed and leaves the moments as they are.
    if (det < 0)
        for (int k = 0; k < 3; ++k)
            v[k][2] = -v[k][2];
}
} // namespace

MassFrame combineMass(const MassPart* parts, size_t count)
{
    MassFrame out;
    double mass = 0, c[3] = {0, 0, 0};
    for (size_t i = 0; i < count; ++i)
    {
        mass += parts[i].mass;
        c[0] += parts[i].mass * parts[i].localPose.p.x;
        c[1] += parts[i].mass * parts[i].localPose.p.y;
        c[2] += parts[i].mass * parts[i].localPose.p.z;
    }
    // Written as a negation so that a NaN mass also returns the default frame, with mass 0; an
    // empty part list ends here too.
    if (!(mass > 0))
        return out;
    for (double& v : c)
        v /= mass;
    Mat3 tensor = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    for (size_t i = 0; i < count; ++i)
    {
        const MassPart& part = parts[i];
        Mat3 r;
        rotationMatrix(part.localPose.q, r);
        const double d[3] = {part.localPose.p.x - c[0], part.localPose.p.y - c[1], part.localPose.p.z - c[2]};
        const double d2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b)
            {
                double rotated = 0;
                for (int k = 0; k < 3; ++k)
                    rotated += r[a][k] * part.inertia[k] * r[b][k];
                // Adds the part's rotated inertia and its parallel-axis term. Two parts of mass 1
                // at x = -1 and x = 1 with no inertia of their own give the diagonal (0, 2, 2).
                tensor[a][b] += rotated + part.mass * ((a == b ? d2 : 0) - d[a] * d[b]);
            }
    }
    Mat3 axes;
    double e[3];
    diagonalize(tensor, axes, e);
    out.mass = mass;
    out.massLocalPose.p = {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])};
    out.massLocalPose.q = quaternionFromMatrix(axes);
    // The moments stay in the order of the axis columns; sorting them alone would pair them with
    // the wrong axes.
    out.inertia = {static_cast<float>(e[0]), static_cast<float>(e[1]), static_cast<float>(e[2])};
    return out;
}
} // namespace qphys::detail
