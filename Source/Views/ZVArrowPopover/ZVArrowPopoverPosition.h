#pragma once
// Where an arrow popover lies relative to its anchor and where its arrow
// sits. Values above 11 are accepted and stored: they place no arrow and
// attach at the frame's origin.

#include <QtGlobal>

using ZVArrowPopoverPosition = quint64;

enum : ZVArrowPopoverPosition {
    ZVArrowPopoverPositionLeftCentred = 0,    // arrow on the right edge, middle
    ZVArrowPopoverPositionBelowCentred = 1,   // arrow on the top edge, middle
    ZVArrowPopoverPositionRightCentred = 2,   // arrow on the left edge, middle
    ZVArrowPopoverPositionAboveCentred = 3,   // arrow on the bottom edge, middle
    ZVArrowPopoverPositionLeftUpward = 4,     // right edge, near the bottom end
    ZVArrowPopoverPositionLeftDownward = 5,   // right edge, near the top end
    ZVArrowPopoverPositionRightUpward = 6,    // left edge, near the bottom end
    ZVArrowPopoverPositionRightDownward = 7,  // left edge, near the top end
    ZVArrowPopoverPositionAboveLeftward = 8,  // bottom edge, near the right end
    ZVArrowPopoverPositionAboveRightward = 9, // bottom edge, near the left end
    ZVArrowPopoverPositionBelowLeftward = 10, // top edge, near the right end
    ZVArrowPopoverPositionBelowRightward = 11 // top edge, near the left end
};

namespace ZVArrowPopoverEdges {
inline bool onRight(ZVArrowPopoverPosition p)
{
    return p == 0 || p == 4 || p == 5;
}
inline bool onLeft(ZVArrowPopoverPosition p)
{
    return p == 2 || p == 6 || p == 7;
}
inline bool onBottom(ZVArrowPopoverPosition p)
{
    return p == 3 || p == 8 || p == 9;
}
inline bool onTop(ZVArrowPopoverPosition p)
{
    return p == 1 || p == 10 || p == 11;
}
} // namespace ZVArrowPopoverEdges
