/*
 * Builds one attributed line from two translated strings, the second carrying link attributes, and
 * places it with an icon on a strip. The constructor fixes the sizes and the vertical position;
 * layoutStrip() then works out the horizontal positions from the current width, there and on each
 * resize. Painting covers the background and a line along the top edge.
 */
#include "connect/ZVIntroUSBView.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "Categories/NSImage+FinderImage.h"
#include "Views/ZVHyperlinkTextField.h"
#include "connect/ZVIntroText.h"
#include "platform/Localization.h"

#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QUrl>
#include <cmath>

QString ZVIntroUSBView::troubleshootingURL()
{
    return QStringLiteral("https://bbs.orvello.com/forum.php?mod=viewthread&tid=408645&extra=page%3D1");
}

ZVIntroUSBView::ZVIntroUSBView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ZVIntroUSBView"));
    const QFont font = NSFontTypography::zorviaSidebarFont();
    const QString plain = platform::L(QStringLiteral("Connect Your Phone via USB Cable"));
    const QString link = platform::L(QStringLiteral("Wireless Can't Connect?"));
    ZVAttributedString text(plain + link);
    // The ranges follow the lengths of the translated strings, so the link begins where the plain
    // part ends in whatever language is loaded.
    text.addAttributesRange(ZVIntroText::plainAttributes(font, NSColorTandemoTheme::TDControlTextColor()), 0,
                            plain.size());
    text.addAttributesRange(
        ZVIntroText::linkAttributes(font, NSColorTandemoTheme::TDLinkTextColor(), QUrl(troubleshootingURL())),
        plain.size(), link.size());

    const QSizeF textSize = ZVIntroText::naturalSize(text);
    const int w = width();
    const int h = StripHeight;
    // This x is provisional: the call to layoutStrip() below sets it anew. The icon's size and the
    // field's height stay, as that method reads them back from the widgets.
    const int D = int(std::trunc((w - textSize.width() - 34) * 0.5));
    m_usbImageView = new QLabel(this);
    m_usbImageView->setObjectName(QStringLiteral("usbImageView"));
    m_usbImageView->setPixmap(QPixmap::fromImage(NSImageFinderImage::imageNamed(QStringLiteral("intro_usb"))
                                                     .scaled(34, 34, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    m_usbImageView->setGeometry(D, int(std::trunc(h - 34.0)) / 2, 34, 34);
    m_promptField = new ZVHyperlinkTextField(this);
    m_promptField->setObjectName(QStringLiteral("usbPromptField"));
    m_promptField->setAttributedStringValue(text);
    const int fieldHeight = int(std::ceil(textSize.height()));
    // A text 17 points high gives (46 - 17) / 2 = 14 in whole points.
    m_fieldY = int(std::trunc(h - fieldHeight)) / 2;
    // The field's text area keeps a 2-point margin at each side.
    m_promptField->setGeometry(D + 34, m_fieldY, int(std::ceil(textSize.width())) + 4, fieldHeight);
    layoutStrip();
}

void ZVIntroUSBView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutStrip();
}

void ZVIntroUSBView::layoutStrip()
{
    // With a width of 1035 and a text 300 wide, the field is 304 wide at x = 365 and the icon
    // starts at 365 - 34 + 4 = 335, overlapping the field's left edge by 4 points.
    const QSizeF textSize = ZVIntroText::naturalSize(m_promptField->attributedStringValue());
    const int fieldWidth = int(std::ceil(textSize.width())) + 4;
    const int x = int(std::trunc((width() - fieldWidth) * 0.5));
    m_promptField->setGeometry(x, m_fieldY, fieldWidth, m_promptField->height());
    const QSize icon = m_usbImageView->size();
    m_usbImageView->setGeometry(int(std::trunc(x - icon.width() + 4.0)),
                                int(std::trunc(StripHeight - icon.height())) / 2, icon.width(), icon.height());
}

void ZVIntroUSBView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), NSColorTandemoTheme::TDMasterSidebarBgColor());
    // Drawn after the background, which would otherwise paint over it.
    painter.fillRect(QRect(0, 0, width(), 1), NSColorTandemoTheme::TDMasterBottombarLineColor());
}
