#pragma once
// A popover of the connection pages that is made once and shown many times:
// each showing puts its content view into a fresh arrow popover window
// (ZVArrowPopover) with the transient behaviour (a press anywhere else in
// the application closes it). The tag tells the two popovers of the Wi-Fi
// connect view apart: 1 the app-download code, 2 the connect code. After each
// close didClose() is emitted once. Main thread.

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>

class ZVArrowPopover;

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

    // Shows the content with the arrow at the point of the window's content
    // (bottom-left coordinates); nothing while shown.
    void showAtPointInWindow(QWidget *window, const QPointF &bottomLeftPoint);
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
