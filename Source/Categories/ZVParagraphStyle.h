#pragma once
// How a paragraph of drawn text is aligned, broken into lines and spaced: the
// value carried under the paragraph-style attribute of attributed texts.
// A plain value; every copy is independent.

#include <QMetaType>
#include <Qt>

class ZVParagraphStyle
{
public:
    enum LineBreakMode {
        ByWordWrapping = 0,
        ByCharWrapping = 1,
        ByClipping = 2,
        ByTruncatingHead = 3,
        ByTruncatingTail = 4,
        ByTruncatingMiddle = 5,
    };

    Qt::Alignment alignment = Qt::AlignLeft;
    LineBreakMode lineBreakMode = ByWordWrapping;
    qreal minimumLineHeight = 0; // 0: the font's own line height
    qreal maximumLineHeight = 0; // 0: no limit
    bool allowsDefaultTighteningForTruncation = false;

    // The truncating modes keep the paragraph on one line.
    bool isSingleLine() const { return lineBreakMode >= ByClipping; }

    bool operator==(const ZVParagraphStyle &) const = default;
};

Q_DECLARE_METATYPE(ZVParagraphStyle)
