/*
 * Implements LRect::Normalized, which orders each edge pair so left <= right and top <= bottom.
 */
#include "DiagramHost.h"

#include <algorithm>

LRect LRect::Normalized() const
{
    return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

