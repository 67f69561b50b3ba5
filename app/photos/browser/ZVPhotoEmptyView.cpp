/*
 * Builds the panel's parts once in the constructor and then only switches, measures and places
 * them. setStyle picks the texts and which parts are hidden, measures the message at the current
 * width and stores its height in m_tipHeight. layoutParts turns that height and the fixed
 * distances into geometry, and runs after construction, after setStyle and on each resize. Clicks
 * come back through connectAction, which hands the view to the stored callback.
 */
#include "photos/browser/ZVPhotoEmptyView.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "Categories/NSImage+FinderImage.h"
#include "Utils/ZVLogger.h"
#include "Views/Buttons/ZVButton.h"
#include "Views/ZVCustomDrawBGView.h"
#include "Views/ZVMultiplineTextField.h"
#include "Views/ZVTextField.h"
#include "Views/ZVViewDrawing.h"
#include "platform/Localization.h"

#include <QLabel>
#include <cmath>

namespace {

constexpr qreal kPictureToTitle = 25;
constexpr qreal kTitleHeight = 20;
constexpr qreal kMessageInset = 50;
constexpr qreal kMessageTop = 25;
constexpr qreal kButtonTop = 25;
constexpr QSizeF kButtonSize(100, 30);

} // namespace

ZVPhotoEmptyView::ZVPhotoEmptyView(QWidget *parent) : QWidget(parent)
{
    // The size is taken in device-independent units, so a high-resolution picture takes up its
    // point size. A missing picture counts as 0 by 0 and leaves a content height of 45, the gap
    // plus the title.
    const QImage picture = NSImageFinderImage::imageNamed(QStringLiteral("Tandemo_empty_icon_"));
    m_pictureSize = picture.isNull() ? QSizeF(0, 0) : picture.deviceIndependentSize();
    m_contentViewHeight = m_pictureSize.height() + kPictureToTitle + kTitleHeight;

    m_topSpace = new QWidget(this);
    m_topSpace->setObjectName(QStringLiteral("topSpace"));
    m_contentView = new ZVCustomDrawBGView(this);
    m_imageView = new QLabel(m_contentView);
    m_imageView->setScaledContents(true);
    m_imageView->setPixmap(QPixmap::fromImage(picture));

    m_titleField = new ZVTextField(m_contentView);
    m_titleField->setBordered(false);
    m_titleField->setEditable(false);
    m_titleField->setAlignment(Qt::AlignHCenter);
    m_titleField->setFont(NSFontTypography::zorviaLoadingFont());
    m_titleField->setTextColor(NSColorTandemoTheme::TDPhotoEmptyTitleColor());
    m_titleField->setStringValue(platform::L(QStringLiteral("EmptyPhotos")));

    m_tipTf1 = new ZVMultiplineTextField(this);
    m_tipTf1->setDrawsBackground(true);
    m_tipTf1->setBordered(false);
    m_tipTf1->setEditable(false);
    m_tipTf1->setAlignment(Qt::AlignHCenter);
    m_tipTf1->setTextColor(NSColorTandemoTheme::TDIntroTextLightGrayColor());
    m_tipTf1->setFont(NSFontTypography::zorviaIntroFont());
    m_tipTf1->setStringValue(platform::L(QStringLiteral("EmptyPhotoUnconnectedMsg")));

    m_button = new ZVButton(this);
    m_button->setTitle(platform::L(QStringLiteral("Connect Phone")));
    m_button->setImage(QImage());
    // The button reaches its handler through the name given here as text, so renaming
    // connectAction means changing this string too; it is declared Q_INVOKABLE for that reason.
    m_button->setTarget(this);
    m_button->setAction(QByteArrayLiteral("connectAction"));

    m_bottomSpace = new QWidget(this);
    m_bottomSpace->setObjectName(QStringLiteral("bottomSpace"));
    // The first layout uses the default message height of 80, since nothing is measured until
    // setStyle runs.
    layoutParts();
}

ZVPhotoEmptyView::~ZVPhotoEmptyView() = default;

// Styles may follow each other in any order, so each known one sets the visibility of both the
// message and the button. Texts are set only for parts that the style shows.
void ZVPhotoEmptyView::setStyle(qint64 style)
{
    switch (style) {
    case 0:
        // The message keeps its last text while hidden and is still measured below, so its height
        // goes on counting in the layout.
        m_tipTf1->setHidden(true);
        m_button->setHidden(true);
        break;
    case 1:
        m_tipTf1->setHidden(false);
        m_tipTf1->setStringValue(platform::L(QStringLiteral("EmptyPhotoConnectedSyncedMsg")));
        m_button->setHidden(true);
        break;
    case 2:
        // A phone is connected and automatic sync is off: say so, whatever
        // the style before it showed.
        m_tipTf1->setHidden(false);
        m_tipTf1->setStringValue(platform::L(QStringLiteral("EmptyPhotoConnectedSyncOffMsg")));
        m_button->setHidden(false);
        m_button->setTitle(platform::L(QStringLiteral("To set up")));
        break;
    case 3:
        m_tipTf1->setHidden(false);
        m_tipTf1->setStringValue(platform::L(QStringLiteral("EmptyPhotoUnconnectedMsg")));
        m_button->setHidden(false);
        m_button->setTitle(platform::L(QStringLiteral("Connect Phone")));
        break;
    default:
        break;
    }
    if (style >= 0 && style <= 3)
        m_style = style;

    // Measured at the width the message has now; a later resize keeps this height.
    const qreal width = std::max<qreal>(0, this->width() - 2 * kMessageInset);
    // The field gets the same width limit that the measurement below uses, so its lines should
    // break where they were measured. In a view narrower than 100 points this limit is 0 instead
    // of negative.
    m_tipTf1->setMaximumWidth(width);
    const std::optional<ZVAttributedString> text = m_tipTf1->attributedStringValue();
    // Rounding up keeps a fraction of a line from being cut off: a measured 33.2 reserves 34. A
    // field without text reserves nothing.
    m_tipHeight = text ? std::ceil(ZVViewDrawing::attributedBoundingSize(*text, width).height()) : 0;
    layoutParts();
}

void ZVPhotoEmptyView::connectAction(QObject *)
{
    ZVLogger::debug(QStringLiteral("photo empty view: button clicked in style %1").arg(m_style));
    if (m_buttonAction)
        m_buttonAction(this);
}

void ZVPhotoEmptyView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

void ZVPhotoEmptyView::layoutParts()
{
    // Everything is placed from the top down, each part from the bottom of the one before. For a
    // picture 100 high the content is 145, and with a message of 80 the group is 145 + 25 + 80 +
    // 25 + 30 = 305. In a view 505 high that leaves 100 above, the message at 270, the button from
    // 375 to 405 and 100 below.
    const qreal width = this->width();
    const qreal height = this->height();
    const qreal group = m_contentViewHeight + kMessageTop + m_tipHeight + kButtonTop + kButtonSize.height();
    // The two spacers share what the group leaves, so it sits in the middle.
    const qreal space = (height - group) / 2;
    const qreal centreX = width / 2;

    m_topSpace->setGeometry(QRectF(centreX - 0.5, 0, 1, space).toRect());
    const QRectF content(centreX - m_pictureSize.width() / 2, space, m_pictureSize.width(), m_contentViewHeight);
    m_contentView->setGeometry(content.toRect());
    m_imageView->setGeometry(QRectF(0, 0, content.width(), m_pictureSize.height()).toRect());
    // The title takes the last 20 points of the content, which leaves the 25-point gap under the
    // picture. Its coordinates are relative to m_contentView, its parent.
    m_titleField->setGeometry(QRectF(0, content.height() - kTitleHeight, content.width(), kTitleHeight).toRect());

    const QRectF message(kMessageInset, content.bottom() + kMessageTop, std::max<qreal>(0, width - 2 * kMessageInset),
                         m_tipHeight);
    m_tipTf1->setGeometry(message.toRect());
    const QRectF button(message.center().x() - kButtonSize.width() / 2, message.bottom() + kButtonTop,
                        kButtonSize.width(), kButtonSize.height());
    m_button->setGeometry(button.toRect());
    m_bottomSpace->setGeometry(QRectF(centreX - 0.5, button.bottom(), 1, std::max<qreal>(0, space)).toRect());
}
