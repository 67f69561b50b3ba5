/*
 * Builds a button whose press opens a list of rows in a popover and whose face shows the picked
 * row. Rows are kept as title and image records in m_buttons, and each opening makes a new list
 * view from them. A press on a row goes to the list, which turns the row into an index and calls
 * its block; pick() then updates the face, closes the popover and calls the owner's block. While
 * the popover is open the button also filters application events, so that a press on the button
 * closes the list instead of reopening it.
 */
#include "Views/Buttons/ZVPopupButton/ZVPopupButton.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSColor+VTExtension.h"
#include "Categories/NSFont+Typography.h"
#include "Categories/NSImage+FinderImage.h"
#include "Views/ZVArrowPopover/ZVArrowPopover.h"
#include "Views/ZVViewDrawing.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

using namespace ZVViewDrawing;

namespace {

QImage checkMarkImage()
{
    return NSImageFinderImage::imageNamed(QStringLiteral("ZVPopupButton_Check"));
}

} // namespace

// ---- row

ZVPopupButtonItem::ZVPopupButtonItem(QWidget *parent) : QWidget(parent), m_imageCheck(checkMarkImage())
{
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
}

void ZVPopupButtonItem::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

ZVAttributedString ZVPopupButtonItem::attributedStringValue() const
{
    ZVParagraphStyle style;
    style.lineBreakMode = ZVParagraphStyle::ByTruncatingTail;
    return ZVAttributedString(m_title, {{NSParagraphStyleAttributeName, QVariant::fromValue(style)},
                                        {NSForegroundColorAttributeName, NSColorTandemoTheme::TDControlTextColor()},
                                        {NSFontAttributeName, NSFontTypography::zorviaButtonFont()}});
}

// Starts from a margin of 10 and adds each part with 13 of spacing: image 16, title 50 and check
// mark 12 give 10 + 29 + 63 + 25 = 127. The check mark counts on unselected rows too, so moving
// the selection never needs a wider list.
qreal ZVPopupButtonItem::itemWidth() const
{
    qreal width = 10;
    if (!m_image.isNull())
        width += m_image.width() + 13;
    if (!m_title.isEmpty())
        width += attributedSize(attributedStringValue()).width() + 13;
    if (!m_imageCheck.isNull())
        width += m_imageCheck.width() + 13;
    return width;
}

void ZVPopupButtonItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = width(), h = height();
    if (m_highlight) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 4, 4);
        painter.fillPath(path,
                         NSColorVTExtension::colorWithRedGreenBlueAlpha(220 / 255.0, 220 / 255.0, 220 / 255.0, 1));
    }
    qreal x = 10, available = w;
    if (!m_image.isNull()) {
        painter.drawImage(QPointF(10, (h - m_image.height()) * 0.5), m_image);
        // An image 16 wide puts the title at x = 34, which leaves 93 of a width of 127; a check
        // mark 12 wide takes 20 more and leaves 73.
        x = 18 + m_image.width();
        available = w - x;
    }
    if (m_selected && !m_imageCheck.isNull()) {
        painter.drawImage(QPointF(w - (8 + m_imageCheck.width()), (h - m_imageCheck.height()) * 0.5), m_imageCheck);
        available -= 8 + m_imageCheck.width();
    }
    if (!m_title.isEmpty()) {
        const ZVAttributedString text = attributedStringValue();
        const qreal textHeight = attributedSize(text).height();
        drawAttributedString(painter, text, QRectF(x, (h - textHeight) * 0.5, available, textHeight));
    }
}

void ZVPopupButtonItem::enterEvent(QEnterEvent *)
{
    m_highlight = true;
    update();
}

void ZVPopupButtonItem::leaveEvent(QEvent *)
{
    m_highlight = false;
    update();
}

void ZVPopupButtonItem::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    // The row must be a direct child of the list, or the press does nothing. The whole pick runs
    // inside this call, closing the list as well, so it stays the last step.
    if (auto *list = qobject_cast<ZVPopupButtonContentView *>(parentWidget()))
        list->didSelectItem(this);
}

// ---- list

ZVPopupButtonContentView::ZVPopupButtonContentView(const QList<QVariantMap> &buttons, QWidget *parent) : QWidget(parent)
{
    for (const QVariantMap &record : buttons) {
        auto *item = new ZVPopupButtonItem(this);
        item->setGeometry(0, 0, 30, ZVPopupButtonItem::kRowHeight);
        item->setTitle(record.value(QStringLiteral("title")).toString());
        item->setImage(record.value(QStringLiteral("image")).value<QImage>());
        m_items.append(item);
    }
    const qreal width = updateContentWidth();
    resize(int(std::ceil(width)), int(m_items.size()) * ZVPopupButtonItem::kRowHeight);
    layoutItems();
}

ZVPopupButtonContentView::~ZVPopupButtonContentView()
{
    m_didSelectItemIndexBlock = nullptr;
}

qreal ZVPopupButtonContentView::updateContentWidth()
{
    // Two passes, since the rows can be sized only once the widest is known: rows of 80.2 and
    // 126.4 both become 127 wide. The result is not rounded, and is 0 without rows.
    qreal width = 0;
    for (const ZVPopupButtonItem *item : m_items)
        width = std::max(width, item->itemWidth());
    for (ZVPopupButtonItem *item : m_items)
        item->resize(int(std::ceil(width)), ZVPopupButtonItem::kRowHeight);
    return width;
}

void ZVPopupButtonContentView::layoutItems()
{
    // The first row at the top, each next one a row lower.
    for (int i = 0; i < m_items.size(); ++i) {
        m_items[i]->move(0, i * ZVPopupButtonItem::kRowHeight);
        m_items[i]->update();
    }
}

void ZVPopupButtonContentView::didSelectItem(ZVPopupButtonItem *item)
{
    const qint64 index = m_items.indexOf(item);
    if (m_didSelectItemIndexBlock && index >= 0)
        m_didSelectItemIndexBlock(index, item->title(), item->image());
}

void ZVPopupButtonContentView::selectItemByIndex(qint64 index)
{
    // An index outside the list clears the check mark on every row.
    for (int i = 0; i < m_items.size(); ++i)
        m_items[i]->setSelected(i == index);
}

// ---- button

ZVPopupButton::ZVPopupButton(QWidget *parent) : ZVBaseButton(parent)
{
    setImagePosition(2);
    setFocusPolicy(Qt::NoFocus);
}

void ZVPopupButton::addItemWithTitleIconImage(const QString &title, const QImage &icon)
{
    // A row without a title cannot be shown or picked meaningfully.
    if (title.isNull())
        return;
    QVariantMap record{{QStringLiteral("title"), title}};
    if (!icon.isNull())
        record.insert(QStringLiteral("image"), icon);
    const bool first = m_buttons.isEmpty();
    m_buttons.append(record);
    // The first row also becomes the face; m_selectedIndex is not touched and no block is called.
    if (first) {
        setTitle(title);
        setImage(icon);
    }
}

void ZVPopupButton::removeAllItems()
{
    m_buttons.clear();
    setTitle(QString());
    setImage(QImage());
    update();
}

void ZVPopupButton::setSelectedIndex(qint64 index)
{
    if (index == m_selectedIndex || index < 0 || index >= m_buttons.size())
        return;
    m_selectedIndex = index;
    const QVariantMap &record = m_buttons.at(index);
    // setTitle() does not repaint; the update() inside setImage() covers both.
    setTitle(record.value(QStringLiteral("title")).toString());
    setImage(record.value(QStringLiteral("image")).value<QImage>());
}

// Gives the button's lower right corner in window coordinates with y growing upward: a button 90 x
// 25 at (50, 100) in a window 400 high has its lower left at (50, 125), so the anchor is (140,
// 275).
QPointF ZVPopupButton::anchorPoint() const
{
    QWidget *w = window();
    const QPoint bottomLeft = mapTo(w, QPoint(0, height()));
    return QPointF(bottomLeft.x() + width(), w->height() - bottomLeft.y());
}

quint64 ZVPopupButton::positionForBest(quint64 best)
{
    return best == ZVArrowPopoverPositionBelowLeftward ? ZVArrowPopoverPositionBelowLeftward
                                                       : ZVArrowPopoverPositionAboveLeftward;
}

void ZVPopupButton::closeList()
{
    if (m_popover)
        m_popover->closePopover(nullptr);
    m_popover = nullptr;
}

bool ZVPopupButton::eventFilter(QObject *watched, QEvent *event)
{
    // Only takes note of the press and lets it pass. The popover may close on this press before
    // mousePressEvent() runs, and m_popover would then be null; the flag still tells such a press
    // from one meant to open the list.
    if (m_popover && event->type() == QEvent::MouseButtonPress) {
        const auto *press = static_cast<QMouseEvent *>(event);
        const QPoint local = mapFromGlobal(press->globalPosition().toPoint());
        if (rect().contains(local))
            m_pressWhileOpen = true;
    }
    return ZVBaseButton::eventFilter(watched, event);
}

void ZVPopupButton::mousePressEvent(QMouseEvent *event)
{
    if (m_popover || m_pressWhileOpen) {
        // The flag serves one press, so the next one opens the list again.
        m_pressWhileOpen = false;
        event->accept();
        closeList();
        return;
    }
    ZVBaseButton::mousePressEvent(event);
    if (m_buttons.isEmpty())
        return;
    auto *list = new ZVPopupButtonContentView(m_buttons);
    // The guarded pointer turns a pick into nothing if the button is destroyed before the list.
    QPointer<ZVPopupButton> self(this);
    list->setDidSelectItemIndexBlock([self](qint64 index, const QString &title, const QImage &icon) {
        if (self)
            self->pick(index, title, icon);
    });
    list->selectItemByIndex(m_selectedIndex);
    m_contentView = list;
    auto *popover = new ZVArrowPopover(list, this);
    m_popover = popover;
    popover->setBorderWidth(1);
    popover->setArrowWidth(12);
    popover->setArrowHeight(5);
    popover->setArrowMargin(20);
    popover->setCornerRadius(3);
    popover->setViewMargin(3);
    popover->setBackgroundColor(
        NSColorVTExtension::colorWithRedGreenBlueAlpha(248 / 255.0, 248 / 255.0, 248 / 255.0, 1));
    const QPointF anchor = anchorPoint();
    popover->setPosition(positionForBest(popover->bestPositionInWindowAtPoint(window(), anchor)));
    popover->displayPopoverInWindowAtPoint(window(), anchor);
    // Installed after the popover's own watch, so it sees a press first.
    qApp->installEventFilter(this);
}

void ZVPopupButton::pick(qint64 index, const QString &title, const QImage &icon)
{
    // setSelectedIndex() returns early when the same row is picked again, so the title and image
    // are set here in any case.
    setSelectedIndex(index);
    setTitle(title);
    setImage(icon);
    setToolTip(title);
    update();
    closeList();
    // Called after the face is set and the list closed, and also when the picked row was already
    // selected.
    if (m_didSelectedIndexBlock)
        m_didSelectedIndexBlock(m_selectedIndex);
}

void ZVPopupButton::popoverDidClose(ZVArrowPopover *popover)
{
    // closeList() may have cleared m_popover already, and a popover that is no longer the current
    // one must not clear its successor.
    if (popover == m_popover)
        m_popover = nullptr;
    qApp->removeEventFilter(this);
}

void ZVPopupButton::sizeToFit()
{
    // A title 60 wide needs 72, an image 16 wide makes it 94 and the arrow 115. The height stays.
    qreal width = titleSize().width() + 12;
    const qreal imageWidth = imageRect().width();
    if (imageWidth > 0)
        width += imageWidth + 6;
    if (m_drawDropdownArrowIcon)
        width += 21;
    resize(int(std::ceil(width)), int(std::trunc(height())));
}

void ZVPopupButton::drawRect(QPainter &painter)
{
    ZVBaseButton::drawRect(painter);
    if (!m_drawDropdownArrowIcon)
        return;
    // A downward triangle 6 wide and 5 high, 10 from the right edge (bottom-left space).
    const qreal w = width(), h = height();
    // At a height of 25, y0 is 14.5, which puts the flat side 10.5 below the top edge and the tip
    // at 15.5.
    const qreal y0 = (h - 8) * 0.5 + 6;
    QPainterPath triangle;
    triangle.moveTo(w - 16, h - y0);
    triangle.lineTo(w - 13, h - (y0 - 5));
    triangle.lineTo(w - 10, h - y0);
    triangle.closeSubpath();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(triangle, NSColorVTExtension::colorWithWhiteAlpha(200 / 255.0, 1));
    painter.restore();
}
