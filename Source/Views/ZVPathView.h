#pragma once
// The breadcrumb bar above the file, photo, video and download pages: one
// component per folder level from a named root (the base path) to the current
// folder, which is always shown highlighted. A click reports the component
// through clicked(); the page reads clickedPathComponentCell() and ignores
// temporary components.
//
// The base path is stripped from a path by whole components only: with the
// base "/storage/emulated/0", "/storage/emulated/0/DCIM" is shown as the root
// and DCIM, but "/storage/emulated/01" is not shortened.
//
// Spring loading: while files dragged from another application hover over a
// component other than the last one, the first update shades it, the next one
// starts a 0.8 s timer, and when it fires the delegate is asked to open that
// component's folder; moving to another component or off the bar cancels it.

#include "Views/ZVPathViewCell.h"
#include "Views/ZVPathViewComponentCell.h"
#include "Views/ZVPathViewDelegate.h"
#include "platform/ZVWeakDelegate.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QTimer;

class ZVPathView : public QWidget
{
    Q_OBJECT
public:
    explicit ZVPathView(QWidget *parent = nullptr);
    ~ZVPathView() override;

    QString basePath() const { return m_basePath; }
    void setBasePath(const QString &path) { m_basePath = path; }
    QString basePathName() const { return m_basePathName; }
    void setBasePathName(const QString &name) { m_basePathName = name; }
    QPixmap basePathIcon() const { return m_basePathIcon; }
    void setBasePathIcon(const QPixmap &icon) { m_basePathIcon = icon; }
    ZVPathViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(ZVPathViewDelegate *delegate) { m_delegate.set(delegate); }

    void setPathWithIcon(const QString &path, const QPixmap &icon);
    void setPath(const QString &path);
    void addItemWithTitleWithPathWithIcon(const QString &title, const QString &path, const QPixmap &icon);
    void addItemWithTitleWithPath(const QString &title, const QString &path);
    void addTemporaryItemWithTitleWithPath(const QString &title, const QString &path);
    void removeTemporaryItem();
    // A null path is a programming error (std::invalid_argument).
    void insertItemWithTitleAtIndexWithPathWithIcon(const QString &title, int index, const QString &path,
                                                    const QPixmap &icon);
    void removeItemAtIndex(int index);
    void removeAllItems();
    void updateHighlight();

    QList<ZVPathViewComponentCell *> pathComponentCells() const { return m_components; }
    ZVPathViewComponentCell *currentDirectoryComponentCell() const;
    QString currentDirectory() const;
    ZVPathViewComponentCell *enclosingComponentCell() const;
    QString enclosingDirectory() const;
    QString pathAfterCell(const ZVPathViewComponentCell *cell) const;
    ZVPathViewComponentCell *findCell(const std::function<bool(int index, const QString &path)> &predicate) const;
    void clickEnclosingDirectory();
    ZVPathViewComponentCell *clickedPathComponentCell() const { return m_clicked; }

    // Spring loading, for a drag position in the bar's coordinates.
    void draggingUpdated(const QPointF &position, bool startedInThisApplication);
    void cleanDropTimer();
    ZVPathViewComponentCell *lastDropOnCell() const { return m_lastDropOnCell; }
    QTimer *dropDelayTimer() const { return m_dropDelayTimer; }
    bool sendSwitchRequest() const { return m_sendSwitchRequest; }
    // The component whose remembered frame (less its right 13 points) holds the point.
    ZVPathViewComponentCell *componentAtPoint(const QPointF &point) const;

    // The width of each component, in bar order, for a bar of the given
    // width. Components keep their own widths while they fit; when they do
    // not, the components before the current folder give up room first,
    // the widest first and each no narrower than its minimum (their titles
    // end in an ellipsis), so the current folder stays whole at the right.
    // Only when that is not enough does the current folder shrink too.
    QList<qreal> componentWidths(qreal barWidth) const;
    // Lays the components out and draws them (called by the bar's cell).
    void drawComponents(QPainter *painter);
    QSize sizeHint() const override;

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;

private:
    void storeComponents(const QList<ZVPathViewComponentCell *> &components);
    // Narrows the components [from, to) by up to the excess; answers what is left of it.
    qreal shrinkComponentWidths(QList<qreal> &widths, qsizetype from, qsizetype to, qreal excess) const;

    QString m_basePath;
    QString m_basePathName;
    QPixmap m_basePathIcon;
    ZVWeakDelegate<ZVPathViewDelegate> m_delegate;
    QList<ZVPathViewComponentCell *> m_components;
    QPointer<ZVPathViewComponentCell> m_lastDropOnCell;
    QPointer<ZVPathViewComponentCell> m_clicked;
    QTimer *m_dropDelayTimer = nullptr;
    bool m_sendSwitchRequest = false;
    ZVPathViewCell m_cell;
};
