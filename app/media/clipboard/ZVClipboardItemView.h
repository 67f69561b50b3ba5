#pragma once
// The bubble of one clipboard entry in the clipboard page's list: a rounded
// box as wide as its text, which shows at most four lines of a collapsed
// entry (the fourth ending in an ellipsis and a " ▾" button that expands the
// bubble), colours itself when selected, and lets the user drag the shown
// text out as plain text.
//
// The class also holds the bubble metrics that the list layout measures
// with (insets, text attributes, the narrowest collapsed bubble) and the
// text storage both use: a QTextLayout over the entry's text, laid out at a
// width. Drawing storages are kept per entry in one cache of at most 500 for
// the whole process; an entry that has gone never finds a storage of another
// entry, even at the same address. Main thread only.

#include "media/clipboard/ZVClipboardViewModel.h"

#include "Views/IBCollectionView/IBCollectionItemView.h"
#include "Views/IBCollectionView/IBSectionListViewLayoutManager.h"

#include <QMarginsF>
#include <QPointer>
#include <QPushButton>
#include <memory>

class QMimeData;

// Posted (no object) when a bubble expands; the page lays its list out again.
inline const QString ZVClipboardItemExpanedNotification = QStringLiteral("ZVClipboardItemExpanedNotification");

class ZVClipboardItemView : public IBCollectionItemView
{
    Q_OBJECT
public:
    // The bubble and the list layout measure and draw with one kind of storage.
    using LineBreakMode = IBSectionListViewLayoutManager::LineBreakMode;
    static constexpr LineBreakMode LineBreakByWordWrapping = IBSectionListViewLayoutManager::LineBreakByWordWrapping;
    static constexpr LineBreakMode LineBreakByTruncatingTail =
        IBSectionListViewLayoutManager::LineBreakByTruncatingTail;
    using TextAttributes = IBSectionListViewLayoutManager::TextAttributes;
    using TextStorage = IBSectionListViewLayoutManager::TextStorage;

    explicit ZVClipboardItemView(QWidget *parent = nullptr);
    ~ZVClipboardItemView() override;

    // ---- Metrics ----
    // Between the bubble's edge and its text: top 12, left 12, bottom 14, right 12.
    static QMarginsF textEdgeInsets();
    static TextAttributes textAttributes(LineBreakMode mode);
    static TextAttributes textAttributesBSelected(LineBreakMode mode, bool selected);
    // A new storage holding "123", 100 points wide.
    static std::unique_ptr<TextStorage> textStorage();
    // The narrowest bubble of a collapsed entry of more than four lines:
    // room for the " ▾" button beside the fourth line.
    static double MinItemSizeWidth();
    // A section layout measuring with the bubbles' storage, insets and minimum width.
    static std::unique_ptr<IBSectionListViewLayoutManager> makeSectionLayout();

    ZVClipboardViewModelPtr clipboardData() const { return m_clipboardData.lock(); }
    // Shows the entry (held weakly: the page's lists keep entries alive).
    void setClipboardData(const ZVClipboardViewModelPtr &entry);

    void setSelected(bool selected) override;
    void windowStatusChanged() override;
    bool accpetMouseEventWithEvent(QMouseEvent *event) override;
    // A left press arms dragging the text out; the list still handles the
    // click (answers false).
    bool trackMouseEvent(QMouseEvent *event) override;

    // The expand button's action: marks the entry expanded, lets the page
    // lay out again and keeps the bubble's top where it was on screen.
    Q_INVOKABLE void onBtnExpand(QObject *sender = nullptr);
    QPushButton *btnExpand() const { return m_btnExpand; }

    // What a drag of the bubble carries: the shown text as plain text.
    QMimeData *dragMimeData() const;
    // The bubble as it looks, for the drag image.
    QImage viewCapture();

    // Drawing storages kept for the process, and whether one is kept for the entry.
    static qsizetype cachedStorageCount();
    static bool hasCachedStorageForEntry(const ZVClipboardViewModel *entry);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void drawBubble(QPainter &painter);
    // The entry's drawing storage from the shared cache, made when missing.
    TextStorage *drawingStorage(const ZVClipboardViewModelPtr &entry);
    void resetTextContainerLayout(TextStorage *storage);
    void updateExpandButtonTitle();
    // Shows the button beside the fourth line of a collapsed long entry, hides it otherwise.
    void updateExpandButton();
    void startTextDrag();
    void stopWatchingDrag();

    QPointer<QPushButton> m_btnExpand;
    std::weak_ptr<ZVClipboardViewModel> m_clipboardData;
    QPointer<QWidget> m_dragWatched;
    QPointF m_dragStart;
};
