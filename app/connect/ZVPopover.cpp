#include "connect/ZVPopover.h"

#include "Views/ZVArrowPopover/ZVArrowPopover.h"

ZVPopover::ZVPopover(qint64 tag, QObject *parent) : QObject(parent), m_popoverTag(tag) {}

ZVPopover::~ZVPopover()
{
    // Closed without telling anyone: the owner is going away.
    if (m_shown) {
        disconnect(m_shown, nullptr, this, nullptr);
        m_shown->closePopover();
    }
}

void ZVPopover::showAtPointInWindow(QWidget *window, const QPointF &bottomLeftPoint)
{
    if (isShown() || !m_content || !window)
        return;
    auto *arrow = new ZVArrowPopover(m_content.data());
    arrow->setAnimates(false);
    arrow->setBackgroundColor(Qt::white);
    m_shown = arrow;
    connect(arrow, &ZVArrowPopover::didClose, this, [this, arrow] {
        if (m_shown == arrow)
            m_shown = nullptr;
        Q_EMIT didClose(this);
    });
    arrow->displayPopoverInWindowAtPointChooseBestLocation(window, bottomLeftPoint, true);
}

bool ZVPopover::isShown() const
{
    return m_shown && m_shown->isVisible();
}

void ZVPopover::close()
{
    if (m_shown)
        m_shown->closePopover(this);
}
