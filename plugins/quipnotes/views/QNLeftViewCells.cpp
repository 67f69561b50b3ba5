/*
 * Paints and lays out the rows and group headers of the left list, and turns a drop of note rows
 * on a list row into a notification. setItem() stores the item, and refresh() copies its icon,
 * title and count into three child fields, which layoutFields() then places. During a drag,
 * dragEnterEvent() sets the highlight flag, and dropMimeData() later reads that flag as the sign
 * that an accepted drag came first. The row indexes travel as a JSON array that
 * dragDataForRowIndexes() writes and rowIndexesFromMimeData() checks on the way back.
 */
#include "views/QNLeftViewCells.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "Views/Buttons/ZVTextButton.h"
#include "platform/NotificationCenter.h"

#include <QDragEnterEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMimeData>
#include <QPainter>

using namespace NSColorTandemoTheme;

QNLTableMainCell::QNLTableMainCell(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QNleftMainCell"));
    setAcceptDrops(true);
    m_icon = new QLabel(this);
    m_icon->setScaledContents(true);
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_title = new QNLMainCellTextField(this);
    m_title->setFont(NSFontTypography::zorviaNormalPlusFont());
    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::WindowText, QNSidebarTextColor());
    m_title->setPalette(titlePalette);
    m_count = new QNLabelTextField(this);
    m_count->setFont(NSFontTypography::zorviaSidebarBadgeFont());
    // Comes last because it recolours m_count, which must exist by then.
    setSelected(false);
}

// Reads all or nothing: one bad element rejects the whole drag. An empty array still gives a
// value, so callers have to test for an empty list as well as for no value.
std::optional<QList<int>> QNLTableMainCell::rowIndexesFromMimeData(const QMimeData *data)
{
    if (!data || !data->hasFormat(kDropToSortTypeKey))
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data->data(kDropToSortTypeKey), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<int> rows;
    for (const QJsonValue &value : document.array()) {
        // toInt() gives 0 for a number that is not a whole int, so comparing it with the double
        // catches fractions and overflow: 2.5 becomes 0 and is refused, 3.0 becomes 3 and passes.
        if (!value.isDouble() || value.toDouble() < 0 || value.toDouble() != double(value.toInt()))
            return std::nullopt;
        rows.append(value.toInt());
    }
    return rows;
}

QByteArray QNLTableMainCell::dragDataForRowIndexes(const QList<int> &rows)
{
    QJsonArray array;
    for (int row : rows)
        array.append(row);
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

void QNLTableMainCell::setItem(const QNLeftOutlineViewCellItemPtr &item)
{
    m_item = item;
    refresh();
}

void QNLTableMainCell::refresh()
{
    if (!m_item)
        return;
    m_icon->setPixmap(m_item->icon());
    m_title->setText(m_item->title());
    m_count->setText(QString::number(m_item->num()));
    // The count's width changes with its digits and the title gets what is left, so new text needs
    // a new layout.
    layoutFields();
    update();
}

void QNLTableMainCell::setSelected(bool selected)
{
    m_selected = selected;
    QPalette countPalette = m_count->palette();
    countPalette.setColor(QPalette::WindowText,
                          selected ? TDMasterSidebarBadgeSelectedTextColor() : TDMasterSidebarBadgeTextColor());
    m_count->setPalette(countPalette);
    update();
}

void QNLTableMainCell::layoutFields()
{
    const int w = width();
    const int h = height();
    m_icon->setGeometry(15, int((h - 22) / 2.0), 22, 22);
    const QSize countSize = m_count->sizeHint();
    m_count->setGeometry(int(w - 15 - countSize.width() + 2), int((h - countSize.height()) / 2.0 - 1),
                         countSize.width(), countSize.height());
    const int titleHeight = m_title->sizeHint().height();
    // 47 is the left margin 15, the icon 22 and a gap of 10. In a row 200 wide with a count 20
    // wide, the title gets 200 - 15 - 22 - 10 - 20 - 15 = 118 and ends at 165, just before the
    // count at 167.
    m_title->setGeometry(47, int((h - titleHeight) / 2.0), w - 15 - 22 - 10 - countSize.width() - 15, titleHeight);
}

void QNLTableMainCell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutFields();
}

void QNLTableMainCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_selected)
        painter.fillRect(rect(), TDLightestGrayTextColor());
    if (m_dropHighlighted) {
        // A 2-point frame inside the row's bounds.
        QPen pen(TDBlueButtonTopColor(), 2);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        // The pen is centred on the path, so insetting by 1 keeps the outer half of its width on
        // the row instead of beyond the edge.
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

void QNLTableMainCell::setDropHighlighted(bool on)
{
    if (m_dropHighlighted == on)
        return;
    m_dropHighlighted = on;
    update();
}

void QNLTableMainCell::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (!data || !(data->hasFormat(kDropToSortTypeKey) || data->hasText())) {
        event->ignore();
        return;
    }
    setDropHighlighted(true);
    event->setDropAction(Qt::CopyAction);
    // Accepting here is what makes Qt go on to deliver the move, leave and drop events to this
    // row.
    event->accept();
}

void QNLTableMainCell::dragMoveEvent(QDragMoveEvent *event)
{
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void QNLTableMainCell::dragLeaveEvent(QDragLeaveEvent *event)
{
    setDropHighlighted(false);
    event->accept();
}

void QNLTableMainCell::dropEvent(QDropEvent *event)
{
    // Only rows dragged out of the note table move notes: a drag from
    // another program has no source, one from another view of this
    // application another source.
    dropMimeData(event->mimeData(), event->source() && event->source()->inherits("QNTableView"));
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

bool QNLTableMainCell::dropMimeData(const QMimeData *data, bool fromNoteTable)
{
    // Read before the next line clears it; a call with no accepted drag before it posts nothing.
    const bool wasHighlighted = m_dropHighlighted;
    setDropHighlighted(false);
    if (!wasHighlighted || !fromNoteTable || !m_item)
        return false;
    const std::optional<QList<int>> rows = rowIndexesFromMimeData(data);
    if (!rows || rows->isEmpty())
        return false;
    QVariantList indexes;
    for (int row : *rows)
        indexes.append(row);
    // The index list is wrapped in its own QVariant so that it stays one element: the indexes are
    // at 0 and the item at 1.
    platform::NotificationCenter::defaultCenter().post(
        kRightItemDidDropToLeftNoti, nullptr,
        {{QStringLiteral("object"), QVariantList{QVariant(indexes), QVariant::fromValue(m_item)}}});
    return true;
}

QNLTableHeaderCell::QNLTableHeaderCell(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QNLeftHeaderCell"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_expandButton = new ZVTextButton(this);
    m_expandButton->setText(QStringLiteral("groupbtn_expand"));
    m_expandButton->hide();
}

void QNLTableHeaderCell::setTitle(const QString &title)
{
    m_title = title;
    update();
}

QRect QNLTableHeaderCell::titleRect() const
{
    const int textHeight = QFontMetrics(NSFontTypography::zorviaNormalMinusFont()).height();
    // In a header 40 high with text 14 high, the top is 40 - 15 - 14 = 11. The font must match the
    // one paintEvent() sets, or the height would not fit the drawn text.
    return QRect(15, height() - 15 - textHeight, 100, textHeight);
}

void QNLTableHeaderCell::paintEvent(QPaintEvent *)
{
    if (m_title.isEmpty())
        return;
    QPainter painter(this);
    painter.setFont(NSFontTypography::zorviaNormalMinusFont());
    painter.setPen(QNSidebarSectionTextColor());
    const QRect area = titleRect();
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(m_title, Qt::ElideRight, area.width()));
}
