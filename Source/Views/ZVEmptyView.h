#pragma once
// The placeholder a content page shows when it has nothing to list: an
// image, a title and a subtitle centred in the page (the image 50 points
// above the middle, the title 50 and the subtitle 80 below it). It stays a
// drop target and a context-menu source and hands both to its delegate. The
// owner registers it for drops (setAcceptDrops) and sets its colour; setting
// the image or texts does not redraw. Geometry is bottom-left.

#include "Categories/ZVAttributedString.h"
#include "Views/ZVColorView.h"
#include "platform/ZVWeakDelegate.h"

#include <QImage>
#include <QPointer>
#include <optional>

class QDropEvent;
class QMenu;
class QMouseEvent;
class ZVEmptyView;

// Every operation is optional: the defaults answer "not answered" (nullopt)
// or do nothing, and the view then behaves as if the delegate lacked it.
class ZVEmptyViewDelegate
{
public:
    virtual ~ZVEmptyViewDelegate() = default;
    // A drag operation (0 none, 1 copy, 2 link, 16 move).
    virtual std::optional<quint64> emptyViewDraggingEntered(ZVEmptyView *, QDropEvent *) { return std::nullopt; }
    virtual std::optional<quint64> emptyViewDraggingUpdated(ZVEmptyView *, QDropEvent *) { return std::nullopt; }
    virtual void emptyViewDraggingExited(ZVEmptyView *) {}
    virtual std::optional<bool> emptyViewPerformDragOperation(ZVEmptyView *, QDropEvent *) { return std::nullopt; }
    // A menu to show for a right click, or none.
    virtual std::optional<QMenu *> emptyViewMenuForEvent(ZVEmptyView *, QMouseEvent *) { return std::nullopt; }
};

class ZVEmptyView : public ZVColorView
{
    Q_OBJECT
public:
    explicit ZVEmptyView(QWidget *parent = nullptr);

    ZVEmptyViewDelegate *delegate() const;
    // Not owned. A delegate that is a QObject is dropped when it is destroyed.
    void setDelegate(ZVEmptyViewDelegate *delegate);
    QImage image() const { return m_image; }
    void setImage(const QImage &image) { m_image = image; }
    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    QString subTitle() const { return m_subTitle; }
    void setSubTitle(const QString &subTitle) { m_subTitle = subTitle; }

    bool isDragHighlighted() const { return m_dragHighlight; }

    ZVAttributedString p_titleAttributedString();
    ZVAttributedString p_subTitleAttributedString();
    // Where the image and the texts are drawn, bottom-left.
    QRectF imageRect() const;
    QRectF titleRect();
    QRectF subTitleRect();

    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

    static Qt::DropAction dropActionForOperation(quint64 operation);

Q_SIGNALS:
    void contextMenuShown(QMenu *menu);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    bool answerDrag(QDropEvent *event, const std::optional<quint64> &answer);

    bool m_dragHighlight = false;
    ZVWeakDelegate<ZVEmptyViewDelegate> m_delegate;
    QImage m_image;
    QString m_title;
    QString m_subTitle;
};
