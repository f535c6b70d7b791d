#include "reader/read_results.h"

#include <cmath>
#include <utility>

#include "core/symbol_facts.h"
#include "core/portable_math.h"

namespace bz {
namespace engine {

bzreader::Point Centre(const bzreader::ReadResult& r) {
    bzreader::Point c;
    for (const bzreader::Point& p : r.corners) {
        c.x += p.x / 4.0;
        c.y += p.y / 4.0;
    }
    return c;
}

bool SameSymbol(const bzreader::ReadResult& a, const bzreader::ReadResult& b) {
    if (a.payload != b.payload) return false;
    const bzreader::Point ca = Centre(a), cb = Centre(b);
    const double diagonal = PortableHypot(a.corners[2].x - a.corners[0].x,
                                       a.corners[2].y - a.corners[0].y);
    return PortableHypot(ca.x - cb.x, ca.y - cb.y) < 0.5 * diagonal + 1.0;
}

void AddUnlessKnown(std::vector<bzreader::ReadResult>* results, bzreader::ReadResult read) {
    for (const bzreader::ReadResult& known : *results)
        if (SameSymbol(known, read)) return;
    results->push_back(std::move(read));
}

bool InsideRead(const std::vector<bzreader::ReadResult>& results, Point p) {
    for (const bzreader::ReadResult& r : results) {
        int positive = 0, negative = 0;
        for (int i = 0; i < 4; ++i) {
            const bzreader::Point& a = r.corners[i];
            const bzreader::Point& b = r.corners[(i + 1) % 4];
            const double c = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
            positive += c > 0;
            negative += c < 0;
        }
        if (positive == 4 || negative == 4) return true;
    }
    return false;
}

bool NearRead(const std::vector<bzreader::ReadResult>& results, Point p) {
    for (const bzreader::ReadResult& r : results) {
        const bzreader::Point* q = r.corners;
        const double width = PortableHypot(q[1].x - q[0].x, q[1].y - q[0].y);
        const double module = width / SymbolWidthModules(r.dataColumns);
        const double margin = 2.0 * module + 1.0;
        bool inside = true;
        for (int i = 0; i < 4 && inside; ++i) {
            const bzreader::Point& a = q[i];
            const bzreader::Point& b = q[(i + 1) % 4];
            const double length = PortableHypot(b.x - a.x, b.y - a.y);
            if (!(length > 0)) return false;
            // Clockwise on screen (y down) the inside is on the right of
            // each side: the cross product is positive there.
            const double c = ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / length;
            inside = c >= -margin;
        }
        if (inside) return true;
    }
    return false;
}

bool StrayHits(const std::vector<bzreader::ReadResult>& results, const LocateStats& stats) {
    for (const Point& p : stats.hitPoints)
        if (!NearRead(results, p)) return true;
    return false;
}

Point CentreOf(const SymbolFrame& frame) {
    const Quad& q = frame.corners;
    return Point{(q.topLeft.x + q.topRight.x + q.bottomRight.x + q.bottomLeft.x) / 4,
                 (q.topLeft.y + q.topRight.y + q.bottomRight.y + q.bottomLeft.y) / 4};
}

}  // namespace engine
}  // namespace bz
