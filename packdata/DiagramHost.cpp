/*
 * Rectangle helpers: Normalized orders the corners, and Contains tests a point against the
 * normalized rectangle, with right and bottom exclusive.
 */
#include "DiagramHost.h"

#include <algorithm>

LRect LRect::Normalized() const
{
    return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

bool LRect::Contains(QPoint p) const
{
    const LRect r = Normalized();
    return p.x() >= r.left && p.x() < r.right && p.y() >= r.top && p.y() < r.bottom;
}
