/*
 * Draws one clipboard entry as a bubble and lets its text be dragged out. Painting, resizing and
 * button placement share one text layout per entry, kept in a process-wide cache, so each path
 * first brings that layout to this view's width. Selection changes colours and leaves the layout
 * alone. The expand button flags the entry and posts a notification, and the new bubble height has
 * to come from whoever listens. Dragging starts in trackMouseEvent, which puts an event filter on
 * the list's viewport until release or drag start.
 */
#include "media/clipboard/ZVClipboardItemView.h"

#include "Categories/NSBezierPath+VTExtension.h"
#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSColor+VTExtension.h"
#include "Categories/NSFont+Typography.h"
#include "Views/IBCollectionView/IBCollectionView.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"

#include <QApplication>
#include <QCache>
#include <QDrag>
#include <QFontMetricsF>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyleHints>
#include <QTextOption>
#include <cmath>

namespace {

const QString kExpandTitle = QStringLiteral(" \u25BE");

// One entry's drawing storage; the owner tells a live entry from a new one
// that happens to sit at a freed entry's address.
struct CachedStorage
{
    std::weak_ptr<ZVClipboardViewModel> owner;
    ZVClipboardItemView::TextStorage storage;
};

// Keyed by raw address, so a hit counts once the owner has been compared too. The cache owns its
// storages and deletes the least recently used one when a 501st is inserted. Don't keep a storage
// pointer across a later insertion.
QCache<const ZVClipboardViewModel *, CachedStorage> &sharedCache()
{
    static QCache<const ZVClipboardViewModel *, CachedStorage> cache(500);
    return cache;
}

double expandButtonWidth()
{
    return std::ceil(QFontMetricsF(NSFontTypography::zorviaCellFont()).horizontalAdvance(kExpandTitle)) + 6;
}

} // namespace

// ---------------------------------------------------------------- metrics

QMarginsF ZVClipboardItemView::textEdgeInsets()
{
    return QMarginsF(12, 12, 12, 14);
}

ZVClipboardItemView::TextAttributes ZVClipboardItemView::textAttributes(LineBreakMode mode)
{
    TextAttributes attributes;
    attributes.font = NSFontTypography::zorviaCellFont();
    // The extra spacing widens the text, so measuring without it would give narrower lines than
    // those drawn.
    attributes.font.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    attributes.font.setKerning(true);
    attributes.color = NSColorTandemoTheme::TDControlTextColor();
    attributes.lineBreakMode = mode;
    return attributes;
}

ZVClipboardItemView::TextAttributes ZVClipboardItemView::textAttributesBSelected(LineBreakMode mode, bool selected)
{
    TextAttributes attributes = textAttributes(mode);
    if (selected)
        attributes.color = Qt::white;
    return attributes;
}

std::unique_ptr<ZVClipboardItemView::TextStorage> ZVClipboardItemView::textStorage()
{
    auto storage = std::make_unique<TextStorage>();
    storage->setText(QStringLiteral("123"), textAttributes(LineBreakByWordWrapping));
    storage->setContainerWidth(100);
    return storage;
}

std::unique_ptr<IBSectionListViewLayoutManager> ZVClipboardItemView::makeSectionLayout()
{
    auto layout = std::make_unique<IBSectionListViewLayoutManager>();
    layout->setTextStorage(textStorage());
    layout->setTextEdgeInsets(textEdgeInsets());
    layout->setMinItemSizeWidth(MinItemSizeWidth());
    return layout;
}

double ZVClipboardItemView::MinItemSizeWidth()
{
    // Computed on the first call and then kept, so a later font change does not alter it. With a
    // button 30 wide the result is 30 + 51 = 81, which leaves 81 - (30 + 37) = 14 for the text
    // beside the button in paintEvent.
    static double width = 0;
    if (width == 0)
        width = expandButtonWidth() + 12 + 12 + 15 + 12;
    return width;
}

qsizetype ZVClipboardItemView::cachedStorageCount()
{
    return sharedCache().count();
}

bool ZVClipboardItemView::hasCachedStorageForEntry(const ZVClipboardViewModel *entry)
{
    // The address serves as a key and is not dereferenced, so it may belong to a freed entry. The
    // lookup also marks a found storage as recently used, which delays its eviction.
    const CachedStorage *cached = sharedCache().object(entry);
    return cached && cached->owner.lock().get() == entry;
}

// ---------------------------------------------------------------- the bubble

ZVClipboardItemView::ZVClipboardItemView(QWidget *parent) : IBCollectionItemView(parent)
{
    setObjectName(QStringLiteral("ZVClipboardItemView"));
    m_btnExpand = new QPushButton(kExpandTitle, this);
    m_btnExpand->setObjectName(QStringLiteral("btnExpand"));
    m_btnExpand->setFlat(true);
    m_btnExpand->setFont(NSFontTypography::zorviaCellFont());
    m_btnExpand->setFocusPolicy(Qt::NoFocus);
    m_btnExpand->setCursor(Qt::PointingHandCursor);
    m_btnExpand->resize(int(expandButtonWidth()), 18);
    m_btnExpand->hide();
    connect(m_btnExpand, &QPushButton::clicked, this, [this] { onBtnExpand(m_btnExpand); });
    updateExpandButtonTitle();
}

ZVClipboardItemView::~ZVClipboardItemView()
{
    stopWatchingDrag();
}

void ZVClipboardItemView::setClipboardData(const ZVClipboardViewModelPtr &entry)
{
    // A null entry gets past this test, because an empty or dead weak pointer is expired. Clearing
    // a bubble whose entry has died therefore still hides the button and repaints.
    if (m_clipboardData.lock() == entry && !m_clipboardData.expired())
        return;
    m_clipboardData = entry;
    // Needed here because a new entry of the same size causes no resize event.
    updateExpandButton();
    update();
}

void ZVClipboardItemView::setSelected(bool selected)
{
    // The base class goes first, since the title colour is chosen from selected().
    IBCollectionItemView::setSelected(selected);
    updateExpandButtonTitle();
}

void ZVClipboardItemView::windowStatusChanged()
{
    // A selected bubble is blue in the active window and grey in an inactive one, so a change of
    // window status needs a repaint.
    update();
}

bool ZVClipboardItemView::accpetMouseEventWithEvent(QMouseEvent *)
{
    return true;
}

void ZVClipboardItemView::updateExpandButtonTitle()
{
    QPalette palette = m_btnExpand->palette();
    const QColor color = selected() ? QColor(Qt::white) : NSColorTandemoTheme::TDLinkTextColor();
    palette.setColor(QPalette::ButtonText, color);
    palette.setColor(QPalette::WindowText, color);
    m_btnExpand->setPalette(palette);
}

void ZVClipboardItemView::drawBubble(QPainter &painter)
{
    // One point is left free on all sides: a 100 by 50 view gets a 98 by 48 bubble.
    const QRectF bounds = QRectF(rect()).adjusted(1, 1, -1, -1);
    const std::optional<QPainterPath> path = NSBezierPathVTExtension::bezierPathWithRoundedRectCornerRadius(bounds, 4);
    if (!path)
        return;
    QColor fill;
    QColor stroke;
    if (!selected()) {
        fill = NSColorVTExtension::colorWithHex(QStringLiteral("#fafafa"));
        stroke = NSColorVTExtension::colorWithHex(QStringLiteral("#ebebeb"));
    } else if (!window() || window()->isActiveWindow()) {
        fill = NSColorVTExtension::colorWithHex(QStringLiteral("#648ef5"));
        stroke = NSColorVTExtension::colorWithHex(QStringLiteral("#446dda"));
    } else {
        fill = NSColorTandemoTheme::TDItemViewSelectionGrayColor();
        stroke = NSColorVTExtension::darkenBy(fill, 0.1);
    }
    painter.fillPath(*path, fill);
    painter.setPen(QPen(stroke, 1));
    NSBezierPathVTExtension::strokeInside(painter, *path);
}

// The entry must not be null. A stale storage at the same address fails the owner test and is
// replaced by the insertion below. The result belongs to the cache, so callers fetch it again for
// each use.
ZVClipboardItemView::TextStorage *ZVClipboardItemView::drawingStorage(const ZVClipboardViewModelPtr &entry)
{
    auto &cache = sharedCache();
    CachedStorage *cached = cache.object(entry.get());
    if (cached && cached->owner.lock() == entry)
        return &cached->storage;
    auto fresh = std::make_unique<CachedStorage>();
    fresh->owner = entry;
    fresh->storage.setText(entry->content(), textAttributes(LineBreakByWordWrapping));
    // The pointer is taken before the cache becomes the owner. It stays valid after the insertion
    // because the default cost of 1 is below the limit of 500, so the new storage is not rejected.
    TextStorage *storage = &fresh->storage;
    cache.insert(entry.get(), fresh.release());
    resetTextContainerLayout(storage);
    return storage;
}

void ZVClipboardItemView::resetTextContainerLayout(TextStorage *storage)
{
    const QMarginsF insets = textEdgeInsets();
    // A view 300 wide gives a text width of 300 - 24 = 276.
    storage->setContainerWidth(width() - (insets.left() + insets.right()));
}

void ZVClipboardItemView::resizeEvent(QResizeEvent *event)
{
    IBCollectionItemView::resizeEvent(event);
    // Relays out a storage that already exists and leaves a missing one to be made when it is
    // needed.
    if (const ZVClipboardViewModelPtr entry = clipboardData()) {
        CachedStorage *cached = sharedCache().object(entry.get());
        if (cached && cached->owner.lock() == entry)
            resetTextContainerLayout(&cached->storage);
    }
    updateExpandButton();
}

void ZVClipboardItemView::updateExpandButton()
{
    const ZVClipboardViewModelPtr entry = clipboardData();
    // This is the entry's own line count, which can differ from the number of lines in the storage
    // at the present width. The second check below protects lineAt(3), which needs four laid-out
    // lines.
    if (!entry || entry->expanded() || entry->lineCount() < 5) {
        m_btnExpand->hide();
        return;
    }
    // Beside the fourth line, at the bubble's right edge.
    TextStorage *storage = drawingStorage(entry);
    const QMarginsF insets = textEdgeInsets();
    // The storage goes with the entry, not the view, so it may still have a width set elsewhere.
    if (storage->containerWidth() != width() - (insets.left() + insets.right()))
        resetTextContainerLayout(storage);
    if (storage->lineCount() < 4) {
        m_btnExpand->hide();
        return;
    }
    const double y = insets.top() + storage->lineAt(3).y();
    // With a view 300 wide and a button 30 wide, the left edge is at 300 - 30 - 12 = 258.
    m_btnExpand->move(int(width() - m_btnExpand->width() - 12), int(y));
    m_btnExpand->show();
}

void ZVClipboardItemView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    drawBubble(painter);
    const ZVClipboardViewModelPtr entry = clipboardData();
    if (!entry)
        return;
    TextStorage *storage = drawingStorage(entry);
    const QMarginsF insets = textEdgeInsets();
    if (storage->containerWidth() != width() - (insets.left() + insets.right()))
        resetTextContainerLayout(storage);

    const TextAttributes attributes = textAttributesBSelected(LineBreakByWordWrapping, selected());
    painter.setPen(attributes.color);
    painter.setFont(attributes.font);
    const bool collapsed = !entry->expanded() && entry->lineCount() >= 5;
    const QString content = entry->content();
    for (int i = 0; i < storage->lineCount(); ++i) {
        const QTextLine line = storage->lineAt(i);
        // Skips a line that starts at the end of the text, such as the empty one after a final
        // line break. Empty content draws no text at all.
        if (line.textStart() >= content.size())
            break;
        const double y = insets.top() + line.y();
        if (!collapsed || i < 3) {
            // The line adds its own offset within the layout, so it gets the layout's origin.
            // Passing y here would count that offset twice.
            line.draw(&painter, QPointF(insets.left(), insets.top()));
            continue;
        }
        // The fourth line of a collapsed bubble: the rest of the text on one
        // line, ending in an ellipsis, with the expand button beside it.
        QString rest = content.mid(line.textStart());
        for (QChar &c : rest)
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
                c = QLatin1Char(' ');
        // For width 300 and a button of 30 this is 300 - 67 = 233. The text then runs from 12 to
        // 245, 13 short of the button at 258.
        const double available = width() - (m_btnExpand->width() + 12 + 12 + 13);
        const QString elided = QFontMetricsF(attributes.font).elidedText(rest, Qt::ElideRight, available);
        painter.drawText(QRectF(insets.left() + line.x(), y, available, line.height() + 1),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, elided);
        // The remaining lines are already part of the joined text.
        break;
    }

    if (entry->expanded() && entry->hasMoreText()) {
        QFont font = NSFontTypography::zorviaSmallDataFont();
        painter.setFont(font);
        painter.setPen(selected() ? QColor(Qt::white) : NSColorTandemoTheme::TDIntroTextLightGrayColor());
        // The number is put in by text replacement, so a translation must keep "%lu" for the count
        // to appear. A length of 25000 reads "Total 25000 characters, ...".
        const QString band = platform::L(QStringLiteral("Total %lu characters, Copy and paste to get all text"))
                                 .replace(QStringLiteral("%lu"), QString::number(entry->textLength()));
        painter.drawText(QRectF(0, height() - 26, width(), IBSectionListViewLayoutManager::MoreTextBandHeight),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, band);
    }
}

void ZVClipboardItemView::onBtnExpand(QObject *)
{
    const ZVClipboardViewModelPtr entry = clipboardData();
    if (!entry)
        return;
    // The list's content runs top down, so the bubble grows downwards and
    // its top stays where the user saw it: no scrolling is needed.
    entry->setExpanded(true);
    // Posted after the flag is set, so that a listener measuring the entry finds it expanded.
    platform::NotificationCenter::defaultCenter().post(ZVClipboardItemExpanedNotification);
    updateExpandButton();
    update();
}

// ---------------------------------------------------------------- dragging the text out

QMimeData *ZVClipboardItemView::dragMimeData() const
{
    // Without a live entry the data stays empty. The caller takes ownership.
    auto *data = new QMimeData();
    if (const ZVClipboardViewModelPtr entry = clipboardData())
        data->setText(entry->content());
    return data;
}

QImage ZVClipboardItemView::viewCapture()
{
    return grab().toImage();
}

bool ZVClipboardItemView::trackMouseEvent(QMouseEvent *event)
{
    if (!event || event->type() != QEvent::MouseButtonPress || event->button() != Qt::LeftButton)
        return false;
    // Drops an earlier watch first, so that its filter does not stay behind on another viewport.
    stopWatchingDrag();
    // Presses reach the list, not the bubble: watch the list's viewport until
    // the button goes up or the pointer moves far enough to start a drag.
    QWidget *watched = nullptr;
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *list = qobject_cast<IBCollectionView *>(w)) {
            watched = list->viewport();
            break;
        }
    if (!watched)
        return false;
    m_dragWatched = watched;
    // Kept in global coordinates because the later moves arrive at the viewport, whose local
    // origin differs from the bubble's.
    m_dragStart = event->globalPosition();
    watched->installEventFilter(this);
    return false;
}

bool ZVClipboardItemView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_dragWatched)
        return IBCollectionItemView::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonRelease) {
        stopWatchingDrag();
    } else if (event->type() == QEvent::MouseMove) {
        const auto *move = static_cast<QMouseEvent *>(event);
        // A move without the left button means the release went unseen, so the watch ends without
        // a drag.
        if (!(move->buttons() & Qt::LeftButton)) {
            stopWatchingDrag();
        } else if ((move->globalPosition() - m_dragStart).manhattanLength() >=
                   QApplication::styleHints()->startDragDistance()) {
            // Reached once the horizontal and vertical distances add up to the platform's
            // threshold: with 10, a move of 6 and 4 is enough, 6 and 3 is not. The watch ends
            // first because the drag runs its own event loop, where further moves could start a
            // second one.
            stopWatchingDrag();
            startTextDrag();
            // Consumes the move, so the list does not handle it as well.
            return true;
        }
    }
    return false;
}

void ZVClipboardItemView::stopWatchingDrag()
{
    // The pointer clears itself when the viewport is destroyed, so this can be called at any time,
    // also when no watch is set.
    if (m_dragWatched)
        m_dragWatched->removeEventFilter(this);
    m_dragWatched = nullptr;
}

void ZVClipboardItemView::startTextDrag()
{
    // Qt deletes the drag object when it is done, and the drag owns its mime data, so neither is
    // deleted here.
    auto *drag = new QDrag(this);
    drag->setMimeData(dragMimeData());
    const QImage image = viewCapture();
    drag->setPixmap(QPixmap::fromImage(image));
    drag->exec(Qt::CopyAction);
}
