#pragma once
// Lays out one section of a grid as a single column of text bubbles of
// varying width and height (the clipboard history): each bubble is as wide
// as its text (plus insets) and as tall as its lines, left-aligned at 20
// points with 15 points between bubbles. A collapsed item shows at most four
// lines; an expanded one all of them, plus a band when its text was cut.
//
// Items are measured with QTextLayout in the layout's own text storage, one
// per section, reused for every item; a measured size is cached per item
// index and measured again only while the item says it needs it (after a
// reload, a width change or an expansion). Frames are cached per index by
// contentHeightWithLayoutWidth(). The arrow keys move within the section only.
// Main thread only.

#include "Views/IBCollectionView/IBSectionViewLayoutManager.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QMarginsF>
#include <QString>
#include <QTextLayout>
#include <memory>

// What the layout reads and writes of one item.
class IBSectionListViewLayoutItem
{
public:
    virtual ~IBSectionListViewLayoutItem();
    virtual QString listLayoutText() const = 0;
    virtual bool listLayoutExpanded() const = 0;
    // The item's text was cut: an expanded bubble gets the band that says so.
    virtual bool listLayoutHasMoreText() const = 0;
    virtual bool listLayoutNeedsRefresh() const = 0;
    // Stores what a measurement found and clears the refresh mark.
    virtual void setListLayoutMeasurement(qint32 lineCount, double maxTextHeight) = 0;
};

class IBSectionListViewLayoutManager;

// Supplies the item of an index; held weakly when it is a QObject.
class IBSectionListViewLayoutManagerDelegate
{
public:
    virtual ~IBSectionListViewLayoutManagerDelegate();
    virtual IBSectionListViewLayoutItem *onListViewLayoutItemDataItemIndex(IBSectionListViewLayoutManager *layout,
                                                                           qint64 itemIndex) = 0;
};

class IBSectionListViewLayoutManager : public IBSectionViewLayoutManager
{
public:
    enum LineBreakMode { LineBreakByWordWrapping, LineBreakByTruncatingTail };

    struct TextAttributes
    {
        QFont font;
        QColor color;
        LineBreakMode lineBreakMode = LineBreakByWordWrapping;
    };

    // A text laid out in lines at a container width of unbounded height.
    // Hard line breaks ("\n", "\r\n", "\r") start new lines; character
    // positions of lines are those of the text.
    class TextStorage
    {
    public:
        QString text() const { return m_text; }
        void setText(const QString &text, const TextAttributes &attributes);
        double containerWidth() const { return m_containerWidth; }
        // Lays the text out again at the width.
        void setContainerWidth(double width);
        int lineCount() const { return m_layout.lineCount(); }
        QTextLine lineAt(int index) const { return m_layout.lineAt(index); }
        // The part of the line its glyphs take (origin at the container's top left).
        QRectF lineUsedRect(int index) const;
        // The union of the lines' used rectangles.
        QRectF usedRect() const;
        const TextAttributes &attributes() const { return m_attributes; }

    private:
        QString m_text;
        TextAttributes m_attributes;
        QTextLayout m_layout;
        double m_containerWidth = 100;
    };

    // Lines a collapsed item shows.
    static constexpr int CollapsedLineLimit = 4;
    static constexpr double BubbleSpacing = 15;
    static constexpr double BubbleMarginX = 20;
    static constexpr double MoreTextBandHeight = 20;

    IBSectionListViewLayoutManager();
    ~IBSectionListViewLayoutManager() override;

    // The storage measured in (the bubbles' own attributes); the layout owns it.
    void setTextStorage(std::unique_ptr<TextStorage> storage);
    TextStorage *textStorage() const { return m_textStorage.get(); }
    QMarginsF textEdgeInsets() const { return m_textEdgeInsets; }
    void setTextEdgeInsets(const QMarginsF &insets) { m_textEdgeInsets = insets; }
    // The narrowest collapsed bubble of more than four lines.
    double minItemSizeWidth() const { return m_minItemSizeWidth; }
    void setMinItemSizeWidth(double width) { m_minItemSizeWidth = width; }

    IBSectionListViewLayoutManagerDelegate *delegate() const;
    void setDelegate(IBSectionListViewLayoutManagerDelegate *delegate);
    qint64 sectionIndex() const { return m_sectionIndex; }
    void setSectionIndex(qint64 index) { m_sectionIndex = index; }

    // The bubble's size; zero without a delegate or item.
    QSizeF itemSizeWithIndex(qint64 index);
    double contentHeightWithLayoutWidth(double width) override;
    // The cached frame, or the zero rectangle.
    QRectF itemRectOfIndex(qint64 index) const override;
    quint64 rowOfIndex(qint64 index) const override;
    qint64 itemIndexWithPoint(const QPointF &point) const override;
    IBSectionIndexSet aboveIndexSetOfIndexSetWithCollectionView(const IBSectionIndexSet &pair,
                                                                IBCollectionView *collectionView) const override;
    IBSectionIndexSet belowIndexSetOfIndexSetWithCollectionView(const IBSectionIndexSet &pair,
                                                                IBCollectionView *collectionView) const override;
    IBSectionIndexSet rightIndexSetOfIndexSetWithCollectionView(const IBSectionIndexSet &pair,
                                                                IBCollectionView *collectionView) const override;
    IBSectionIndexSet leftIndexSetOfIndexSetWithCollectionView(const IBSectionIndexSet &pair,
                                                               IBCollectionView *collectionView) const override;

    // The text as the layout lines it: hard breaks become line separators,
    // one character for one.
    static QString layoutText(const QString &text);

private:
    std::unique_ptr<TextStorage> m_textStorage;
    QMarginsF m_textEdgeInsets{12, 12, 12, 14};
    double m_minItemSizeWidth = 0;
    IBSectionListViewLayoutManagerDelegate *m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
    bool m_delegateIsObject = false;
    qint64 m_sectionIndex = 0;
    QHash<qint64, QRectF> m_cacheItemFrames;
};
