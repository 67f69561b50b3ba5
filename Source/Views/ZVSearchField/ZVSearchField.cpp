/*
 * Draws a capsule-shaped search box around a QLineEdit and runs its caret blink. The cell's static
 * functions compute the icon and text rectangles, and the field uses them both for painting and
 * for the line edit's text margins. While an editor is set, the style hides the line edit's own
 * caret. The blink timer flips a flag, paintEvent() has the editor draw the caret while that flag
 * is on, and turning it off makes the editor request a redraw. An editor can be shared, so a field
 * makes itself its client view on gaining focus and lets go on losing it.
 */
#include "Views/ZVSearchField/ZVSearchField.h"
#include "Views/ZVSearchField/ZVSearchFieldEditor.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSColor+VTExtension.h"
#include "Categories/NSFont+Typography.h"
#include "Categories/NSImage+FinderImage.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyleHints>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <cmath>

namespace {

constexpr qreal kSearchIconSize = 16;

// A thin caret, or none from the line edit itself while the field's editor
// draws it.
class SearchFieldStyle : public QProxyStyle
{
public:
    // The caret width depends on the widget passed in: 0 for a search field that has an editor, 1
    // for a search field without one and for any other or null widget. Other metrics go to the
    // underlying style.
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_TextCursorWidth) {
            const auto *field = qobject_cast<const ZVSearchField *>(widget);
            return field && field->fieldEditor() ? 0 : 1;
        }
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

QImage ZVSearchFieldCell::searchImage()
{
    return NSImageFinderImage::imageNamed(QStringLiteral("TDC搜索_搜索icon"));
}

QImage ZVSearchFieldCell::cancelImage(bool pressed)
{
    return NSImageFinderImage::imageNamed(pressed ? QStringLiteral("TDC搜索_搜索框关闭icon_pressed")
                                                  : QStringLiteral("TDC搜索_搜索框关闭icon_normal"));
}

QColor ZVSearchFieldCell::textColor()
{
    return NSColorTandemoTheme::colorString(QStringLiteral("9a000000"));
}

// Centres the icon vertically, rounding down to a whole point. In bounds of 200 by 24 at the
// origin, x is 5 + 1 = 6 and y is floor((24 - 16) / 2) = 4.
QRectF ZVSearchFieldCell::searchButtonRectForBounds(const QRectF &bounds)
{
    const QRectF base(bounds.x() + 5, bounds.y() + std::floor((bounds.height() - kSearchIconSize) / 2), kSearchIconSize,
                      kSearchIconSize);
    return base.translated(1, 0);
}

// Mirrors the search icon at the right edge, then moves 4 further in. In bounds 200 wide, x is 200
// - 5 - 16 - 4 = 175, so the icon ends at 191.
QRectF ZVSearchFieldCell::cancelButtonRectForBounds(const QRectF &bounds)
{
    const QRectF base(bounds.right() - 5 - kSearchIconSize,
                      bounds.y() + std::floor((bounds.height() - kSearchIconSize) / 2), kSearchIconSize,
                      kSearchIconSize);
    return base.translated(-4, 0);
}

// Keeps the text clear of both icons. In bounds 200 wide, side is 25, the base runs from 25 for
// 150, and the result starts at 29 with width 144. It ends at 173, 2 before the clear icon. The
// max() calls keep the width from going negative in a very narrow field.
QRectF ZVSearchFieldCell::searchTextRectForBounds(const QRectF &bounds)
{
    const qreal side = 5 + kSearchIconSize + 4;
    const QRectF base(bounds.x() + side, bounds.y(), std::max<qreal>(0, bounds.width() - 2 * side), bounds.height());
    return QRectF(base.x() + 4, base.y(), std::max<qreal>(0, base.width() - 6), base.height());
}

QRectF ZVSearchFieldCell::capsuleRect(const QRectF &controlBounds)
{
    return controlBounds.adjusted(1, 0.5, -1, -0.5);
}

void ZVSearchFieldCell::drawBackgroundInRect(QPainter &painter, const QRectF &, const QRectF &controlBounds)
{
    const QRectF r = capsuleRect(controlBounds);
    QPainterPath capsule;
    capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(capsule, Qt::white);
    // A faint inner shadow along the top edge, 1 down with a 3-point blur.
    painter.setClipPath(capsule);
    // The three rings are offset by -1, 0 and 1, with opacity 0.1, 0.05 and about 0.033. The clip
    // path keeps their strokes inside the capsule.
    for (int i = 0; i < 3; ++i) {
        QPainterPath ring = capsule.translated(0, -1.0 + i);
        painter.strokePath(ring, QPen(NSColorVTExtension::colorWithWhiteAlpha(0, 0.1 / (i + 1)), 1));
    }
    // Clipping ends before the outline is stroked, otherwise the outer half of the line would be
    // cut off.
    painter.setClipping(false);
    painter.strokePath(capsule, QPen(NSColorVTExtension::colorWithHex(QStringLiteral("cdcdcd")), 1));
    painter.restore();
}

ZVSearchField::ZVSearchField(QWidget *parent) : QLineEdit(parent)
{
    auto *style = new SearchFieldStyle;
    // QWidget::setStyle() does not take ownership, so the field is made the parent to have the
    // style deleted with it.
    style->setParent(this);
    setStyle(style);
    setFrame(false);
    setFont(NSFontTypography::zorviaNormalPlusFont());
    setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette palette = this->palette();
    // A transparent base lets the capsule painted beforehand show through behind the text.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, ZVSearchFieldCell::textColor());
    setPalette(palette);

    m_cancelButton = new QToolButton(this);
    // Without focus of its own, the button leaves the keyboard focus in the field when it is
    // clicked.
    m_cancelButton->setFocusPolicy(Qt::NoFocus);
    m_cancelButton->setAutoRaise(true);
    m_cancelButton->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    m_cancelButton->setIcon(QIcon(QPixmap::fromImage(ZVSearchFieldCell::cancelImage(false))));
    m_cancelButton->setIconSize(QSize(int(kSearchIconSize), int(kSearchIconSize)));
    m_cancelButton->setCursor(Qt::ArrowCursor);
    // The field starts empty; from here on the textChanged connection decides whether the button
    // shows.
    m_cancelButton->hide();
    connect(m_cancelButton, &QToolButton::pressed, this,
            [this] { m_cancelButton->setIcon(QIcon(QPixmap::fromImage(ZVSearchFieldCell::cancelImage(true)))); });
    connect(m_cancelButton, &QToolButton::released, this,
            [this] { m_cancelButton->setIcon(QIcon(QPixmap::fromImage(ZVSearchFieldCell::cancelImage(false)))); });
    connect(m_cancelButton, &QToolButton::clicked, this, &ZVSearchField::cancelSearch);
    connect(this, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_cancelButton->setVisible(!text.isEmpty()); });
    connect(this, &QLineEdit::returnPressed, this, [this] { Q_EMIT searchFieldSearch(text()); });
    // Like any text editor, the caret shows at once after each move or edit.
    connect(this, &QLineEdit::cursorPositionChanged, this, [this] {
        // Text set by code also moves the cursor, and an unfocused field must not start blinking.
        if (hasFocus())
            restartBlinking();
    });
    connect(&m_blinkTimer, &QTimer::timeout, this, &ZVSearchField::blink);
    setFieldEditor(ZVSearchFieldEditor::sharedEditor());
    layoutIcons();
}

// A focused field hands itself to the new editor at once, since no focus event will follow to do
// it. The editor is not owned, and null is allowed.
void ZVSearchField::setFieldEditor(ZVSearchFieldEditor *editor)
{
    m_fieldEditor = editor;
    if (editor && hasFocus())
        editor->setClientView(this);
    update();
}

QRectF ZVSearchField::insertionPointRect() const
{
    // The line edit's cursor area is 5 points either side of the caret.
    const QRect area = cursorRect();
    // The field's own style reports 0 or 1 as the caret width, so the style beneath the proxy is
    // asked for the platform's value.
    const auto *proxy = qobject_cast<const QProxyStyle *>(style());
    const QStyle *platform = proxy ? proxy->baseStyle() : style();
    const int width = platform->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this);
    return QRectF(area.left() + 5, area.top(), std::max(1, width), area.height());
}

// Shows the caret at once and starts a full phase. The flash time covers one on and one off phase,
// so 1000 ms gives a 500 ms timer. A time of zero or less stops the timer and leaves the caret
// steadily on.
void ZVSearchField::restartBlinking()
{
    m_insertionPointOn = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (flash > 0)
        m_blinkTimer.start(flash / 2);
    else
        m_blinkTimer.stop();
    update();
}

void ZVSearchField::blink()
{
    m_insertionPointOn = !m_insertionPointOn;
    if (!m_fieldEditor) {
        update();
        return;
    }
    // Turning on repaints just the caret's rectangle, and paintEvent() then draws it. Turning off
    // passes a null painter, because no paint is in progress; the editor only asks its client view
    // to redraw.
    if (m_insertionPointOn)
        update(insertionPointRect().toAlignedRect());
    else
        m_fieldEditor->drawInsertionPointInRectColorTurnedOn(nullptr, insertionPointRect(),
                                                             m_fieldEditor->insertionPointColor(), false);
}

void ZVSearchField::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // The client view has to be this field before blinking starts, since the editor redraws that
    // view when the caret turns off.
    if (m_fieldEditor)
        m_fieldEditor->setClientView(this);
    restartBlinking();
}

void ZVSearchField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    m_blinkTimer.stop();
    m_insertionPointOn = false;
    // Another field may already have claimed the shared editor, so only this field's own claim is
    // cleared.
    if (m_fieldEditor && m_fieldEditor->clientView() == this)
        m_fieldEditor->setClientView(nullptr);
    update();
}

// clear() comes first, so listeners find the text empty when searchFieldCancel() arrives. If there
// was text, textChanged() has also been sent by then. On an empty field only searchFieldCancel()
// is sent.
void ZVSearchField::cancelSearch()
{
    clear();
    Q_EMIT searchFieldCancel();
}

void ZVSearchField::layoutIcons()
{
    const QRectF bounds(rect());
    const QRectF text = ZVSearchFieldCell::searchTextRectForBounds(bounds);
    // The rectangle becomes margins: a 200-wide field gets 29 at the left and 200 - 173 = 27 at
    // the right.
    setTextMargins(int(text.x()), 0, int(bounds.width() - text.right()), 0);
    m_cancelButton->setGeometry(ZVSearchFieldCell::cancelButtonRectForBounds(bounds).toRect());
}

void ZVSearchField::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    layoutIcons();
}

void ZVSearchField::paintEvent(QPaintEvent *event)
{
    {
        // This painter lives in its own block because it must be finished before
        // QLineEdit::paintEvent() opens another on the same widget.
        QPainter painter(this);
        ZVSearchFieldCell::drawBackgroundInRect(painter, QRectF(event->rect()), QRectF(rect()));
        painter.drawImage(ZVSearchFieldCell::searchButtonRectForBounds(QRectF(rect())),
                          ZVSearchFieldCell::searchImage());
    }
    QLineEdit::paintEvent(event);
    // The caret is painted last so that it lies over the text, and a read-only field shows none.
    if (m_fieldEditor && m_insertionPointOn && hasFocus() && !isReadOnly()) {
        QPainter painter(this);
        m_fieldEditor->drawInsertionPointInRectColorTurnedOn(&painter, insertionPointRect(),
                                                             m_fieldEditor->insertionPointColor(), true);
    }
}
