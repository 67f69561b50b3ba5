#pragma once
// The pictures of the attachment strip and the reminder chip, by their
// resource names ("att_pdf", "att_fail", "Quipnote展开的Quip_附件icon_normal"…).
// A picture comes from the plug-in's Resources folder when it is there;
// otherwise a small drawn stand-in of the same size says what it stands for
// (a labelled tile for a file kind, a paper clip, a clock, a cross), so a
// missing resource never leaves an empty spot. Main thread.

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>

namespace QNAttachmentImages {

// The picture of the name at the size (device pixel ratio 1 when not given).
QImage image(const QString &name, const QSizeF &size, qreal devicePixelRatio = 1.0);
void drawNamed(QPainter &painter, const QString &name, const QRectF &rect);

} // namespace QNAttachmentImages
