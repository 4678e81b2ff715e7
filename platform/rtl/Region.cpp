#include "platform/rtl/Region.h"

#include <algorithm>
#include <utility>

namespace {

using Spans = std::vector<std::pair<int, int>>; // [x0, x1) sorted, disjoint, not touching

// Spans of the rectangles that cover the horizontal line band [y0, y1).
Spans spansIn(const std::vector<const TRect*>& rects)
{
    Spans raw;
    raw.reserve(rects.size());
    for (const TRect* r : rects)
        raw.emplace_back(r->Left, r->Right);
    std::sort(raw.begin(), raw.end());
    Spans out;
    for (const auto& s : raw) {
        if (!out.empty() && s.first <= out.back().second)
            out.back().second = std::max(out.back().second, s.second);
        else
            out.push_back(s);
    }
    return out;
}

// Two bands' spans combined: one walk over the edges of both, in order.
Spans combine(const Spans& a, const Spans& b, TRegion::Op op)
{
    std::vector<int> xs;
    xs.reserve(2 * (a.size() + b.size()));
    for (const auto& s : a) { xs.push_back(s.first); xs.push_back(s.second); }
    const auto middle = xs.size();
    for (const auto& s : b) { xs.push_back(s.first); xs.push_back(s.second); }
    std::inplace_merge(xs.begin(), xs.begin() + std::ptrdiff_t(middle), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    Spans out;
    std::size_t ia = 0, ib = 0;
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
        const int x = xs[i];
        while (ia < a.size() && a[ia].second <= x)
            ++ia;
        while (ib < b.size() && b[ib].second <= x)
            ++ib;
        const bool inA = ia < a.size() && a[ia].first <= x;
        const bool inB = ib < b.size() && b[ib].first <= x;
        bool keep = false;
        switch (op) {
        case TRegion::Op::And: keep = inA && inB; break;
        case TRegion::Op::Or: keep = inA || inB; break;
        case TRegion::Op::Xor: keep = inA != inB; break;
        case TRegion::Op::Diff: keep = inA && !inB; break;
        }
        if (!keep)
            continue;
        if (!out.empty() && out.back().second == x)
            out.back().second = xs[i + 1];
        else
            out.emplace_back(x, xs[i + 1]);
    }
    return out;
}

// The spans of a normalised region over the band [y0, y1), whose edges are
// among the region's own: `at` moves down the rectangles as the bands do.
Spans bandSpans(const std::vector<TRect>& rects, std::size_t& at, int y0, int y1)
{
    while (at < rects.size() && rects[at].Bottom <= y0)
        ++at;
    Spans out;
    for (std::size_t i = at; i < rects.size() && rects[i].Top <= y0 && rects[i].Bottom >= y1; ++i)
        out.emplace_back(rects[i].Left, rects[i].Right);
    return out;
}

std::vector<int> bandEdges(const std::vector<TRect>& a, const std::vector<TRect>& b)
{
    std::vector<int> ys;
    for (const auto& r : a) { ys.push_back(r.Top); ys.push_back(r.Bottom); }
    for (const auto& r : b) { ys.push_back(r.Top); ys.push_back(r.Bottom); }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    return ys;
}

// Builds normalised rectangles from per-band spans, merging equal adjacent bands.
std::vector<TRect> build(const std::vector<int>& ys, const std::vector<Spans>& bands)
{
    std::vector<TRect> out;
    std::size_t prevStart = 0, prevCount = 0;
    const Spans* prev = nullptr;
    int prevBottom = 0;
    for (std::size_t i = 0; i + 1 < ys.size(); ++i) {
        const Spans& s = bands[i];
        if (s.empty()) {
            prev = nullptr;
            continue;
        }
        if (prev && prevBottom == ys[i] && *prev == s) {
            for (std::size_t k = 0; k < prevCount; ++k)
                out[prevStart + k].Bottom = ys[i + 1];
        } else {
            prevStart = out.size();
            prevCount = s.size();
            for (const auto& sp : s)
                out.emplace_back(sp.first, ys[i], sp.second, ys[i + 1]);
        }
        prev = &s;
        prevBottom = ys[i + 1];
    }
    return out;
}

} // namespace

TRegion::TRegion(const TRect& r)
{
    if (!r.IsEmpty())
        m_rects.push_back(r);
}

TRegion TRegion::FromRects(const std::vector<TRect>& rects)
{
    std::vector<TRect> valid;
    for (const auto& r : rects)
        if (!r.IsEmpty())
            valid.push_back(r);
    TRegion out;
    auto ys = bandEdges(valid, {});
    // The bands are swept top-down with the rectangles that cross the
    // current one only, so a region of many thin rows (a filled shape) costs
    // what its rows hold, not rows times rectangles.
    std::sort(valid.begin(), valid.end(), [](const TRect& a, const TRect& b) { return a.Top < b.Top; });
    std::vector<const TRect*> active;
    std::size_t next = 0;
    std::vector<Spans> bands;
    bands.reserve(ys.empty() ? 0 : ys.size() - 1);
    for (std::size_t i = 0; i + 1 < ys.size(); ++i) {
        for (; next < valid.size() && valid[next].Top <= ys[i]; ++next)
            active.push_back(&valid[next]);
        // Every edge is a band edge: a rectangle still active covers the band.
        std::erase_if(active, [y = ys[i]](const TRect* r) { return r->Bottom <= y; });
        bands.push_back(spansIn(active));
    }
    out.m_rects = build(ys, bands);
    return out;
}

TRect TRegion::Bounds() const
{
    if (m_rects.empty())
        return {};
    TRect b = m_rects.front();
    for (const auto& r : m_rects) {
        b.Left = std::min(b.Left, r.Left);
        b.Top = std::min(b.Top, r.Top);
        b.Right = std::max(b.Right, r.Right);
        b.Bottom = std::max(b.Bottom, r.Bottom);
    }
    return b;
}

bool TRegion::Contains(const TPoint& p) const
{
    for (const auto& r : m_rects)
        if (r.Contains(p))
            return true;
    return false;
}

bool TRegion::Intersects(const TRect& rect) const
{
    TRect tmp;
    for (const auto& r : m_rects)
        if (IntersectRect(tmp, r, rect))
            return true;
    return false;
}

TRegion TRegion::Combine(const TRegion& other, Op op) const
{
    auto ys = bandEdges(m_rects, other.m_rects);
    std::vector<Spans> bands;
    bands.reserve(ys.size());
    std::size_t a = 0, b = 0;
    for (std::size_t i = 0; i + 1 < ys.size(); ++i)
        bands.push_back(combine(bandSpans(m_rects, a, ys[i], ys[i + 1]), bandSpans(other.m_rects, b, ys[i], ys[i + 1]), op));
    TRegion out;
    out.m_rects = build(ys, bands);
    return out;
}

void TRegion::Offset(int dx, int dy)
{
    for (auto& r : m_rects)
        r.Offset(dx, dy);
}
