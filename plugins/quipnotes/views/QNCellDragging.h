#pragma once
// The pictures of a note drag. A collapsed note (or several notes) travels
// as its bubble on a stack of one to three note backgrounds in the note's
// colour with a white border, a single expanded note as its whole cell; both
// carry a soft shadow below. Images are in top-left geometry.

#include <QImage>
#include <QString>

namespace QNCellDragging {

// The name of the stack resource for a colour code and a count (1 to 3 cards;
// counts above 3 take 3): red 1, orange 2, green 3, purple 5, blue for 4 and
// any other code.
QString whiteBorderImageNameWithColorTagCount(qint64 colorTag, qint64 count);
// That resource from the plug-in's images; null when it is missing.
QImage whiteBorderImageWithColorTagCount(qint64 colorTag, qint64 count);

// The captured bubble (W x H) on its colour stack for count notes: an image
// of (W + 20) x (H + 4k + 16), k = min(count, 3), with the stack stretched to
// (W + 8) x (H + 4k + 4) at (6, 0) and the bubble at (10, 4), so the stack
// shows 4 points above it and 4k below. Count 0 gives a null image.
QImage draggingImageWithColorTagCount(const QImage &captured, qint64 colorTag, qint64 count);
// The captured cell (W x H) with a soft shadow: (W + 12) x (H + 12), the
// cell at (6, 0).
QImage shadowDraggingImage(const QImage &captured);

// Where a bubble lies in the stacked image of draggingImageWithColorTagCount.
constexpr int kStackBubbleX = 10;
constexpr int kStackBubbleY = 4;
// Where a cell lies in the shadowed image.
constexpr int kShadowCellX = 6;
constexpr int kShadowCellY = 0;

} // namespace QNCellDragging
