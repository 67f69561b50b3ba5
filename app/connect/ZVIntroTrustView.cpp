/*
 * Shows two pages with one set of widgets: a picture, a title, an info text and two buttons sit in
 * a fixed area, and whichever show method runs stores its block, rewrites the texts and picture,
 * swaps the visible button and ends in relayout(). The rectangles build on each other from the
 * button row upwards, so a changed height there moves the parts above it. A click runs the stored
 * block, and leaving the page is up to that block.
 */
#include "connect/ZVIntroTrustView.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "Categories/NSImage+FinderImage.h"
#include "Utils/ZVPreferredLanguage.h"
#include "Views/Buttons/ZVButton.h"
#include "platform/Error.h"
#include "platform/Geometry.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"

#include <QLabel>
#include <cmath>

namespace {

constexpr qreal MidWidth = 800;
constexpr qreal MidHeight = 580;

// Plain text format keeps a phone name that looks like markup from being rendered as such. A
// wrapping label starts at the top of its rectangle, so a single line of text stays next to the
// title; a label that does not wrap is centred in its height.
QLabel *makeLabel(QWidget *parent, const QFont &font, const QColor &colour, bool wraps)
{
    auto *label = new QLabel(parent);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter | (wraps ? Qt::AlignTop : Qt::AlignVCenter));
    label->setWordWrap(wraps);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

} // namespace

ZVIntroTrustView::ZVIntroTrustView(QWidget *parent) : ZVIntroView(parent)
{
    setObjectName(QStringLiteral("ZVIntroTrustView"));
    setBgColor(Qt::white);
    // The other widgets are children of this area, so centring the page takes one move in
    // relayout().
    m_midView = new QWidget(this);
    m_midView->resize(int(MidWidth), int(MidHeight));
    m_imageView = new QLabel(m_midView);
    m_imageView->setAlignment(Qt::AlignCenter);
    m_titleField =
        makeLabel(m_midView, NSFontTypography::zorviaAuthTitleFont(), NSColorTandemoTheme::TDControlTextColor(), false);
    m_infoTextField =
        makeLabel(m_midView, NSFontTypography::zorviaAuthInfoFont(), NSColorTandemoTheme::TDCellTextColor(), true);
    m_cancelButton = new ZVButton(m_midView);
    m_cancelButton->setTitle(platform::L(QStringLiteral("Cancel")));
    m_cancelButton->resize(101, 40);
    m_backButton = new ZVButton(m_midView);
    m_backButton->setTitle(platform::L(QStringLiteral("Re-Search")));
    m_backButton->resize(141, 40);
    connect(m_cancelButton, &QAbstractButton::clicked, this, [this] { cancelButtonClick(m_cancelButton); });
    connect(m_backButton, &QAbstractButton::clicked, this, [this] { backButtonClick(m_backButton); });
    relayout();
    // Dropping the blocks also frees what they captured; a later click finds an empty block and
    // does nothing.
    platform::NotificationCenter::defaultCenter().addObserver(this, AppDidEnterMainControllerNotification, nullptr,
                                                              [this](const platform::Notification &) {
                                                                  m_cancelButtonBlock = nullptr;
                                                                  m_backButtonBlock = nullptr;
                                                              });
}

ZVIntroTrustView::~ZVIntroTrustView()
{
    // The observer's lambda captures this, so it must be gone before the view is.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

QRectF ZVIntroTrustView::backButtonRect() const
{
    // (800 - 141) / 2 is 329.5, cut to 329 to keep whole points. Cancel uses the same row, which
    // works because the show methods leave one of the two buttons visible.
    return QRectF(std::trunc((MidWidth - 141) / 2), 15, 141, 40);
}

QRectF ZVIntroTrustView::cancelButtonRect() const
{
    return QRectF(std::trunc((MidWidth - 101) / 2), 15, 101, 40);
}

QRectF ZVIntroTrustView::infoTextFieldRect() const
{
    // The bottom is 15 + 40 + 8 = 63, just above the button row; 40 points stay free at each side,
    // so the width is 720.
    return QRectF(40, std::trunc(backButtonRect().y() + 40 + 8), std::trunc(MidWidth) - 80, 60);
}

QRectF ZVIntroTrustView::titleFieldRect() const
{
    // 63 + 60 + 15 puts the bottom at 138 and the top at 176, where the picture's band begins.
    return QRectF(40, std::trunc(infoTextFieldRect().y() + 60 + 15), std::trunc(MidWidth) - 80, 38);
}

QRectF ZVIntroTrustView::imageViewRect() const
{
    // Centres the picture in the 380 points above the title: a height of 300 gives (380 - 300) / 2
    // + 138 + 38 = 216. With no picture the height is 0 and the rectangle is empty.
    const qreal p = std::trunc(m_pictureHeight);
    return QRectF(0, std::trunc((380 - p) / 2 + titleFieldRect().y() + 38), std::trunc(MidWidth), p);
}

QRectF ZVIntroTrustView::midViewFrame() const
{
    // In a 1035 x 665 view the origin is (117, 42), cut from 117.5 and 42.5. A view smaller than
    // the area gets a negative origin, so the overflow is shared between both sides.
    return QRectF(std::trunc((width() - MidWidth) / 2), std::trunc((height() - MidHeight) / 2), std::trunc(MidWidth),
                  std::trunc(MidHeight));
}

void ZVIntroTrustView::resizeEvent(QResizeEvent *event)
{
    ZVIntroView::resizeEvent(event);
    relayout();
}

// The height given to flipped() is that of the container: this view for midView, 580 for the parts
// inside it. A hidden button keeps its old geometry, so show() has to come before this call.
void ZVIntroTrustView::relayout()
{
    using platform::Geometry::flipped;
    m_midView->setGeometry(flipped(midViewFrame(), height()).toRect());
    m_imageView->setGeometry(flipped(imageViewRect(), MidHeight).toRect());
    m_titleField->setGeometry(flipped(titleFieldRect(), MidHeight).toRect());
    m_infoTextField->setGeometry(flipped(infoTextFieldRect(), MidHeight).toRect());
    if (!m_backButton->isHidden())
        m_backButton->setGeometry(flipped(backButtonRect(), MidHeight).toRect());
    if (!m_cancelButton->isHidden())
        m_cancelButton->setGeometry(flipped(cancelButtonRect(), MidHeight).toRect());
}

// Must run before relayout(), since imageViewRect() reads the height kept here. That height is in
// points: 600 pixels at a device pixel ratio of 2 count as 300.
void ZVIntroTrustView::setPicture(const QString &name)
{
    m_imageName = name;
    const QImage picture = NSImageFinderImage::imageNamed(name);
    m_pictureHeight = picture.isNull() ? 0 : picture.height() / picture.devicePixelRatio();
    m_imageView->setPixmap(picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
}

QString ZVIntroTrustView::fillPhoneTitle(const QString &text, const QString &phoneTitle)
{
    const QString title = phoneTitle.isEmpty() ? QStringLiteral("手机名称") : phoneTitle;
    const qsizetype slot = text.indexOf(QStringLiteral("%@"));
    if (slot < 0)
        return text;
    // For "Unlock %@ now" the slot is 7: the result is "Unlock ", the title, then the text from
    // index 9.
    return text.left(slot) + title + text.mid(slot + 2);
}

QString ZVIntroTrustView::failureTextKey(const platform::Error *error)
{
    // A missing error and a null one both count as code 0, which ends in the general text below.
    // The result is an untranslated key; the caller translates it and then fills in the name, for
    // which the 2049 text has a slot.
    const qint64 code = error && !error->isNull() ? error->code() : 0;
    if (code == 2049)
        return QStringLiteral(
            "%@ refused to trust this computer, connection failed. \n if you continue to connect, try "
            "disconnecting the current connection.");
    if (code == 2051 || code == 2053 || code == 2059)
        return QStringLiteral("connection timeout.");
    return QStringLiteral("Wifi connection failed.");
}

void ZVIntroTrustView::showWaitingPageWithPhoneTitleCancel(const QString &phoneTitle, Block cancel)
{
    m_cancelButtonBlock = std::move(cancel);
    m_titleField->setText(platform::L(QStringLiteral("Please choose to trust the computer in the phone")));
    setPicture(ZVPreferredLanguage::firstIsSimplifiedChinese() ? QStringLiteral("intro_trust_alert")
                                                               : QStringLiteral("intro_trust_alert_en"));
    // Translation comes first, as the key holds the "%@" and not the phone's name.
    m_infoTextField->setText(fillPhoneTitle(
        platform::L(QStringLiteral(
            "Please unlock (%@), and in the phone to choose the “trust”, allowing the computer connected")),
        phoneTitle));
    m_cancelButton->show();
    m_backButton->hide();
    m_cancelButton->update();
    m_backButton->update();
    // Last, because the picture's height and the visible button may both have changed.
    relayout();
}

// The error is read during the call and not kept, so a pointer to the caller's local object is
// enough.
void ZVIntroTrustView::showFailPageWithPhoneTitleWithErrorBack(const QString &phoneTitle, const platform::Error *error,
                                                               Block back)
{
    m_backButtonBlock = std::move(back);
    m_titleField->setText(platform::L(QStringLiteral("Connection Failed")));
    setPicture(QStringLiteral("intro_link_failed"));
    m_infoTextField->setText(fillPhoneTitle(platform::L(failureTextKey(error)), phoneTitle));
    m_cancelButton->hide();
    m_backButton->show();
    m_cancelButton->update();
    m_backButton->update();
    relayout();
}

void ZVIntroTrustView::cancelButtonClick(QObject *)
{
    // A copy runs: the block may hand the view a new one.
    if (Block block = m_cancelButtonBlock)
        block();
}

void ZVIntroTrustView::backButtonClick(QObject *)
{
    // As for Cancel, the local copy keeps the running function alive if the member is replaced or
    // cleared meanwhile.
    if (Block block = m_backButtonBlock)
        block();
}
