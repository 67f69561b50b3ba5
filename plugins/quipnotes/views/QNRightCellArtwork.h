#pragma once
// The images of the note pane: each is read from the plug-in's resources by
// its name and, while the bundle carries no picture of that name, drawn here
// in the same size so the pane is whole. Main thread.

#include <QImage>
#include <QString>

namespace QNRightCellArtwork {

// Colour codes 1 red, 2 yellow, 3 green, 4 blue, 5 purple; `selected` is the
// alternate (on) image. Kind 0 is the input style (28 points), others the cell style (22).
QImage colorButtonImage(int colorType, bool selected, int kind);
// State 0 normal, 1 pressed, 2 disabled.
QImage collapseButtonImage(int state);
QImage voiceIconImage(int state);
QImage addButtonImage(int state);
QImage recordButtonImage(int state);
QImage attachmentIconImage();
QImage conflictImage();
// The glossy strip along a note bubble's top, 11 points high: part 0 the
// left cap and 2 the right cap (9 wide), 1 the middle piece, which is
// stretched to the strip's width.
QImage popHighlightImage(int part);

} // namespace QNRightCellArtwork
