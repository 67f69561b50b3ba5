#pragma once
// A popover of the connection pages that is made once and shown many times:
// each showing puts its content view into a fresh arrow popover window
// (ZVArrowPopover) with the transient behaviour (a press anywhere else in
// the application closes it). The tag tells the two popovers of the Wi-Fi
// connect view apart: 1 the app-download code, 2 the connect code. After each
// close didClose() is emitted once. Main thread.

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QWidget>

class ZVArrowPopover;

// The edges of a rectangle a popover is shown against (bottom-left space:
// min-Y is the bottom edge, so a popover at min-Y hangs below the rectangle).
enum NSRectEdge { NSRectEdgeMinX = 0, NSRectEdgeMinY = 1, NSRectEdgeMaxX = 2, NSRectEdgeMaxY = 3 };

class ZVPopover : public QObject
{
    Q_OBJECT
public:
    explicit ZVPopover(qint64 tag, QObject *parent = nullptr);
    ~ZVPopover() override;

    qint64 popoverTag() const { return m_popoverTag; }
    void setPopoverTag(qint64 tag) { m_popoverTag = tag; }

    // The content of the next showing (the popover window takes it over).
    void setContentViewController(QWidget *content) { m_content = content; }
    QWidget *contentViewController() const { return m_content; }

    // Shows the content against the preferred edge of a rectangle of the view
    // (bottom-left coordinates of the view), the arrow at that edge's middle
    // pointing at it. When the screen has no room on that side: the opposite
    // edge, then the two others, the first with room; with room nowhere, the
    // arrow popover's own best place. Nothing while shown.
    void showRelativeToRectOfViewPreferredEdge(const QRectF &rect, QWidget *view, NSRectEdge preferredEdge);
    bool isShown() const;
    // Closes it without asking anyone.
    void close();

Q_SIGNALS:
    void didClose(ZVPopover *popover);

private:
    qint64 m_popoverTag = 0;
    QPointer<QWidget> m_content;
    QPointer<ZVArrowPopover> m_shown;
};
