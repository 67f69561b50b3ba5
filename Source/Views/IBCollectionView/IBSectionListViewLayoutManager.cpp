/*
 * Stacks the bubbles of one section from top to bottom, measuring each item's wrapped text to find
 * its size. contentHeightWithLayoutWidth() drives the work: it sets the width, has
 * itemSizeWithIndex() measure or reuse each item, and stores the frames that itemRectOfIndex()
 * later answers, so it must run before frames are read. One text storage is shared by the
 * measurements and is left holding the last measured text. Items come from the delegate and get
 * their line count and full height written back.
 */
#include "Views/IBCollectionView/IBSectionListViewLayoutManager.h"

#include <QObject>
#include <QTextOption>
#include <cmath>

IBSectionListViewLayoutItem::~IBSectionListViewLayoutItem() = default;

IBSectionListViewLayoutManagerDelegate::~IBSectionListViewLayoutManagerDelegate() = default;

// ---------------------------------------------------------------- text storage

QString IBSectionListViewLayoutManager::layoutText(const QString &text)
{
    QString out = text;
    // In "a\r\nb" the \r becomes a space and the \n a separator: still four characters, and one
    // break. Going forward matters, as the \n must be unchanged when the \r before it looks ahead.
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        if (c == QLatin1Char('\n'))
            out[i] = QChar::LineSeparator;
        else if (c == QLatin1Char('\r'))
            out[i] = (i + 1 < out.size() && out.at(i + 1) == QLatin1Char('\n')) ? QChar(QLatin1Char(' '))
                                                                                : QChar::LineSeparator;
    }
    return out;
}

void IBSectionListViewLayoutManager::TextStorage::setText(const QString &text, const TextAttributes &attributes)
{
    m_text = text;
    m_attributes = attributes;
    m_layout.setText(layoutText(text));
    m_layout.setFont(attributes.font);
    QTextOption option;
    // Falling back to a break anywhere keeps a long word without spaces inside the container.
    option.setWrapMode(attributes.lineBreakMode == LineBreakByWordWrapping ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                                                           : QTextOption::NoWrap);
    m_layout.setTextOption(option);
    // New text has no lines until it is laid out, so the last width is applied again.
    setContainerWidth(m_containerWidth);
}

void IBSectionListViewLayoutManager::TextStorage::setContainerWidth(double width)
{
    m_containerWidth = width;
    m_layout.beginLayout();
    double y = 0;
    for (;;) {
        QTextLine line = m_layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max(0.0, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    m_layout.endLayout();
}

QRectF IBSectionListViewLayoutManager::TextStorage::lineUsedRect(int index) const
{
    const QTextLine line = m_layout.lineAt(index);
    if (!line.isValid())
        return {};
    // The natural width, not the line width set at layout, lets a bubble shrink to its text.
    return QRectF(line.x(), line.y(), line.naturalTextWidth(), line.height());
}

QRectF IBSectionListViewLayoutManager::TextStorage::usedRect() const
{
    QRectF used;
    for (int i = 0; i < m_layout.lineCount(); ++i) {
        const QRectF line = lineUsedRect(i);
        used = i == 0 ? line : used.united(line);
    }
    return used;
}

// ---------------------------------------------------------------- layout

IBSectionListViewLayoutManager::IBSectionListViewLayoutManager() : m_textStorage(std::make_unique<TextStorage>())
{
    setItemViewHSpacing(BubbleSpacing);
    setItemViewMarginMinX(BubbleMarginX);
    setItemViewMarginMaxX(BubbleMarginX);
    setSectionBottomViewHeight(30);
    m_textStorage->setText(QStringLiteral("123"), TextAttributes());
}

IBSectionListViewLayoutManager::~IBSectionListViewLayoutManager() = default;

void IBSectionListViewLayoutManager::setTextStorage(std::unique_ptr<TextStorage> storage)
{
    // A null storage is ignored because measuring uses m_textStorage without a check.
    if (storage)
        m_textStorage = std::move(storage);
}

IBSectionListViewLayoutManagerDelegate *IBSectionListViewLayoutManager::delegate() const
{
    // A destroyed QObject delegate clears the QPointer while m_delegate still holds the old
    // address. The flag separates that case from a delegate that is no QObject, which must be
    // unset before it goes away.
    if (m_delegateIsObject && m_delegateObject.isNull())
        return nullptr;
    return m_delegate;
}

void IBSectionListViewLayoutManager::setDelegate(IBSectionListViewLayoutManagerDelegate *delegate)
{
    m_delegate = delegate;
    auto *object = dynamic_cast<QObject *>(delegate);
    m_delegateObject = object;
    m_delegateIsObject = object != nullptr;
}

QSizeF IBSectionListViewLayoutManager::itemSizeWithIndex(qint64 index)
{
    IBSectionListViewLayoutManagerDelegate *source = delegate();
    IBSectionListViewLayoutItem *item = source ? source->onListViewLayoutItemDataItemIndex(this, index) : nullptr;
    if (!item)
        return {};
    // Only the size is reused; the caller works out the position again. An index without a cached
    // frame answers an empty size.
    if (!item->listLayoutNeedsRefresh())
        return m_cacheItemFrames.value(index).size();

    const QMarginsF insets = m_textEdgeInsets;
    TextAttributes attributes = m_textStorage->attributes();
    attributes.lineBreakMode = LineBreakByWordWrapping;
    m_textStorage->setText(item->listLayoutText(), attributes);
    // With a layout width of 300 and the default insets, 300 - 40 - 24 leaves 236 for the text.
    const double textWidth = layoutWidth() - 2 * BubbleMarginX - (insets.left() + insets.right());
    m_textStorage->setContainerWidth(textWidth);

    const QRectF used = m_textStorage->usedRect();
    const double maxTextHeight = insets.top() + insets.bottom() + used.height();
    const double fullWidth = std::ceil(insets.left() + insets.right() + used.width());

    const bool expanded = item->listLayoutExpanded();
    double collapsedHeight = 0;
    double expandedHeight = 0;
    double widestOfFirstLines = 0;
    qint32 lines = 0;
    // A collapsed item stops at its fifth line, so a text of ten lines reports 5, meaning more
    // than the limit; expanded, it reports 10. With 16-point lines and the default insets the
    // collapsed bubble is 26 + 64 = 90 high.
    for (int i = 0; i < m_textStorage->lineCount(); ++i) {
        const QRectF line = m_textStorage->lineUsedRect(i);
        ++lines;
        if (lines <= CollapsedLineLimit) {
            collapsedHeight += line.height();
            expandedHeight += line.height();
            widestOfFirstLines = std::max(widestOfFirstLines, line.width());
        } else if (!expanded) {
            break;
        } else {
            expandedHeight += line.height();
        }
    }

    QSizeF size;
    if (expanded) {
        size = QSizeF(fullWidth, insets.top() + insets.bottom() + expandedHeight +
                                     (item->listLayoutHasMoreText() ? MoreTextBandHeight : 0));
    } else if (lines <= CollapsedLineLimit) {
        size = QSizeF(fullWidth, maxTextHeight);
    } else {
        // Hidden lines do not widen the bubble, and the minimum width applies only in this case.
        const double width = std::ceil(insets.left() + insets.right() + widestOfFirstLines);
        size = QSizeF(std::max(width, m_minItemSizeWidth), insets.top() + insets.bottom() + collapsedHeight);
    }
    // Even a collapsed item is told the height of its whole text, not that of its bubble.
    item->setListLayoutMeasurement(lines, maxTextHeight);
    return size;
}

double IBSectionListViewLayoutManager::contentHeightWithLayoutWidth(double width)
{
    // Called for the layout width it stores, which measuring needs; the height it returns is for
    // equal cells and is dropped.
    IBSectionViewLayoutManager::contentHeightWithLayoutWidth(width);
    const double header = sectionHeaderViewHeight();
    double y = header + itemViewMarginMaxY();
    double bubbles = 0;
    for (qint64 i = 0; i < itemCount(); ++i) {
        const QSizeF size = itemSizeWithIndex(i);
        // Inserted after measuring, since itemSizeWithIndex() may read the old frame of this
        // index.
        m_cacheItemFrames.insert(i, QRectF(QPointF(BubbleMarginX, y), size));
        y += size.height() + BubbleSpacing;
        bubbles += size.height();
    }
    // Gaps lie only between bubbles, so two bubbles add one gap of 15; the test keeps an empty
    // section from adding -15.
    const double spacing = itemCount() > 0 ? BubbleSpacing * double(itemCount() - 1) : 0;
    return 30 + header + bubbles + spacing;
}

QRectF IBSectionListViewLayoutManager::itemRectOfIndex(qint64 index) const
{
    return m_cacheItemFrames.value(index);
}

quint64 IBSectionListViewLayoutManager::rowOfIndex(qint64 index) const
{
    // One item per row; a negative index would wrap to a huge unsigned number.
    return index < 0 ? 0 : quint64(index);
}

qint64 IBSectionListViewLayoutManager::itemIndexWithPoint(const QPointF &) const
{
    return 0;
}

IBSectionIndexSet
IBSectionListViewLayoutManager::aboveIndexSetOfIndexSetWithCollectionView(const IBSectionIndexSet &pair,
                                                                          IBCollectionView *) const
{
    // Answering the same pair means no move: the first item does not lead into the section above.
    if (pair.itemIndex() > 0)
        return IBSectionIndexSet(pair.sectionIndex(), pair.itemIndex() - 1);
    return pair;
}

IBSectionIndexSet
IBSectionListViewLayoutManager::belowIndexSetOfIndexSetWithCollectionView(const IBSectionIndexSet &pair,
                                                                          IBCollectionView *) const
{
    if (pair.itemIndex() + 1 < itemCount())
        return IBSectionIndexSet(pair.sectionIndex(), pair.itemIndex() + 1);
    return pair;
}

IBSectionIndexSet
IBSectionListViewLayoutManager::rightIndexSetOfIndexSetWithCollectionView(const IBSectionIndexSet &pair,
                                                                          IBCollectionView *) const
{
    return pair;
}

IBSectionIndexSet
IBSectionListViewLayoutManager::leftIndexSetOfIndexSetWithCollectionView(const IBSectionIndexSet &pair,
                                                                         IBCollectionView *) const
{
    return pair;
}
