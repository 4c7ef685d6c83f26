/*
 * Checks CSupportHelper, which finds overhanging and vertical facets in a triangle list and places
 * support columns under the overhangs, with hand-worked cases and with a second, slow
 * implementation. A mesh here is a flat list of corners, three per facet, built by small fixture
 * functions. Literal sorts the facets and groups the overhanging ones in its constructor; its
 * queries and place() then read those lists. Whole vectors are compared, so the order of facets,
 * areas and columns is part of what is checked. A deliberate change of a limit or an order in the
 * helper therefore has to be made in Literal too.
 */
#include "csupporthelper.h"
#include "meshfixtures.h"

#include <QRandomGenerator>
#include <QtTest>
#include <cmath>

// QTest::addColumn and QFETCH pass values through QVariant, which needs the glm types known to the
// meta-type system. Declaring the element type also covers the QVector columns of it.
Q_DECLARE_METATYPE(glm::vec2)
Q_DECLARE_METATYPE(glm::vec3)
Q_DECLARE_METATYPE(glm::vec4)

using TestSupport::operator+;

namespace {

// Turns the flat coordinate list of the mesh fixtures into points, three numbers to a point. An
// incomplete group at the end is dropped by the i + 2 bound.
QVector<glm::vec3> vertices(const TestSupport::Triangles &t)
{
    QVector<glm::vec3> v;
    for (size_t i = 0; i + 2 < t.size(); i += 3)
        v.append(glm::vec3(t[i], t[i + 1], t[i + 2]));
    return v;
}

// Corner order is kept as given, because it decides which way the facet faces and with that
// whether it counts as overhanging.
void addFacet(QVector<glm::vec3> &v, glm::vec3 a, glm::vec3 b, glm::vec3 c)
{
    v << a << b << c;
}

// Facet facing straight down (outside below), corners counter-clockwise seen from below.
void addCeiling(QVector<glm::vec3> &v, float x0, float y0, float x1, float y1, float z)
{
    // For corners p0, p1, p2 the analysis takes cross(p2 - p0, p1 - p0). On a unit square this
    // triangle gives (1,1,0) x (0,1,0) = (0,0,1), and a positive z means facing down.
    addFacet(v, { x0, y0, z }, { x0, y1, z }, { x1, y1, z });
    addFacet(v, { x0, y0, z }, { x1, y1, z }, { x1, y0, z });
}

// An L-shaped solid: a pillar (x 0..10) with an arm (x 10..30) whose underside
// at z = 5 overhangs; the pillar's side is a wall under the arm's inner edge.
QVector<glm::vec3> shelf()
{
    // The pillar's bottom has its corners at z = 0 and the arm's underside at z = 5, so they share
    // no corner and form two areas.
    return vertices(TestSupport::box(0, 0, 0, 10, 20, 10) + TestSupport::box(10, 0, 5, 30, 20, 10));
}

// Works on its own copy, turns about the origin first and shifts afterwards. Heights stay as they
// are, so overhanging facets stay overhanging while the edges leave the axis directions and reach
// the oblique branch of place().
QVector<glm::vec3> rotatedAboutZ(QVector<glm::vec3> v, float degrees, glm::vec2 shift)
{
    const float c = std::cos(glm::radians(degrees)), s = std::sin(glm::radians(degrees));
    for (glm::vec3 &p : v)
        p = glm::vec3(c * p.x - s * p.y + shift.x, s * p.x + c * p.y + shift.y, p.z);
    return v;
}

// Literal transcription of the analysis and the placement as documented:
// every query scans its facets in list order, grouping compares every pair.
// The helper under test must give exactly the same answers.
struct Literal
{
    // Fills the lists in a fixed order: over and vertical from the mesh, then one line per
    // vertical facet, and group() last, since it rearranges the finished over list.
    explicit Literal(const QVector<glm::vec3> &v) : all(v)
    {
        // Gives about 0.8660256. The shortened pi matters: the true cosine of 30 degrees is
        // 0.8660254, and the classification rows sit one float step apart around this limit.
        const float threshold = float(std::cos(double(3.14159f) * (90.0 - 60.0) / 180.0));
        for (int i = 0; i + 2 < all.size(); i += 3) {
            glm::vec3 n;
            // A facet without area has no normal, so it lands in neither list and cannot link two
            // areas.
            if (!normal(all[i], all[i + 1], all[i + 2], &n))
                continue;
            // Strictly greater: a normal exactly at the threshold is not an overhang.
            if (n.z > threshold)
                over << all[i] << all[i + 1] << all[i + 2];
            // The limit itself still counts as vertical, unlike the overhang limit above.
            if (std::fabs(n.z) <= 0.0001f)
                vertical << all[i] << all[i + 1] << all[i + 2];
        }
        for (int k = 0; k < vertical.size(); k += 3) {
            glm::vec2 p(vertical[k]), q(vertical[k + 1]);
            // Seen from above, a wall's first two corners may coincide, which gives no line. The
            // third corner then supplies the second point.
            if (q == p)
                q = glm::vec2(vertical[k + 2]);
            lines << CSupportHelper::get2DLineEquation(p, q);
        }
        group();
    }

    // The operand order makes the normal point into the solid for corners counter-clockwise from
    // outside, so downward facets get a positive z. Returns false and leaves n alone for a zero
    // cross product, which normalize could not handle.
    static bool normal(glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, glm::vec3 *n)
    {
        const glm::vec3 c = glm::cross(p2 - p0, p1 - p0);
        if (c == glm::vec3(0.0f))
            return false;
        *n = glm::normalize(c);
        return true;
    }

    // Meets the infinite line through a and b with the facet's plane and then tests whether that
    // point lies in the facet. The parameter t is not limited to 0..1, so callers that care about
    // height check x themselves. da and db are the signed plane distances of a and b, which area()
    // uses as well.
    static bool hit(glm::vec3 a, glm::vec3 b, const glm::vec3 *p, glm::vec3 *x, float *da,
                    float *db)
    {
        glm::vec3 n;
        if (!normal(p[0], p[1], p[2], &n))
            return false;
        *da = glm::dot(n, a - p[0]);
        *db = glm::dot(n, b - p[0]);
        // Equal distances mean the line runs parallel to the plane or inside it; this also keeps
        // the division below from having a zero divisor.
        if (*da == *db)
            return false;
        const float t = -*da / (*db - *da);
        *x = a + (b - a) * t;
        // The three signs tell on which side of each edge the point lies. Zero is accepted with
        // either sign, so a point on an edge or a corner is a hit, and both windings work.
        const float s0 = glm::dot(n, glm::cross(p[1] - p[0], *x - p[0]));
        const float s1 = glm::dot(n, glm::cross(p[2] - p[1], *x - p[1]));
        const float s2 = glm::dot(n, glm::cross(p[0] - p[2], *x - p[2]));
        return (s0 <= 0 && s1 <= 0 && s2 <= 0) || (s0 >= 0 && s1 >= 0 && s2 >= 0);
    }

    // Corners must be equal exactly, without a tolerance. Facets that merely overlap or nearly
    // touch do not share one, while 0.0 and -0.0 do compare equal.
    bool shares(int a, int b) const
    {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if (over[3 * a + i] == over[3 * b + j])
                    return true;
        return false;
    }

    // Collects areas breadth first over shared corners and rewrites over so that each area is one
    // contiguous run. Areas are ordered by their lowest facet; within an area the order is the
    // visiting order, with neighbours taken by ascending index. Without overhangs it returns early
    // and leaves starts empty.
    void group()
    {
        const int m = over.size() / 3;
        if (m == 0)
            return;
        QVector<QVector<int>> next(m);
        for (int a = 0; a < m; ++a)
            for (int b = 0; b < m; ++b)
                if (a != b && shares(a, b))
                    next[a] << b;
        QVector<bool> seen(m, false);
        QVector<glm::vec3> out;
        for (int l = 0; l < m; ++l) {
            if (seen[l])
                continue;
            // Positions in starts count corners, not facets: an area of two facets followed by
            // another one gives 0, 6.
            starts << out.size();
            QVector<int> queue { l };
            seen[l] = true;
            out << over[3 * l] << over[3 * l + 1] << over[3 * l + 2];
            while (!queue.isEmpty()) {
                const int f = queue.takeFirst();
                for (int g : next[f])
                    if (!seen[g]) {
                        // Marked when queued rather than when taken out, so a facet with several
                        // neighbours in the area is written once.
                        seen[g] = true;
                        out << over[3 * g] << over[3 * g + 1] << over[3 * g + 2];
                        queue << g;
                    }
            }
            ++areas;
        }
        // One closing entry past the last area, so that starts[k + 1] is a valid end for the last
        // k too. Here over still has the old order, but its size equals that of out.
        starts << over.size();
        over = out;
    }

    // Tells whether another facet of the area has the edge a-b. Both neighbours of the matching
    // corner are looked at, so the direction in which the edge runs does not matter.
    bool inFacet(int t, int first, int end, glm::vec3 a, glm::vec3 b) const
    {
        for (int u = first; u < end; u += 3) {
            if (u == t)
                continue;
            for (int i = 0; i < 3; ++i)
                if (over[u + i] == a) {
                    if (over[u + (i + 1) % 3] == b || over[u + (i + 2) % 3] == b)
                        return true;
                    break;
                }
        }
        return false;
    }

    // Returns the edges of area k that no other facet of the area has, as pairs of points in facet
    // and edge order. In a square of two facets the diagonal drops out and four edges remain. Two
    // identical facets cancel each other completely.
    QVector<glm::vec3> boundary(int k) const
    {
        QVector<glm::vec3> s;
        const int first = starts[k], end = starts[k + 1];
        for (int f = first; f < end; f += 3)
            for (int e = 0; e < 3; ++e) {
                const glm::vec3 a = over[f + e], b = over[f + (e + 1) % 3];
                if (!inFacet(f, first, end, a, b))
                    s << a << b;
            }
        return s;
    }

    // Looks for an overhang within 0.2 of the height of a, above or below. Scanning goes on after
    // a hit and overwrites out, so the last matching facet in list order wins, not the nearest.
    // Without a hit out stays untouched.
    bool overhangTriangle(glm::vec3 a, glm::vec3 b, glm::vec3 *out) const
    {
        bool any = false;
        glm::vec3 x;
        float da, db;
        for (int f = 0; f < over.size(); f += 3)
            if (hit(a, b, &over[f], &x, &da, &db) && x.z - 0.2f <= a.z && a.z <= x.z + 0.2f) {
                any = true;
                *out = x;
            }
        return any;
    }

    // Finds the highest surface strictly below the higher of the two ends, over the whole mesh and
    // not just the overhangs. Unlike overhangTriangle() it sets out to zero before searching.
    bool bottom(glm::vec3 a, glm::vec3 b, glm::vec3 *out) const
    {
        *out = glm::vec3(0.0f);
        // Starts below the platform so that a surface at z = 0 is still taken as the best one.
        float best = -1;
        bool any = false;
        glm::vec3 x;
        float da, db;
        for (int f = 0; f + 2 < all.size(); f += 3)
            if (hit(a, b, &all[f], &x, &da, &db) && x.z < std::max(a.z, b.z)) {
                any = true;
                // Strictly higher, so among surfaces of equal height the first in list order
                // supplies the point.
                if (x.z > best) {
                    best = x.z;
                    *out = x;
                }
            }
        return any;
    }

    // Asks whether area k lies over or under (x, y) and at what height; zHit is z itself when it
    // does not. Facets whose plane contains an end of the probe are left out through da and db.
    // That removes a bottom face at z = 0, so a model standing on the platform gets no columns
    // there. The last hit in list order wins.
    bool area(int k, float x, float y, float z, float *zHit) const
    {
        *zHit = z;
        bool any = false;
        glm::vec3 p;
        float da, db;
        for (int f = starts[k]; f < starts[k + 1]; f += 3)
            if (hit({ x, y, 0 }, { x, y, z + 1 }, &over[f], &p, &da, &db) && da != 0 && db != 0) {
                any = true;
                *zHit = p.z;
            }
        return any;
    }

    // Tests a horizontal probe against one vertical facet. A probe above the facet's highest
    // corner is turned away before the intersection is computed.
    bool wallFacet(int k, glm::vec3 a, glm::vec3 b) const
    {
        const glm::vec3 *p = &vertical[3 * k];
        if (b.z > std::max({ p[0].z, p[1].z, p[2].z }))
            return false;
        glm::vec3 x;
        float da, db;
        return hit(a, b, p, &x, &da, &db);
    }

    // Tells whether a wall stands within d / 2 of the point. The distance is measured to the
    // wall's endless line, so the probes below must still confirm that the facet itself reaches
    // this spot.
    bool wall(float x, float y, float z, float d) const
    {
        for (int k = 0; k < lines.size(); ++k) {
            glm::vec2 f;
            if (CSupportHelper::getDistanceFromPointToLine(lines[k], { x, y }, &f) <= d / 2) {
                // Probes run 0.3 below the overhang, so sides that begin at the overhang and go up
                // do not count. Under the shelf at (10.5, 10) with d = 2 the line x = 10 is 0.5
                // away, and the probe from x = 8 to 12 at z = 4.7 crosses the pillar. Two
                // directions are needed because a probe parallel to the wall gives no hit.
                if (wallFacet(k, { f.x - d, y, z - 0.3f }, { f.x + d, y, z - 0.3f })
                    || wallFacet(k, { f.x, y - d, z - 0.3f }, { f.x, y + d, z - 0.3f }))
                    return true;
            }
        }
        return false;
    }

    // Foot height for an automatic column. The search begins 1 below the top, so a surface closer
    // than that is passed over; with nothing found the column stands on the platform at 0.
    float foot(glm::vec2 p, float zHit) const
    {
        glm::vec3 h;
        return bottom({ p, zHit - 1 }, { p, 0 }, &h) ? h.z : 0.0f;
    }

    // Places columns area by area: first along the boundary edges, then on a grid around the
    // middle of the boundary's extent. Entries are (x, y, top, foot). The edge list belongs to one
    // area, so areas do not influence each other's grid.
    QVector<glm::vec4> place(float d, float e2, float e3) const
    {
        QVector<glm::vec4> out;
        for (int i = 0; i < areas; ++i) {
            QVector<glm::vec2> edge;
            const QVector<glm::vec3> seg = boundary(i);
            // An area whose edges cancel out has no extent to work with and gets no grid either.
            if (seg.isEmpty())
                continue;
            float zMax = seg[0].z, minX = seg[0].x, maxX = minX, minY = seg[0].y, maxY = minY;
            for (const glm::vec3 &p : seg) {
                zMax = std::max(zMax, p.z);
                minX = std::min(minX, p.x);
                maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y);
                maxY = std::max(maxY, p.y);
            }
            for (int j = 0; j < seg.size(); j += 2) {
                const glm::vec3 P = seg[j], Q = seg[j + 1];
                const float dx = Q.x - P.x, dy = Q.y - P.y;
                const float len = float(std::sqrt(double(dx * dx + dy * dy)));
                // Number of steps, rounded: an edge of 10 gives int(1.43 + 0.5) = 1 for d = 7 and
                // int(2 + 0.5) = 2 for d = 5. The d > 0 test also sends a NaN spacing to 1 and
                // keeps zero out of the division.
                int n = d > 0 ? int(len / d + 0.5f) : 1;
                if (n == 0)
                    n = 1;
                float sx = dx / n, sy = dy / n;
                const glm::vec3 L = CSupportHelper::get2DLineEquation(P, Q);
                float a = L.x, b = L.y, c = L.z, off = 0.2f, zHit;
                float px, py;
                // For a line of constant x, b is 0 and y cannot be computed from x, so the probe
                // is offset from the edge in x instead. The other branch goes 0.2 down in y from
                // the line.
                if (b == 0) {
                    px = P.x + 0.2f;
                    py = P.y + sy + 0.2f;
                } else {
                    px = P.x + sx + 0.2f;
                    py = -(a * px + c + 0.2f * b) / b;
                }
                // The probe one step along decides which side of the edge the area is taken to be
                // on, and the sign of off records it for the walk below.
                if (!area(i, px, py, zMax, &zHit))
                    off = -0.2f;
                const glm::vec2 S(P);
                // The start corner is tested 0.1 beside itself in four directions, and the first
                // one that meets the area decides. Height, foot and wall are measured at that
                // shifted spot, but the column is placed on the corner itself.
                for (glm::vec2 o : { glm::vec2(0.1f, 0), glm::vec2(-0.1f, 0), glm::vec2(0, 0.1f),
                                     glm::vec2(0, -0.1f) }) {
                    if (area(i, S.x + o.x, S.y + o.y, zMax, &zHit)) {
                        const float zb = foot(S + o, zHit);
                        // A height of exactly 1 is enough at the start of an edge, whereas the
                        // positions further along need more than 1.
                        if (!wall(S.x + o.x, S.y + o.y, zHit, d) && zHit >= 1)
                            out << glm::vec4(S, zHit, zb);
                        // Recorded even when the wall or height test refused the column, so the
                        // grid keeps its distance from this position as well.
                        edge << S;
                        break;
                    }
                }
                // On the 10 x 10 ceiling with d = 5 the edge going up x = 0 gets off = 0.2 and a
                // step of 5 - 0.2 = 4.8. On the edge going down x = 10 the probe at x = 10.2
                // misses, off is -0.2 and the step is -5 + 0.2 = -4.8.
                sx = sx - 2 * off / n;
                sy = sy - 2 * off / n;
                // Moves an oblique edge's line by off in y, to the side the probe chose. Edges
                // along an axis are walked on the edge itself.
                if (a != 0 && b != 0)
                    c = c + off * b;
                glm::vec2 C = S;
                // Step 0 was the start corner, and the edge's end is left to the edge that starts
                // there. With n = 1 nothing is added here.
                for (int step = 1; step < n; ++step) {
                    if (a == 0) {
                        C.x = C.x + sx;
                    } else if (b == 0) {
                        C.y = C.y + sy;
                    } else {
                        C.x = C.x + sx;
                        C.y = -(a * C.x + c) / b;
                    }
                    if (area(i, C.x, C.y, zMax, &zHit)) {
                        const float zb = foot(C, zHit);
                        if (!wall(C.x, C.y, zHit, d) && zHit > 1)
                            out << glm::vec4(C, zHit, zb);
                        edge << C;
                    }
                }
            }
            // Facets inside the area may rise above its boundary, so the probe height for the grid
            // has to cover all of its corners.
            for (int k = starts[i]; k < starts[i + 1]; ++k)
                zMax = std::max(zMax, over[k].z);
            const float cx = minX + (maxX - minX) / 2, cy = minY + (maxY - minY) / 2;
            // The widest of the three spacings sets the grid step. If none of them is positive,
            // the area keeps its boundary columns and gets no grid.
            const float s = std::max({ d, e2, e3 });
            if (s <= 0)
                continue;
            // Half the extent in steps, plus one for the middle: a half width of 5 with s = 2
            // gives int(3.5) = 3, which is offsets 0, 2 and 4. Positions that fall outside the
            // area are dropped by inside().
            const int nx = int(std::fabs(maxX - cx) / s + 1),
                      ny = int(std::fabs(maxY - cy) / s + 1);
            // Adds a grid column unless the point misses the area or lies closer than d to a
            // recorded boundary position. Exactly d away is accepted. There is no wall test and no
            // minimum height here.
            auto inside = [&](float x, float y) {
                float zHit;
                if (!area(i, x, y, zMax, &zHit))
                    return;
                for (const glm::vec2 &e : edge)
                    if ((x - e.x) * (x - e.x) + (y - e.y) * (y - e.y) < d * d)
                        return;
                out << glm::vec4(x, y, zHit, foot({ x, y }, zHit));
            };
            // Works outwards from the centre. The left side begins one step out, so the middle
            // column is not produced twice; in y both halves begin at the centre and the
            // comparisons skip the duplicate. The sequence of the four calls fixes the order of
            // the output.
            for (int h = 0; h < nx; ++h) {
                const float xp = cx + s * h, xm = cx - s * (h + 1);
                for (int o = 0; o < ny; ++o) {
                    const float yp = cy + s * o, ym = cy - s * o;
                    inside(xp, yp);
                    if (ym != yp)
                        inside(xp, ym);
                    if (xm != xp)
                        inside(xm, yp);
                    if (ym != yp)
                        inside(xm, ym);
                }
            }
        }
        return out;
    }

    // The mesh as given, its overhanging facets in area order, its vertical facets in mesh order,
    // and one line per vertical facet, so that lines[k] belongs to the corners from vertical[3 *
    // k] on.
    QVector<glm::vec3> all, over, vertical, lines;
    // Where each area begins in over, plus the end of the last one; empty when nothing overhangs.
    QVector<int> starts;
    int areas = 0;
};

// Random small triangles in a box: many areas, shared corners on a coarse
// lattice, coplanar and overlapping facets, some walls and degenerate ones.
QVector<glm::vec3> soup(int facets, quint32 seed)
{
    // A fixed seed gives the same triangles on a repeated run, so a mismatch can be reproduced.
    QRandomGenerator rng(seed);
    auto lattice = [&](int n) { return float(rng.bounded(n)) * 0.5f; };
    QVector<glm::vec3> v;
    for (int f = 0; f < facets; ++f) {
        // Corners lie on multiples of 0.5, with x and y from 0 to 19.5 and z from 0 to 9.5. Such
        // values are exact in a float, which makes exactly equal corners likely.
        const glm::vec3 a(lattice(40), lattice(40), lattice(20));
        glm::vec3 b = a + glm::vec3(lattice(6) - 1.5f, lattice(6) - 1.5f, 0.0f);
        glm::vec3 c = a + glm::vec3(lattice(6) - 1.5f, lattice(6) - 1.5f, 0.0f);
        switch (rng.bounded(6)) {
        case 0: // wall
            b = a + glm::vec3(lattice(6), lattice(6), 0);
            c = a + glm::vec3(0, 0, lattice(6) + 0.5f);
            break;
        case 1: // tilted
            c.z += lattice(4) - 1.0f;
            break;
        case 2: // zero coordinates of either sign
            // -0.0 equals 0.0 but has different bits. A grouping that looked corners up by their
            // bits would miss the contact that shares() sees.
            b = glm::vec3(-0.0f, b.y, b.z);
            break;
        default:
            break;
        }
        addFacet(v, a, b, c);
    }
    return v;
}

// Message text for a failing check on a column: x, y, top and foot.
QByteArray describe(const glm::vec4 &p)
{
    return QByteArray::number(p.x) + ' ' + QByteArray::number(p.y) + ' ' + QByteArray::number(p.z)
        + ' ' + QByteArray::number(p.w);
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data is not
// a test itself but supplies the rows for the slot of the same name.
class tst_CSupportHelper : public QObject
{
    Q_OBJECT

private slots:
    void classification_data();
    void classification();
    void groupingByCorners_data();
    void groupingByCorners();
    void identicalFacetsHaveNoBoundary();
    void verticalLineUsesThirdCorner();
    void lineEquation_data();
    void lineEquation();
    void pointToLine_data();
    void pointToLine();
    void lineTests_data();
    void lineTests();
    void rodCoordinates_data();
    void rodCoordinates();
    void laterOverhangGivesTop();
    void rodAbove_data();
    void rodAbove();
    void badArguments();

    void cubeOnPlatformNeedsNoColumns();
    void shelfGetsColumnsAtSpacing();
    void segmentSteps_data();
    void segmentSteps();
    void boundaryHeightExactlyOne();
    void tinySpacingIsBounded();
    void gridKeepsSpacingFromBoundary_data();
    void gridKeepsSpacingFromBoundary();
    void areasAreIndependent();
    void footOnLowerSurface();
    void ownCopyCountAndMove();

    void sameResultsAsFullScans_data();
    void sameResultsAsFullScans();
};

void tst_CSupportHelper::classification_data()
{
    QTest::addColumn<glm::vec3>("thirdCorner");
    QTest::addColumn<bool>("overhanging");
    QTest::addColumn<bool>("vertical");
    // Facet (0,0,0), (0,1,0), c: normal normalise((-c.z, 0, c.x)) for c = (c.x, 0, c.z).
    QTest::newRow("facing down") << glm::vec3(1, 0, 0) << true << false;
    // The two third corners differ by about one float step, placing the normal on the limit and
    // just past it. Shortening these digits would lose the case.
    QTest::newRow("normal z exactly the threshold 0.8660256")
        << glm::vec3(1, 0, 0.577349663f) << false << false;
    QTest::newRow("normal z one step above the threshold")
        << glm::vec3(1, 0, 0.577349603f) << true << false;
    QTest::newRow("facing up") << glm::vec3(-1, 0, 0) << false << false;
    QTest::newRow("wall") << glm::vec3(0, 0, 1) << false << true;
    QTest::newRow("normal z exactly 0.0001") << glm::vec3(9.99999975e-05f, 0, 1) << false << true;
    QTest::newRow("normal z just above 0.0001")
        << glm::vec3(0.000100000005f, 0, 1) << false << false;
    QTest::newRow("degenerate") << glm::vec3(0, 2, 0) << false << false;
}

void tst_CSupportHelper::classification()
{
    QFETCH(glm::vec3, thirdCorner);
    QFETCH(bool, overhanging);
    QFETCH(bool, vertical);
    QVector<glm::vec3> v;
    addFacet(v, { 0, 0, 0 }, { 0, 1, 0 }, thirdCorner);
    CSupportHelper helper(&v);
    QCOMPARE(helper.getOverhangingAngle(), 60.0f);
    QCOMPARE(helper.getOverhangingVertexes().size(), overhanging ? 3 : 0);
    QCOMPARE(helper.getOverhangingAreaCount(), overhanging ? 1 : 0);
    // Without an overhang the index list is expected to be empty, not to hold a lone 0.
    const QVector<int> starts = overhanging ? QVector<int> { 0, 3 } : QVector<int>();
    QCOMPARE(helper.getOverhangingAreaIndexes(), starts);
    QCOMPARE(helper.getVerticalVertexes().size(), vertical ? 3 : 0);
    QCOMPARE(helper.getVerticalLines().size(), vertical ? 1 : 0);
}

void tst_CSupportHelper::groupingByCorners_data()
{
    QTest::addColumn<QVector<glm::vec3>>("facets");
    QTest::addColumn<QVector<int>>("starts");
    QVector<glm::vec3> corner, overlap, chain;
    addFacet(corner, { 0, 0, 5 }, { 0, 1, 5 }, { 1, 0, 5 });
    addFacet(corner, { 3, 3, 5 }, { 1, 0, 5 }, { 3, 4, 5 }); // shares one corner
    addFacet(overlap, { 0, 0, 5 }, { 0, 2, 5 }, { 2, 0, 5 });
    addFacet(overlap, { 0.5f, 0.5f, 5 }, { 0.5f, 1.5f, 5 }, { 1.5f, 0.5f, 5 }); // no common vertex
    // Facet 3 is reached from facet 0 only through facet 2: one area in visiting
    // order 0, 2, 3; facet 1 stands alone.
    addFacet(chain, { 0, 0, 5 }, { 0, 1, 5 }, { 1, 0, 5 });
    addFacet(chain, { 9, 9, 5 }, { 9, 10, 5 }, { 10, 9, 5 });
    addFacet(chain, { 5, 5, 5 }, { 1, 0, 5 }, { 5, 6, 5 });
    addFacet(chain, { 5, 6, 5 }, { 5, 7, 5 }, { 6, 6, 5 });
    QTest::newRow("one common corner") << corner << QVector<int> { 0, 6 };
    QTest::newRow("overlap without common vertex") << overlap << QVector<int> { 0, 3, 6 };
    QTest::newRow("chain through a neighbour") << chain << QVector<int> { 0, 9, 12 };
    // Every facet above faces down.
    for (const QVector<glm::vec3> *v : { &corner, &overlap, &chain })
        for (int i = 0; i < v->size(); i += 3)
            Q_ASSERT(glm::cross((*v)[i + 2] - (*v)[i], (*v)[i + 1] - (*v)[i]).z > 0);
}

// Compares the start positions with hand-worked ones and the rearranged corners with Literal,
// because the starts alone would not show a different visiting order within an area.
void tst_CSupportHelper::groupingByCorners()
{
    QFETCH(QVector<glm::vec3>, facets);
    QFETCH(QVector<int>, starts);
    CSupportHelper helper(&facets);
    QCOMPARE(helper.getOverhangingAreaIndexes(), starts);
    QCOMPARE(helper.getOverhangingAreaCount(), starts.size() - 1);
    const Literal literal(facets);
    QCOMPARE(helper.getOverhangingVertexes(), literal.over);
    QVERIFY(helper.checkFacet(0, 0, CSupportHelper::OwnArray));
    QVERIFY(!helper.checkFacet(0, 0, CSupportHelper::CheckFacet(7)));
}

void tst_CSupportHelper::identicalFacetsHaveNoBoundary()
{
    QVector<glm::vec3> v;
    addFacet(v, { 0, 0, 5 }, { 0, 4, 5 }, { 4, 0, 5 });
    addFacet(v, { 0, 0, 5 }, { 0, 4, 5 }, { 4, 0, 5 });
    CSupportHelper helper(&v);
    QCOMPARE(helper.getOverhangingAreaCount(), 1);
    // Filled beforehand, to show that the call replaces old contents instead of adding to them.
    QVector<glm::vec3> segments { glm::vec3(1) };
    QVERIFY(helper.getOverhangingPoligons(0, &segments));
    QVERIFY(segments.isEmpty());
    QVector<glm::vec4> supports;
    // With no boundary edge left the whole area is skipped, so the grid adds no column either.
    helper.getAllSupportsCoordinates(&supports, 1, 0, 0);
    QVERIFY(supports.isEmpty());

    // A single facet's boundary is its three edges, in edge order.
    QVector<glm::vec3> one;
    addFacet(one, { 0, 0, 5 }, { 0, 4, 5 }, { 4, 0, 5 });
    CSupportHelper single(&one);
    QVERIFY(single.getOverhangingPoligons(0, &segments));
    QCOMPARE(segments, (QVector<glm::vec3> { one[0], one[1], one[1], one[2], one[2], one[0] }));
}

void tst_CSupportHelper::verticalLineUsesThirdCorner()
{
    QVector<glm::vec3> v;
    addFacet(v, { 2, 1, 0 }, { 2, 1, 5 }, { 2, 7, 0 }); // first two corners one above the other
    CSupportHelper helper(&v);
    // In plan the corners are (2,1), (2,1) and (2,7), so the line has to come from the first and
    // third: x = 2, written as (1, 0, -2).
    QCOMPARE(helper.getVerticalLines(), QVector<glm::vec3> { glm::vec3(1, 0, -2) });
}

void tst_CSupportHelper::lineEquation_data()
{
    QTest::addColumn<glm::vec2>("p1");
    QTest::addColumn<glm::vec2>("p2");
    QTest::addColumn<glm::vec3>("line");
    QTest::addColumn<bool>("ok");
    QTest::newRow("same point") << glm::vec2(1, 2) << glm::vec2(1, 2) << glm::vec3(0) << false;
    QTest::newRow("x constant") << glm::vec2(3, 1) << glm::vec2(3, 9) << glm::vec3(1, 0, -3)
                                << true;
    QTest::newRow("y constant") << glm::vec2(1, -4) << glm::vec2(8, -4) << glm::vec3(0, 1, 4)
                                << true;
    // a = 1/(0 - 2) = -0.5, b = 1/(4 - 0) = 0.25, c = 0 - 0 = 0.
    QTest::newRow("oblique") << glm::vec2(0, 0) << glm::vec2(2, 4) << glm::vec3(-0.5f, 0.25f, 0)
                             << true;
    QTest::newRow("oblique, offset")
        << glm::vec2(1, 1) << glm::vec2(2, 3) << glm::vec3(-1, 0.5f, 0.5f) << true;
}

void tst_CSupportHelper::lineEquation()
{
    QFETCH(glm::vec2, p1);
    QFETCH(glm::vec2, p2);
    QFETCH(glm::vec3, line);
    QFETCH(bool, ok);
    // Set to the wrong answer first, so the test fails if the function does not write the flag.
    bool result = !ok;
    QCOMPARE(CSupportHelper::get2DLineEquation(p1, p2, &result), line);
    QCOMPARE(result, ok);
    if (ok) {
        for (const glm::vec2 &p : { p1, p2 })
            QVERIFY(std::fabs(line.x * p.x + line.y * p.y + line.z) < 1e-6f);
    }
}

void tst_CSupportHelper::pointToLine_data()
{
    QTest::addColumn<glm::vec3>("line");
    QTest::addColumn<glm::vec2>("point");
    QTest::addColumn<float>("distance");
    QTest::addColumn<glm::vec2>("foot");
    QTest::newRow("x = 3") << glm::vec3(1, 0, -3) << glm::vec2(7, 5) << 4.0f << glm::vec2(3, 5);
    QTest::newRow("y = -4") << glm::vec3(0, 1, 4) << glm::vec2(2, 1) << 5.0f << glm::vec2(2, -4);
    QTest::newRow("on the line") << glm::vec3(-0.5f, 0.25f, 0) << glm::vec2(1, 2) << 0.0f
                                 << glm::vec2(1, 2);
    // The foot of (2,0) on y = x is (1,1), at a distance of sqrt(1 + 1).
    QTest::newRow("diagonal y = x") << CSupportHelper::get2DLineEquation({ 0, 0 }, { 1, 1 })
                                    << glm::vec2(2, 0) << std::sqrt(2.0f) << glm::vec2(1, 1);
}

void tst_CSupportHelper::pointToLine()
{
    QFETCH(glm::vec3, line);
    QFETCH(glm::vec2, point);
    QFETCH(float, distance);
    QFETCH(glm::vec2, foot);
    glm::vec2 f;
    QVERIFY(std::fabs(CSupportHelper::getDistanceFromPointToLine(line, point, &f) - distance)
            < 1e-5f);
    QVERIFY(glm::length(f - foot) < 1e-5f);
    // The foot point is optional; the distance must be the same without it.
    QVERIFY(std::fabs(CSupportHelper::getDistanceFromPointToLine(line, point) - distance) < 1e-5f);
}

void tst_CSupportHelper::lineTests_data()
{
    QTest::addColumn<glm::vec3>("a");
    QTest::addColumn<glm::vec3>("b");
    QTest::addColumn<bool>("hit");
    // Ceiling facet (0,0,5), (0,4,5), (4,0,5).
    QTest::newRow("through the middle") << glm::vec3(1, 1, 5) << glm::vec3(1, 1, 0) << true;
    QTest::newRow("through an edge") << glm::vec3(2, 2, 5) << glm::vec3(2, 2, 0) << true;
    QTest::newRow("through a corner") << glm::vec3(0, 4, 5) << glm::vec3(0, 4, 0) << true;
    QTest::newRow("beside it") << glm::vec3(3, 3, 5) << glm::vec3(3, 3, 0) << false;
    // The line rises 0.4 and meets z = 5 after a quarter of its length, at (0.5, 0.5). Its start
    // at 4.9 is within the 0.2 allowed around the overhang.
    QTest::newRow("slanted, crossing")
        << glm::vec3(0, 0, 4.9f) << glm::vec3(2, 2, 4.9f + 0.4f) << true;
    QTest::newRow("parallel to the plane") << glm::vec3(1, 1, 5) << glm::vec3(2, 1, 5) << false;
}

void tst_CSupportHelper::lineTests()
{
    QFETCH(glm::vec3, a);
    QFETCH(glm::vec3, b);
    QFETCH(bool, hit);
    QVector<glm::vec3> v;
    addFacet(v, { 0, 0, 5 }, { 0, 4, 5 }, { 4, 0, 5 });
    CSupportHelper helper(&v);
    glm::vec3 x(-1);
    QCOMPARE(helper.isLineIntersectOverhangTriangle(a, b, &x), hit);
    if (hit)
        QVERIFY(std::fabs(x.z - 5.0f) < 1e-5f);
    // The area query takes a single x and y, so just the vertical rows can be asked again through
    // it.
    if (a.x == b.x && a.y == b.y) {
        float zHit = -1;
        QCOMPARE(helper.isLineIntersectOverhangArea(0, a.x, a.y, 8.0f, &zHit), hit);
        // On a miss the height handed in, 8, comes back as the result.
        QCOMPARE(zHit, hit ? 5.0f : 8.0f);
    }
}

void tst_CSupportHelper::rodCoordinates_data()
{
    QTest::addColumn<float>("pickedZ");
    QTest::addColumn<bool>("found");
    QTest::newRow("at the overhang") << 5.0f << true;
    QTest::newRow("0.1 above") << 5.1f << true;
    QTest::newRow("0.1 below") << 4.9f << true;
    QTest::newRow("0.3 above") << 5.3f << false;
    QTest::newRow("0.3 below") << 4.7f << false;
    QTest::newRow("on the platform") << 0.0f << false;
    QTest::newRow("below the platform") << -2.0f << false;
}

void tst_CSupportHelper::rodCoordinates()
{
    QFETCH(float, pickedZ);
    QFETCH(bool, found);
    QVector<glm::vec3> v;
    addCeiling(v, 0, 0, 10, 10, 5);
    CSupportHelper helper(&v);
    glm::vec4 p(3, 4, pickedZ, 0);
    QCOMPARE(helper.getRodCoordinates(&p), found);
    if (found) {
        QCOMPARE(p.z, 5.0f);
        // Nothing below but the overhang itself, which counts only when the
        // pick lies above it.
        QCOMPARE(p.w, pickedZ > 5.0f ? 5.0f : 0.0f);
    } else {
        // A failed pick leaves the caller's point as it was.
        QCOMPARE(p, glm::vec4(3, 4, pickedZ, 0));
    }
}

void tst_CSupportHelper::laterOverhangGivesTop()
{
    QVector<glm::vec3> v;
    addFacet(v, { 0, 0, 5.1f }, { 0, 4, 5.1f }, { 4, 0, 5.1f });
    addFacet(v, { 0, 0, 4.95f }, { 0, 4, 4.95f }, { 4, 0, 4.95f });
    CSupportHelper helper(&v);
    glm::vec4 p(1, 1, 5.0f, 0);
    QVERIFY(helper.getRodCoordinates(&p));
    // Both facets are within 0.2 of the picked 5.0, and the later one in the list decides.
    QCOMPARE(p.z, 4.95f);
    QCOMPARE(p.w, 4.95f); // the lower facet lies below the picked height
}

// A roof over x 0..10, y 0..10 rising by `slope` mm per mm of x from z = 5,
// facing down.
QVector<glm::vec3> roof(float slope)
{
    // For this shape the normal's z is 1 / sqrt(1 + slope * slope): 0.98 for slope 0.2, which
    // overhangs, and 0.71 for slope 1, which is below the limit of 0.866. Over x = 5 the gentle
    // roof is at 5 + 0.2 * 5 = 6.
    auto z = [slope](float x) { return 5.0f + slope * x; };
    QVector<glm::vec3> v;
    addFacet(v, { 0, 0, z(0) }, { 0, 10, z(0) }, { 10, 10, z(10) });
    addFacet(v, { 0, 0, z(0) }, { 10, 10, z(10) }, { 10, 0, z(10) });
    return v;
}

void tst_CSupportHelper::rodAbove_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<glm::vec3>("point");
    QTest::addColumn<bool>("found");
    QTest::addColumn<float>("top");
    QTest::newRow("platform under the arm") << "shelf" << glm::vec3(20, 10, 0) << true << 5.0f;
    QTest::newRow("platform beside the arm") << "shelf" << glm::vec3(40, 10, 0) << false << 0.0f;
    QTest::newRow("the arm's top") << "shelf" << glm::vec3(20, 10, 10) << false << 0.0f;
    // Above the underside lies the arm's own material, then its top.
    QTest::newRow("the arm's underside") << "shelf" << glm::vec3(20, 10, 5) << false << 0.0f;
    QTest::newRow("the pillar's top") << "shelf" << glm::vec3(5, 10, 10) << false << 0.0f;
    QTest::newRow("under a flat roof") << "gentle roof" << glm::vec3(5, 5, 0) << true << 6.0f;
    // A roof steeper than the overhang angle needs no column.
    QTest::newRow("under a steep roof") << "steep roof" << glm::vec3(5, 5, 0) << false << 0.0f;
    QTest::newRow("below the platform") << "shelf" << glm::vec3(20, 10, -1) << false << 0.0f;
}

void tst_CSupportHelper::rodAbove()
{
    QFETCH(QString, shape);
    QFETCH(glm::vec3, point);
    QFETCH(bool, found);
    QFETCH(float, top);
    const QVector<glm::vec3> v
        = shape == "shelf" ? shelf() : roof(shape == "gentle roof" ? 0.2f : 1.0f);
    CSupportHelper helper(&v);
    glm::vec4 p(point, 0.0f);
    QCOMPARE(helper.getRodAbove(&p), found);
    if (found) {
        QVERIFY(std::fabs(p.z - top) < 1e-4f);
        // The column stands on the given point, so its foot is the point's own height and not a
        // surface searched for below.
        QCOMPARE(p.w, point.z);
        QCOMPARE(glm::vec2(p), glm::vec2(point));
    } else {
        QCOMPARE(p, glm::vec4(point, 0.0f));
    }
    // Moved on the platform, the helper answers at the placed point.
    helper.moveBy({ 100, -50 });
    glm::vec4 moved(point.x + 100, point.y - 50, point.z, 0.0f);
    QCOMPARE(helper.getRodAbove(&moved), found);
}

void tst_CSupportHelper::badArguments()
{
    QVector<glm::vec3> v;
    addCeiling(v, 0, 0, 10, 10, 5);
    CSupportHelper helper(&v);
    QVector<glm::vec3> segments;
    // ignoreMessage also makes the test fail if the message does not appear, so these lines check
    // the debug output as well as the return value.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("overhangingAreaInd out of range"));
    QVERIFY(!helper.getOverhangingPoligons(1, &segments));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("overhangingAreaInd out of range"));
    QVERIFY(!helper.getOverhangingPoligons(-1, &segments));
    QTest::ignoreMessage(
        QtDebugMsg,
        QRegularExpression("The pointer for Overhanging Poligons array is not defined"));
    QVERIFY(!helper.getOverhangingPoligons(0, nullptr));
    // Index 1 is the end of the single area, six corners in; an index past the closing entry gives
    // 0.
    QCOMPARE(helper.getOverhandingVertexesIndex(1), 6);
    QCOMPARE(helper.getOverhandingVertexesIndex(2), 0);
    float zHit;
    QVERIFY(!helper.isLineIntersectOverhangArea(3, 1, 1, 9, &zHit));
    QVERIFY(!helper.isLineIntersectVerticalTriangle(0, {}, {}));

    // A helper without a source list must answer like one with an empty mesh: queries return false
    // and the placement adds nothing.
    CSupportHelper none(nullptr);
    glm::vec4 p(1, 1, 5, 0);
    QVERIFY(!none.getRodCoordinates(&p));
    QVERIFY(!none.getRodAbove(&p));
    QVERIFY(!helper.getRodAbove(nullptr));
    QVERIFY(!none.isLineIntersectBottomTriangle({ 1, 1, 9 }, { 1, 1, 0 }, nullptr));
    QVERIFY(!none.isPointBelongsVerticalArea(1, 1, 5, 2));
    QVector<glm::vec4> supports;
    none.getAllSupportsCoordinates(&supports, 2, 0, 0);
    QVERIFY(supports.isEmpty());
}

void tst_CSupportHelper::cubeOnPlatformNeedsNoColumns()
{
    QVector<glm::vec3> v = vertices(TestSupport::cube(20));
    CSupportHelper helper(&v);
    // The two bottom facets overhang and form one area, but lie in the platform plane.
    QCOMPARE(helper.getOverhangingAreaCount(), 1);
    QCOMPARE(helper.getOverhangingVertexes().size(), 6);
    QCOMPARE(helper.getVerticalVertexes().size(), 24);
    float zHit;
    // The bottom lies at z = 0, exactly at the lower end of the probe, and such facets are left
    // out. The cube still counts one overhanging area, but it receives no column.
    QVERIFY(!helper.isLineIntersectOverhangArea(0, 1, 1, 20, &zHit));
    QVector<glm::vec4> supports;
    helper.getAllSupportsCoordinates(&supports, 2, 0, 0);
    QVERIFY(supports.isEmpty());
}

void tst_CSupportHelper::shelfGetsColumnsAtSpacing()
{
    QVector<glm::vec3> v = shelf();
    CSupportHelper helper(&v);
    QCOMPARE(helper.getOverhangingAreaCount(), 2); // pillar bottom and arm underside
    QVector<glm::vec4> supports;
    const float d = 2.0f;
    helper.getAllSupportsCoordinates(&supports, d, 0, 0);
    QVERIFY(supports.size() > 40);
    for (const glm::vec4 &p : supports) {
        // Columns belong to the arm alone: the pillar's bottom stands on the platform, and the
        // arm's corners at x = 10 are refused because the pillar's wall is beside them.
        QVERIFY2(p.x > 10.05f && p.x <= 30.0f && p.y >= 0.0f && p.y <= 20.0f, describe(p));
        QCOMPARE(p.z, 5.0f);
        QCOMPARE(p.w, 0.0f);
    }
    // Along the free edge y = 0 the columns stand about d apart.
    QVector<float> xs;
    for (const glm::vec4 &p : supports)
        if (std::fabs(p.y) < 0.25f)
            xs << p.x;
    std::sort(xs.begin(), xs.end());
    QVERIFY(xs.size() >= 8);
    for (int i = 1; i < xs.size(); ++i)
        QVERIFY2(xs[i] - xs[i - 1] > 1.5f && xs[i] - xs[i - 1] < 2.5f,
                 QByteArray::number(xs[i - 1]) + " " + QByteArray::number(xs[i]));
    // The edge against the pillar's wall gets no column.
    for (const glm::vec4 &p : supports)
        QVERIFY2(p.x > 11.0f || (p.y > 0.5f && p.y < 19.5f && p.x > 10.5f), describe(p));

    // The same call again appends the same entries once more.
    QVector<glm::vec4> twice = supports;
    helper.getAllSupportsCoordinates(&twice, d, 0, 0);
    QCOMPARE(twice.mid(supports.size()), supports);
    // Literal gets the same spacings, so this compares positions, heights and order in one go.
    QCOMPARE(Literal(v).place(d, 0, 0), supports);
}

void tst_CSupportHelper::segmentSteps_data()
{
    QTest::addColumn<float>("d");
    QTest::addColumn<int>("columns");
    // One 10 mm square ceiling at z = 5: four boundary edges of length 10, the
    // diagonal is shared. Boundary positions only, since the grid step is 100.
    QTest::newRow("d 7: n = 1, starts only") << 7.0f << 4;
    QTest::newRow("d 5: n = 2, one further position each") << 5.0f << 8;
    QTest::newRow("d 0: starts only") << 0.0f << 4;
    QTest::newRow("d negative: starts only") << -3.0f << 4;
    QTest::newRow("d not a number: starts only") << float(NAN) << 4;
}

void tst_CSupportHelper::tinySpacingIsBounded()
{
    // A spacing far below any real column would walk each 10 mm edge in ten
    // million steps; the walk is capped instead of running for minutes.
    QVector<glm::vec3> v;
    addCeiling(v, 0, 0, 10, 10, 5);
    // Literal is not compared here: its step count has no cap, so it would walk the ten million
    // steps per edge.
    CSupportHelper helper(&v);
    QVector<glm::vec4> supports;
    helper.getAllSupportsCoordinates(&supports, 1e-6f, 100.0f, 0);
    QVERIFY(supports.size() > 4);
    // At most 100000 positions for each of the four edges and one grid position, since the grid
    // step is 100.
    QVERIFY2(supports.size() <= 4 * 100000 + 1, QByteArray::number(supports.size()));
    for (const glm::vec4 &p : supports)
        QVERIFY(p.x >= -0.5f && p.x <= 10.5f && p.y >= -0.5f && p.y <= 10.5f && p.z == 5.0f);
}

void tst_CSupportHelper::segmentSteps()
{
    QFETCH(float, d);
    QFETCH(int, columns);
    QVector<glm::vec3> v;
    addCeiling(v, 0, 0, 10, 10, 5);
    CSupportHelper helper(&v);
    QVector<glm::vec4> supports;
    // With d <= 0 a grid step of 100 from e2 still leaves the interior to one
    // grid position, which lies closer than nothing to the boundary.
    helper.getAllSupportsCoordinates(&supports, d, d > 0 ? 100.0f : 0.0f, 0);
    // The centre (5,5) can add a grid column: with d = 7 the corners are 7.07 away, so it is kept.
    // Counting near the edges alone leaves it out.
    int boundary = 0;
    for (const glm::vec4 &p : supports)
        if (p.x < 0.5f || p.x > 9.5f || p.y < 0.5f || p.y > 9.5f)
            ++boundary;
    QCOMPARE(boundary, columns);
    if (!(d > 0))
        QCOMPARE(supports.size(), columns); // no grid
    QCOMPARE(Literal(v).place(d, d > 0 ? 100.0f : 0.0f, 0), supports);
}

void tst_CSupportHelper::boundaryHeightExactlyOne()
{
    QVector<glm::vec3> v;
    addCeiling(v, 0, 0, 10, 10, 1.0f);
    CSupportHelper helper(&v);
    QVector<glm::vec4> supports;
    helper.getAllSupportsCoordinates(&supports, 5.0f, 100.0f, 0);
    // Each edge gives its start (a height of 1 is enough there) but not its
    // middle position (needs more than 1); the one grid position needs no height.
    QCOMPARE(supports.size(), 5);
    for (int i = 0; i < 4; ++i) {
        const glm::vec4 &p = supports[i];
        QVERIFY2((p.x == 0 || p.x == 10) && (p.y == 0 || p.y == 10) && p.z == 1.0f, describe(p));
    }
    // The refused middle positions still hold the grid back. The nearest, such as (0, 4.8), is
    // 5.004 from the centre, just over d = 5, so the centre column stays.
    QCOMPARE(supports[4], glm::vec4(5, 5, 1, 0));
}

void tst_CSupportHelper::gridKeepsSpacingFromBoundary_data()
{
    QTest::addColumn<float>("d");
    QTest::addColumn<bool>("centreColumn");
    // A 40 x 42 ceiling: its edges are shorter than 1.5 d, so the boundary
    // positions are its four corners; the one grid position, the centre
    // (20, 21), lies exactly 29 from each (20^2 + 21^2 = 29^2).
    QTest::newRow("exactly d away") << 29.0f << true;
    QTest::newRow("closer than d") << 29.01f << false;
    QTest::newRow("farther than d") << 28.5f << true;
}

void tst_CSupportHelper::gridKeepsSpacingFromBoundary()
{
    QFETCH(float, d);
    QFETCH(bool, centreColumn);
    QVector<glm::vec3> v;
    addCeiling(v, 0, 0, 40, 42, 5);
    CSupportHelper helper(&v);
    QVector<glm::vec4> supports;
    helper.getAllSupportsCoordinates(&supports, d, 100.0f, 0);
    // Four corners, plus the centre when it is allowed. At d = 28.5 the longest edge still gives
    // int(42 / 28.5 + 0.5) = 1 step, so no further boundary position appears.
    QCOMPARE(supports.size(), centreColumn ? 5 : 4);
    QCOMPARE(supports.contains(glm::vec4(20, 21, 5, 0)), centreColumn);

    // Outside a placement run no boundary position is known.
    bool ok = false;
    QCOMPARE(helper.checkInlineSupport(0, 3, 4, 5, 5.0f, &ok), glm::vec4(3, 4, 5, 0));
    QVERIFY(ok);
    // x = 50 is beyond the ceiling's width of 40, so the answer is a zero vector and false.
    QCOMPARE(helper.checkInlineSupport(0, 50, 4, 5, 5.0f, &ok), glm::vec4(0));
    QVERIFY(!ok);
    QCOMPARE(helper.checkInlineSupport(0, 3, 4, 5, 5.0f, nullptr), glm::vec4(0));
}

void tst_CSupportHelper::areasAreIndependent()
{
    // A small ceiling at z = 8 above the middle of a large one at z = 5: the
    // large one's grid centre lies within d of the small one's corners and is
    // still kept, as if the small one did not exist.
    QVector<glm::vec3> large;
    addCeiling(large, 0, 0, 10, 10, 5);
    QVector<glm::vec3> both = large;
    addCeiling(both, 4, 4, 6, 6, 8);
    // The large ceiling comes first in both lists, so its columns must be the leading part of the
    // second result.
    CSupportHelper alone(&large), helper(&both);
    QCOMPARE(helper.getOverhangingAreaCount(), 2);
    QVector<glm::vec4> first, supports;
    alone.getAllSupportsCoordinates(&first, 3, 0, 0);
    helper.getAllSupportsCoordinates(&supports, 3, 0, 0);
    QVERIFY(first.contains(glm::vec4(5, 5, 5, 0)));
    QCOMPARE(supports.mid(0, first.size()), first);
    // The small ceiling's columns start at its corners and stand on the large one.
    QVERIFY(supports.size() > first.size());
    // The large ceiling is an open sheet at z = 5, and it is the highest surface more than 1 below
    // the small one.
    for (const glm::vec4 &p : supports.mid(first.size()))
        QVERIFY2(p.z == 8.0f && p.w == 5.0f, describe(p));
    QVERIFY(supports.contains(glm::vec4(4, 4, 8, 5)));
    QCOMPARE(Literal(both).place(3, 0, 0), supports);
}

void tst_CSupportHelper::footOnLowerSurface()
{
    // A ceiling at 10 over a block whose top is at 4, and a thin plate (y 10..20)
    // whose top at 9.5 lies between zTop - 1 and zTop.
    QVector<glm::vec3> v = vertices(TestSupport::box(0, 0, 0, 20, 20, 4)
                                    + TestSupport::box(0, 10, 9.2f, 20, 20, 9.5f));
    addCeiling(v, 0, 0, 20, 20, 10);
    CSupportHelper helper(&v);
    glm::vec4 p(5, 5, 10, 0);
    QVERIFY(helper.getRodCoordinates(&p));
    QCOMPARE(p, glm::vec4(5, 5, 10, 4));
    // A picked column looks for its foot below the picked height, so the plate counts.
    p = glm::vec4(5, 15, 10, 0);
    QVERIFY(helper.getRodCoordinates(&p));
    QCOMPARE(p, glm::vec4(5, 15, 10, 9.5f));

    // Automatic columns look below zTop - 1: the plate's top is ignored.
    QVector<glm::vec4> supports;
    helper.getAllSupportsCoordinates(&supports, 4, 0, 0);
    int underCeiling = 0;
    for (const glm::vec4 &c : supports) {
        QVERIFY2(c.z == 10.0f || c.z == 9.2f, describe(c));
        // The plate's own underside at 9.2 overhangs too. From there the search begins at 8.2 and
        // from the ceiling at 9, so both find the block's top at 4.
        QCOMPARE(c.w, 4.0f);
        if (c.z == 10.0f && c.y > 10.5f)
            ++underCeiling;
    }
    QVERIFY(underCeiling > 5);
    QCOMPARE(Literal(v).place(4, 0, 0), supports);
}

void tst_CSupportHelper::sameResultsAsFullScans_data()
{
    QTest::addColumn<QVector<glm::vec3>>("mesh");
    QTest::addColumn<float>("d");
    QTest::newRow("shelf") << shelf() << 1.5f;
    QTest::newRow("shelf turned 30 degrees") << rotatedAboutZ(shelf(), 30, { 3, -2 }) << 2.0f;
    // Nearly axis-parallel edges are still oblique for the line equation, with one coefficient far
    // larger than the other.
    QTest::newRow("shelf turned half a degree") << rotatedAboutZ(shelf(), 0.5f, { 0, 0 }) << 2.0f;
    QTest::newRow("floating sphere over a block") << vertices(
        TestSupport::sphere(12, 3000, 0, 0, 20) + TestSupport::box(-20, -20, 0, 0, 20, 6))
                                                  << 2.5f;
    QVector<glm::vec3> square, tiles;
    addCeiling(square, -30, -30, 30, 30, 6);
    // Height changes with i, so tiles share corners along y but not with the next row in x. This
    // gives 30 areas of 60 facets each.
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 30; ++j)
            addCeiling(tiles, i, j, i + 1, j + 1, 3 + 0.01f * i);
    QTest::newRow("large ceiling") << square << 1.3f;
    QTest::newRow("large tiled ceiling") << tiles << 0.7f;
    QTest::newRow("random soup") << soup(1500, 7) << 1.0f;
    QTest::newRow("random soup, other seed") << soup(800, 11) << 3.0f;
}

void tst_CSupportHelper::sameResultsAsFullScans()
{
    QFETCH(QVector<glm::vec3>, mesh);
    QFETCH(float, d);
    CSupportHelper helper(&mesh);
    const Literal literal(mesh);

    QCOMPARE(helper.getOverhangingAreaCount(), literal.areas);
    QCOMPARE(helper.getOverhangingVertexes(), literal.over);
    QCOMPARE(helper.getOverhangingAreaIndexes(), literal.areas ? literal.starts : QVector<int>());
    QCOMPARE(helper.getVerticalVertexes(), literal.vertical);
    QCOMPARE(helper.getVerticalLines(), literal.lines);
    for (int k = 0; k < literal.areas; ++k) {
        QVector<glm::vec3> segments;
        QVERIFY(helper.getOverhangingPoligons(k, &segments));
        QCOMPARE(segments, literal.boundary(k));
    }

    // Vertical probes of every query, spread over the model and a little beyond.
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const glm::vec3 &p : mesh) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // A fixed seed, so the probes are the same on each run and a mismatch can be found again.
    QRandomGenerator rng(42);
    auto between = [&](float a, float b) { return a + float(rng.generateDouble()) * (b - a); };
    for (int probe = 0; probe < 3000; ++probe) {
        float x = between(lo.x - 1, hi.x + 1), y = between(lo.y - 1, hi.y + 1);
        const float z = between(0.0f, hi.z + 1);
        if (probe % 3 == 0 && !mesh.isEmpty()) { // exactly on a vertex or an edge
            // Half of these probes take both coordinates of the vertex and half take its x alone.
            // They exercise the inclusive edge tests, which random positions would hardly ever
            // reach.
            const glm::vec3 &p = mesh[rng.bounded(mesh.size())];
            x = p.x;
            y = probe % 2 ? p.y : y;
        }
        // Equal starting values: if one side writes its result on a miss and the other does not,
        // the comparison shows it.
        glm::vec3 h1(7), h2(7);
        QCOMPARE(helper.isLineIntersectOverhangTriangle({ x, y, z }, { x, y, 0 }, &h1),
                 literal.overhangTriangle({ x, y, z }, { x, y, 0 }, &h2));
        QCOMPARE(h1, h2);
        QCOMPARE(helper.isLineIntersectBottomTriangle({ x, y, z }, { x, y, 0 }, &h1),
                 literal.bottom({ x, y, z }, { x, y, 0 }, &h2));
        QCOMPARE(h1, h2);
        // Takes a sample when there are many areas: with 30 of them the step is 4, which visits 0,
        // 4 and so on up to 28.
        for (int k = 0; k < literal.areas; k += std::max(1, literal.areas / 7)) {
            float z1 = 0, z2 = 0;
            QCOMPARE(helper.isLineIntersectOverhangArea(k, x, y, z, &z1),
                     literal.area(k, x, y, z, &z2));
            QCOMPARE(z1, z2);
        }
        const float reach = between(0.0f, 4.0f);
        QVERIFY2(helper.isPointBelongsVerticalArea(x, y, z, reach) == literal.wall(x, y, z, reach),
                 QByteArray::number(x) + " " + QByteArray::number(y) + " " + QByteArray::number(z));
    }

    QVector<glm::vec4> supports;
    helper.getAllSupportsCoordinates(&supports, d, 0, 0);
    // Exact comparison of whole lists, so the helper has to perform the same float arithmetic in
    // the same order as the plain scans.
    QCOMPARE(supports, literal.place(d, 0, 0));
}

// Generates main() with a QCoreApplication, so no display is needed. The .moc include below it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(tst_CSupportHelper)
#include "tst_csupporthelper.moc"

void tst_CSupportHelper::ownCopyCountAndMove()
{
    // The shelf after a plain cube: analysing only the cube's vertices finds
    // no arm; the whole list finds it.
    QVector<glm::vec3> v = vertices(TestSupport::cube(6, -30, 0)) + shelf();
    // The count is in corners, not facets: the cube's 12 facets take 36.
    CSupportHelper cubeOnly(&v, 36);
    CSupportHelper whole(&v);
    QCOMPARE(cubeOnly.getVertexCount(), 36);
    glm::vec4 rod(20, 10, 4.95f, 0);
    QVERIFY(!cubeOnly.getRodCoordinates(&rod));
    QVERIFY(whole.getRodCoordinates(&rod));
    QCOMPARE(rod, glm::vec4(20, 10, 5, 0));
    QVector<glm::vec4> before;
    whole.getAllSupportsCoordinates(&before, 2, 0, 0);
    QVERIFY(!before.isEmpty());

    // Later changes of the source are not seen: the helper keeps what it analysed.
    v.fill(glm::vec3(0.0f));
    // The source is all zeros by now, so a helper that still read it would find no arm.
    rod = glm::vec4(20, 10, 4.95f, 0);
    QVERIFY(whole.getRodCoordinates(&rod));

    // Moved on the platform: asked and answered where the mesh stands now.
    whole.moveBy(glm::vec2(20, -3));
    whole.moveBy(glm::vec2(5, 1));
    QCOMPARE(whole.getShift(), glm::vec2(25, -2));
    rod = glm::vec4(20, 10, 4.95f, 0);
    QVERIFY(!whole.getRodCoordinates(&rod)); // the arm left this spot
    // The shift adds up to (25, -2), which brings the old pick (20, 10) to (45, 8). Heights are
    // not affected.
    rod = glm::vec4(45, 8, 4.95f, 0);
    QVERIFY(whole.getRodCoordinates(&rod));
    QCOMPARE(rod, glm::vec4(45, 8, 5, 0));
    QVector<glm::vec4> after { glm::vec4(-1) }; // entries already there stay as they are
    whole.getAllSupportsCoordinates(&after, 2, 0, 0);
    QCOMPARE(after.size(), before.size() + 1);
    QCOMPARE(after.first(), glm::vec4(-1));
    // Columns must be the earlier ones moved by the shift, in the same order and exactly equal,
    // with tops and feet unchanged.
    for (int i = 0; i < before.size(); ++i)
        QCOMPARE(after[i + 1], before[i] + glm::vec4(25, -2, 0, 0));
}
