/*
 * Builds a page that asks whether to keep a phone's photos in sync: a picture, two texts and a row
 * of two buttons, stacked from the top. Setting the phone name rewrites both texts, measures them,
 * stores their heights and lays the page out; a resize lays out again from the stored heights.
 * getFitHeight() returns the height the stack takes and leaves the sizing to its caller. The
 * buttons run blocks supplied from outside.
 */
#include "photos/syncsettings/ZVPhotoSyncConfigView.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "Categories/NSImage+FinderImage.h"
#include "Utils/ZVLogger.h"
#include "Views/Buttons/ZVButton.h"
#include "Views/ZVMultiplineTextField.h"
#include "photos/syncsettings/ZVPhotoSyncCurrentPhone.h"
#include "platform/Localization.h"

namespace {

constexpr int ButtonWidth = 140;
constexpr int ButtonSpace = 20;

} // namespace

ZVPhotoSyncConfigView::ZVPhotoSyncConfigView(QWidget *parent) : ZVCustomDrawBGView(parent)
{
    m_container = new ZVCustomDrawBGView(this);
    m_container->setBackgroundColor(Qt::white);

    m_imageView = new ZVCustomDrawBGView(m_container);
    const QImage picture = NSImageFinderImage::imageNamed(QStringLiteral("Tandemo_同步设置弹窗同步icon_"));
    m_imageView->setDrawBackgroundBlock([picture](QPainter &painter, const QRectF &, const QRectF &bounds) {
        if (picture.isNull())
            return;
        // The largest square that fits, centred across and set at the top: bounds of 80 by 60 give
        // a side of 60 starting at x = 10.
        const qreal side = qMin(bounds.width(), bounds.height());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(bounds.center().x() - side / 2, bounds.top(), side, side), picture);
    });

    m_label1 = new ZVMultiplineTextField(m_container);
    m_label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_label1->setFont(NSFontTypography::zorviaLargePlusFont());
    m_label1->setTextColor(Qt::black);
    m_label1->setMaximumNumberOfLines(0);
    m_label1->setMaximumWidth(LabelMaximumWidth);

    m_label2 = new ZVMultiplineTextField(m_container);
    m_label2->setFont(NSFontTypography::zorviaDataFont());
    m_label2->setTextColor(NSColorTandemoTheme::TDPhotoSyncConfigContentColor());
    m_label2->setMaximumNumberOfLines(0);
    m_label2->setMaximumWidth(LabelMaximumWidth);
    m_label2->setDrawsBackground(false);

    m_buttonsContainer = new QWidget(m_container);
    m_button1 = new ZVButton(m_buttonsContainer);
    m_button1->setTitle(platform::L(QStringLiteral("Later")));
    m_button1->setTarget(this);
    // The action goes by name: renaming clickButton1() means changing this string too, and the
    // compiler won't notice a mismatch.
    m_button1->setAction("clickButton1");
    m_button2 = new ZVButton(m_buttonsContainer);
    m_button2->setTitle(platform::L(QStringLiteral("Enable auto sync")));
    m_button2->setBlue(true);
    m_button2->setTarget(this);
    m_button2->setAction("clickButton2");

    resize(defaultSize());
    // Does the first measuring and layout; the label heights aren't computed before it.
    updateTitle();
}

ZVPhotoSyncConfigView::~ZVPhotoSyncConfigView()
{
    if (m_imageView)
        m_imageView->setDrawBackgroundBlock(nullptr);
}

void ZVPhotoSyncConfigView::setPhoneName(const QString &name)
{
    m_phoneName = name;
    updateTitle();
}

void ZVPhotoSyncConfigView::updateTitle()
{
    // With no name the translated word stands bare; a name such as P1 is put in curly quotes.
    const QString name = m_phoneName.isEmpty() ? platform::L(QStringLiteral("Phone"))
                                               : QStringLiteral("\u201C%1\u201D").arg(m_phoneName);
    m_label1->setStringValue(
        ZVPhotoSyncCurrentPhone::formatted(QStringLiteral("%@ has been connected with Tandemo"), name));
    m_label2->setStringValue(ZVPhotoSyncCurrentPhone::formatted(
        QStringLiteral("Do you need to keep the photos in %@ in sync with the photos in Tandemo? The added and "
                       "deleted photos in phone and Tandemo will affect each other in the next automatic "
                       "synchronisation, which can also be viewed in Tandemo without connecting to the phone"),
        name));
    // Both texts must be set before this point. The heights are stored for layoutContent(), which
    // also runs at each resize; they stay valid there because the label width is fixed at
    // LabelMaximumWidth.
    m_label1Height = qCeil(label1Size().height());
    m_label2Height = qCeil(label2Size().height());
    layoutContent();
}

QSizeF ZVPhotoSyncConfigView::label1Size() const
{
    // Measuring resizes the label itself; the next layoutContent() puts it back in its column.
    m_label1->sizeToFit();
    return m_label1->size();
}

QSizeF ZVPhotoSyncConfigView::label2Size() const
{
    m_label2->sizeToFit();
    return m_label2->size();
}

// Adds up what layoutContent() stacks apart from the two labels, plus 17 below the buttons. A part
// added there has to be added here too.
double ZVPhotoSyncConfigView::fixedHeight() const
{
    return m_imageViewTop + m_imageViewHeight + m_label1Top + m_label2Top + m_buttonsContainerTop +
           m_buttonsContainerHeight + 17;
}

double ZVPhotoSyncConfigView::getFitHeight() const
{
    const QSizeF size2 = label2Size();
    const QSizeF size1 = label1Size();
    ZVLogger::debug(QStringLiteral("label1Size.height ===== %1 , label2Size.height ==== %2 ")
                        .arg(size1.height(), 0, 'f', 6)
                        .arg(size2.height(), 0, 'f', 6));
    return fixedHeight() + size2.height() + size1.height();
}

void ZVPhotoSyncConfigView::clickButton1()
{
    // A copy: the block may replace itself or close the window.
    if (const std::function<void()> block = m_clickButton1Block)
        block();
}

void ZVPhotoSyncConfigView::clickButton2()
{
    // Copied for the same reason as in clickButton1(); with no block set the click does nothing.
    if (const std::function<void()> block = m_clickButton2Block)
        block();
}

void ZVPhotoSyncConfigView::resizeEvent(QResizeEvent *event)
{
    ZVCustomDrawBGView::resizeEvent(event);
    layoutContent();
}

// Walks down from the top, y being the upper edge of the next part. The view's height isn't
// consulted, so spare height ends up below the buttons. The button row is 2 * 140 + 20 = 300 wide:
// in a view 420 wide it starts at x = 60, and the second button at 160 within the row, which is
// 220 in the view.
void ZVPhotoSyncConfigView::layoutContent()
{
    m_container->setGeometry(rect());
    const int w = width();
    int y = m_imageViewTop;
    m_imageView->setGeometry((w - m_imageViewHeight) / 2, y, m_imageViewHeight, m_imageViewHeight);
    y += m_imageViewHeight + m_label1Top;
    m_label1->setGeometry((w - LabelMaximumWidth) / 2, y, LabelMaximumWidth, m_label1Height);
    y += m_label1Height + m_label2Top;
    m_label2->setGeometry((w - LabelMaximumWidth) / 2, y, LabelMaximumWidth, m_label2Height);
    y += m_label2Height + m_buttonsContainerTop;
    const int rowWidth = 2 * ButtonWidth + ButtonSpace;
    m_buttonsContainer->setGeometry((w - rowWidth) / 2, y, rowWidth, m_buttonsContainerHeight);
    m_button1->setGeometry(0, 0, ButtonWidth, m_buttonsContainerHeight);
    m_button2->setGeometry(ButtonWidth + ButtonSpace, 0, ButtonWidth, m_buttonsContainerHeight);
}
