/*
 * Lays out one panel from computed rectangles and fills it through setters. Each rule starts from
 * boxRect() and builds on the one before: picture, title column, explanation, link; the button,
 * the gear and the code are measured from the box's lower edge. Setting the title or the
 * explanation, putting a removed link back and resizing all end in relayout(), which works the
 * rectangles out again and converts them in place(). One shared function formats the explanation
 * both for showing and for measuring, so the field's height follows the text.
 */
#include "window/TDMasterAuthInfoView.h"

#include "Categories/NSAttributedString+Hyperlink.h"
#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSColor+VTExtension.h"
#include "Categories/NSFont+Typography.h"
#include "Categories/NSImage+FinderImage.h"
#include "Categories/NSMutableParagraphStyle+ZVStyle.h"
#include "Views/Buttons/ZVButton.h"
#include "Views/ZVHyperlinkTextField.h"
#include "platform/Geometry.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <cmath>

namespace {

// Starting frames in bottom-left terms for a 1024 x 640 panel. The relayout() that ends the
// constructor replaces their positions, but the sizes of the gear and of the code's frame last,
// because authGearRect() and apkQrcodeBodorViewRect() read them back from the widgets.
const QRectF TitleMadeWith(0, 387, 530, 35);
const QRectF GearMadeWith(476, 191, TDMasterAuthInfoView::Gear::Side, TDMasterAuthInfoView::Gear::Side);
const QRectF PictureMadeWith(126, 37, 270, 480);
const QRectF QrFrameMadeWith(420, 170, 140, 140);
constexpr int QrInset = 5;
constexpr qreal HeightLimit = 10000;

// Hidden by its owner; a subview of a panel not yet shown only waits to be shown.
bool isHiddenByOwner(const QWidget *view)
{
    // A new child widget reports isHidden() until it is first shown, so that test alone would
    // leave it out of the first layout. The attribute is set only once show() or hide() has been
    // called on it.
    return view->isHidden() && view->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

// Cut towards zero to a whole number.
qreal cut(qreal value)
{
    return std::trunc(value);
}

// The explanation's colour: the platform's text colour of a disabled control.
QColor disabledControlTextColor()
{
    return QColor::fromRgbF(0, 0, 0, 0.5);
}

// The explanation as laid out: its font, colour and 6 points between lines,
// wrapped by words at the width.
void fillInfoDocument(QTextDocument &document, const QString &text, qreal width)
{
    document.setDocumentMargin(0);
    document.setDefaultFont(NSFontTypography::zorviaAuthInfoFont());
    document.setTextWidth(width);
    // The text goes in before any format is merged, since setPlainText() replaces the content
    // together with its formats. Markup characters in it stay text and are escaped by toHtml().
    document.setPlainText(text);
    QTextCursor cursor(&document);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat block;
    block.setLineHeight(TDMasterAuthInfoView::InfoLineSpacing, QTextBlockFormat::LineDistanceHeight);
    cursor.mergeBlockFormat(block);
    QTextCharFormat characters;
    characters.setForeground(disabledControlTextColor());
    cursor.mergeCharFormat(characters);
}

} // namespace

// ---------------------------------------------------------------------------
// The gear
// ---------------------------------------------------------------------------

TDMasterAuthInfoView::Gear::Gear(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // One spoke further every twelfth of a second: a turn a second.
    m_timer.setInterval(83);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % 12;
        update();
    });
}

void TDMasterAuthInfoView::Gear::startAnimation()
{
    // QTimer::start() on a running timer begins the interval anew, so repeated calls would hold
    // back the next step. m_step is not reset: the gear goes on from where it stopped.
    if (!m_timer.isActive())
        m_timer.start();
    update();
}

void TDMasterAuthInfoView::Gear::stopAnimation()
{
    m_timer.stop();
    update();
}

void TDMasterAuthInfoView::Gear::setDisplayedWhenStopped(bool displayed)
{
    m_displayedWhenStopped = displayed;
    update();
}

void TDMasterAuthInfoView::Gear::paintEvent(QPaintEvent *)
{
    if (!isAnimating() && !m_displayedWhenStopped)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const qreal outer = std::min(width(), height()) / 2.0;
    // With the origin at the centre each spoke is the same upright line, and rotate(30) turns the
    // next one. A 14-point gear has outer = 7, so a spoke runs from 3.15 to 6.3 above the centre.
    painter.translate(centre);
    for (int spoke = 0; spoke < 12; ++spoke) {
        // The leading spoke is darkest, the ones behind it fade.
        const int age = (m_step - spoke + 12) % 12;
        // At m_step 3, spoke 3 has age 0 and alpha 1, spoke 2 has age 1 and alpha 12/13, spoke 4
        // has age 11 and alpha 2/13. The + 12 above keeps the remainder from going negative.
        QColor colour(0x45, 0x47, 0x4b);
        colour.setAlphaF(isAnimating() ? 1.0 - age / 13.0 : 0.35);
        painter.setPen(QPen(colour, outer / 4.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -outer * 0.45), QPointF(0, -outer * 0.9));
        painter.rotate(30);
    }
}

// ---------------------------------------------------------------------------
// The panel
// ---------------------------------------------------------------------------

TDMasterAuthInfoView::TDMasterAuthInfoView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("authInfoView"));
    // Sized before the first place(), which converts with the current height().
    resize(1024, 640);

    m_titleField = new QLabel(this);
    m_titleField->setObjectName(QStringLiteral("titleField"));
    m_titleField->setTextFormat(Qt::PlainText);
    m_titleField->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(m_titleField, TitleMadeWith);

    m_infoTextField = new QLabel(this);
    m_infoTextField->setObjectName(QStringLiteral("infoTextField"));
    m_infoTextField->setTextFormat(Qt::RichText);
    m_infoTextField->setWordWrap(true);
    m_infoTextField->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(m_infoTextField, QRectF(0, TitleMadeWith.y() - 20, 434, 360));

    // Not placed here: as a child of the panel it already counts as a link in hasLink(), so the
    // closing relayout() gives it its frame.
    m_linkTextField = new ZVHyperlinkTextField(this);
    m_linkTextField->setObjectName(QStringLiteral("linkTextField"));

    m_authYesButton = new ZVButton(this);
    m_authYesButton->setObjectName(QStringLiteral("authYesButton"));
    place(m_authYesButton, QRectF(TitleMadeWith.x(), TitleMadeWith.y() - 20 - 59, 88, 39));

    m_authGear = new Gear(this);
    m_authGear->setObjectName(QStringLiteral("authGear"));
    m_authGear->setDisplayedWhenStopped(false);
    place(m_authGear, GearMadeWith);

    m_autoImageView = new QLabel(this);
    m_autoImageView->setObjectName(QStringLiteral("autoImageView"));
    m_autoImageView->setAlignment(Qt::AlignCenter);
    place(m_autoImageView, PictureMadeWith);

    m_apkQrcodeBodorView = new QFrame(this);
    m_apkQrcodeBodorView->setObjectName(QStringLiteral("apkQrcodeBodorView"));
    // A 1-point frame of white 0.92 with rounded corners around the code.
    m_apkQrcodeBodorView->setStyleSheet(
        QStringLiteral("#apkQrcodeBodorView { border: 1px solid rgb(235, 235, 235); border-radius: 3px; }"));
    place(m_apkQrcodeBodorView, QrFrameMadeWith);

    // A child of the frame, so it moves along and the layout never touches it. An inset of 5 on
    // each side of 140 leaves 130 x 130 for the code.
    m_apkQrcodeView = new QLabel(m_apkQrcodeBodorView);
    m_apkQrcodeView->setObjectName(QStringLiteral("apkQrcodeView"));
    m_apkQrcodeView->setScaledContents(true);
    m_apkQrcodeView->setGeometry(QrInset, QrInset, int(QrFrameMadeWith.width()) - 2 * QrInset,
                                 int(QrFrameMadeWith.height()) - 2 * QrInset);

    relayout();
}

TDMasterAuthInfoView::~TDMasterAuthInfoView()
{
    // A removed link field has no parent to take it along.
    if (m_linkTextField && m_linkTextField->parentWidget() != this)
        delete m_linkTextField.data();
}

void TDMasterAuthInfoView::place(QWidget *view, const QRectF &frame)
{
    // The layout rules yield whole numbers, so toRect() has nothing to round. In a 640-high panel
    // a title at y 420, 35 high, gets its top at 640 - 420 - 35 = 185.
    view->setGeometry(platform::Geometry::flipped(frame, height()).toRect());
}

QRectF TDMasterAuthInfoView::frameOf(const QWidget *view) const
{
    return platform::Geometry::flipped(QRectF(view->geometry()), height());
}

void TDMasterAuthInfoView::setTitleValue(const QString &title)
{
    QPalette palette = m_titleField->palette();
    palette.setColor(QPalette::WindowText, NSColorVTExtension::colorWithHex(QStringLiteral("45474b")));
    m_titleField->setPalette(palette);
    // One line, as wide as the column: a title too long for it is set
    // smaller rather than cut off (down to the explanation's size).
    QFont font = NSFontTypography::zorviaAuthTitleFont();
    // The column is 411 wide at any panel size (726 - 20 - 270 - 15 - 10), so the fit made here
    // still holds after a resize. The loop needs fonts sized in pixels: pixelSize() is -1 for a
    // font set in points.
    const qreal width = titleFieldRect().width();
    const int smallest = NSFontTypography::zorviaAuthInfoFont().pixelSize();
    while (font.pixelSize() > smallest && QFontMetricsF(font).horizontalAdvance(title) > width)
        font.setPixelSize(font.pixelSize() - 1);
    m_titleField->setFont(font);
    m_titleField->setText(title);
    relayout();
}

QString TDMasterAuthInfoView::titleValue() const
{
    return m_titleField->text();
}

void TDMasterAuthInfoView::setInfoValue(const QString &info)
{
    m_infoValue = info;
    QTextDocument document;
    fillInfoDocument(document, info, titleFieldRect().width());
    // QLabel has no line spacing setting for plain text, so the formatted document is handed over
    // as HTML. Empty text is passed as an empty string, because toHtml() of an empty document
    // still returns markup.
    m_infoTextField->setText(info.isEmpty() ? QString() : document.toHtml());
    relayout();
}

qreal TDMasterAuthInfoView::infoTextHeightForWidth(qreal width) const
{
    // An empty document would still measure one line high.
    if (m_infoValue.isEmpty())
        return 0;
    QTextDocument document;
    fillInfoDocument(document, m_infoValue, width);
    return std::min(HeightLimit, document.size().height());
}

void TDMasterAuthInfoView::setLinkValueWithUrl(const QString &text, const QString &url)
{
    if (text.isEmpty() || url.isEmpty()) {
        if (m_linkTextField->parentWidget() == this) {
            // The field is detached, not deleted, so a later call can reuse it; until then the
            // destructor answers for it. It is hidden first, as a widget without a parent is a
            // window of its own.
            m_linkTextField->hide();
            m_linkTextField->setParent(nullptr);
        }
        return;
    }
    ZVParagraphStyle paragraph = NSMutableParagraphStyleZVStyle::defaultZorviaParagraphStyle();
    paragraph.alignment = Qt::AlignLeft;
    ZVAttributedString value(text, {{NSFontAttributeName, NSFontTypography::zorviaAuthLinkFont()},
                                    {NSForegroundColorAttributeName, NSColorTandemoTheme::TDLinkTextColor()},
                                    {NSParagraphStyleAttributeName, QVariant::fromValue(paragraph)},
                                    {NSUnderlineStyleAttributeName, 1}});
    m_linkTextField->setAttributedStringValue(
        NSAttributedStringHyperlink::hyperlinkFromattributedStringWithURL(value, QUrl(url)));
    if (m_linkTextField->parentWidget() != this) {
        // setParent() leaves the widget hidden, hence the show() below. Only this path needs a
        // relayout: the link's frame has a fixed size, so new text in an attached field moves
        // nothing.
        m_linkTextField->setParent(this);
        relayout();
    }
    m_linkTextField->show();
}

bool TDMasterAuthInfoView::hasLink() const
{
    return m_linkTextField && m_linkTextField->parentWidget() == this;
}

QString TDMasterAuthInfoView::linkValue() const
{
    return hasLink() ? m_linkTextField->stringValue() : QString();
}

QString TDMasterAuthInfoView::linkURL() const
{
    if (!hasLink())
        return {};
    const QVariant link = m_linkTextField->attributedStringValue().attributesAtIndex(0).value(NSLinkAttributeName);
    return link.canConvert<QUrl>() ? link.toUrl().toString() : link.toString();
}

void TDMasterAuthInfoView::setImageName(const QString &name)
{
    m_imageName = name;
    m_image = name.isEmpty() ? QImage() : NSImageFinderImage::imageNamed(name);
    if (m_image.isNull()) {
        m_autoImageView->clear();
        return;
    }
    QImage shown = m_image;
    const QSizeF area = PictureMadeWith.size();
    // Compared in points but scaled in pixels: 1080 x 1920 pixels at ratio 2 count as 540 x 960,
    // too large for 270 x 480, and are reduced to 540 x 960 pixels. m_image keeps the unscaled
    // picture.
    if (shown.deviceIndependentSize().width() > area.width() || shown.deviceIndependentSize().height() > area.height())
        shown = shown.scaled((area * shown.devicePixelRatio()).toSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_autoImageView->setPixmap(QPixmap::fromImage(shown));
}

void TDMasterAuthInfoView::setQrcodeImage(const QImage &image)
{
    m_qrcodeImage = image;
    m_apkQrcodeView->setPixmap(QPixmap::fromImage(image));
}

QRectF TDMasterAuthInfoView::boxRect() const
{
    // At 1024 x 640 this is (149, 57, 726, 526). In a panel smaller than the box x or y turns
    // negative and the box sticks out on both sides.
    return QRectF(cut((width() - BoxWidth) / 2.0), cut((height() - BoxHeight) / 2.0), BoxWidth, BoxHeight);
}

QRectF TDMasterAuthInfoView::autoImageViewRect() const
{
    const QRectF box = boxRect();
    return QRectF(box.x() + 20, cut((BoxHeight - 480) / 2.0 + box.y()), 270, 480);
}

QRectF TDMasterAuthInfoView::titleFieldRect() const
{
    const QRectF box = boxRect();
    const QRectF picture = autoImageViewRect();
    const qreal x = picture.x() + picture.width() + 15;
    // At 1024 x 640: x = 169 + 270 + 15 = 454, y = 263 + 57 + 100 = 420, width = 149 + 726 - 454 -
    // 10 = 411.
    return QRectF(x, cut(BoxHeight / 2.0 + box.y() + 100), cut(box.x() + BoxWidth - x - 10), 35);
}

QRectF TDMasterAuthInfoView::infoTextFieldRect() const
{
    const QRectF title = titleFieldRect();
    // A text measuring 40 gives a field of 68, and with the title at 420 its y is 420 - 68 - 20 =
    // 332. A longer text therefore moves the link below it further down.
    const qreal height = cut(infoTextHeightForWidth(title.width()) + 28);
    return QRectF(title.x(), cut(title.y() - height - 20), title.width(), height);
}

QRectF TDMasterAuthInfoView::linkTextFieldRect() const
{
    const QRectF info = infoTextFieldRect();
    return QRectF(cut(info.x()), cut(info.y() - 40), 200, 35);
}

QRectF TDMasterAuthInfoView::authYesButtonRect() const
{
    const QRectF title = titleFieldRect();
    const qreal y = boxRect().y() + 66;
    // The button sizes itself to its title each time the rule is worked
    // out; a hidden button keeps the frame it had.
    const QRect before = m_authYesButton->geometry();
    m_authYesButton->sizeToFit();
    const qreal width = m_authYesButton->width();
    if (isHiddenByOwner(m_authYesButton))
        m_authYesButton->setGeometry(before);
    return QRectF(title.x(), y, cut(width), 39);
}

QRectF TDMasterAuthInfoView::authGearRect() const
{
    const QRectF button = authYesButtonRect();
    return QRectF(button.x() + button.width() + 10, button.y() + 13, m_authGear->width(), m_authGear->height());
}

QRectF TDMasterAuthInfoView::apkQrcodeBodorViewRect() const
{
    const QRectF title = titleFieldRect();
    // Worked out from the box and not through authYesButtonRect(), which would resize the button
    // as a side effect.
    const qreal buttonY = boxRect().y() + 66;
    return QRectF(title.x(), buttonY + 39 + 13, m_apkQrcodeBodorView->width(), m_apkQrcodeBodorView->height());
}

void TDMasterAuthInfoView::resizeSubviewsWithOldSize(const QSizeF &oldSize)
{
    Q_UNUSED(oldSize);
    place(m_autoImageView, autoImageViewRect());
    place(m_titleField, titleFieldRect());
    place(m_infoTextField, infoTextFieldRect());
    if (hasLink())
        place(m_linkTextField, linkTextFieldRect());
    if (!isHiddenByOwner(m_apkQrcodeBodorView))
        place(m_apkQrcodeBodorView, apkQrcodeBodorViewRect());
    if (!isHiddenByOwner(m_authYesButton))
        place(m_authYesButton, authYesButtonRect());
    if (!isHiddenByOwner(m_authGear))
        place(m_authGear, authGearRect());
}

void TDMasterAuthInfoView::relayout()
{
    resizeSubviewsWithOldSize(QSizeF(size()));
}

void TDMasterAuthInfoView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}
