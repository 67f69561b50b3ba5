// Renders every control in its usual states to PNG files, so a reviewer can
// look at them: into $TANDEMO_GALLERY_DIR, or build/gallery beside the test
// programs. Each file must be written and show something.
#include "Views/Buttons/ZVCheckboxButton.h"
#include "Views/Buttons/ZVGrayButton.h"
#include "Views/Buttons/ZVImageButton.h"
#include "Views/Buttons/ZVPopupButton/ZVBaseButton.h"
#include "Views/Buttons/ZVRecessedButton.h"
#include "Views/Buttons/ZVSegButton.h"
#include "Views/Buttons/ZVTextButton.h"
#include "Views/ZVAlert.h"
#include "Views/ZVArrowPopover/ZVArrowPopoverWindow.h"
#include "Views/ZVColorView.h"
#include "Views/ZVCustomDrawBGView.h"
#include "Views/ZVEmptyView.h"
#include "Views/ZVMultiplineTextField.h"
#include "Views/ZVNavbarView.h"
#include "Views/ZVPieProgressBar.h"
#include "Views/ZVProgressHUD/ZVProgressHUD.h"
#include "Views/ZVProgressHUD/ZVToastView.h"
#include "Views/ZVRandomColorView.h"
#include "Views/ZVTextField.h"
#include "Views/ZVWhiteView.h"
#include "component/Views/ControlsTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace controlstest;

namespace {

// Scans row by row and stops at the first pixel that differs from the page colour by more than the
// small tolerance. An image without pixels gives false, because the loops never run.
bool showsSomething(const QImage &image, const QColor &page)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!near(image.pixelColor(x, y), page, 2))
                return true;
    return false;
}

// One picture to take. It holds a factory instead of a finished widget, so listing the shots
// creates no widgets and each lives only while it is being drawn.
struct Shot
{
    // Becomes the file name without its extension, so it must be unique: a repeated name would
    // overwrite the earlier picture.
    QString name;
    // Builds a new widget on each call and hands its ownership to the caller.
    std::function<std::unique_ptr<QWidget>()> make;
};

// Draws a small disc in the given colour, so that the gallery needs no image files of its own.
QImage icon(const QColor &color)
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared before anything is drawn on it.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(color);
    // Without this the default pen would add an outline around the disc and make it larger than 12
    // by 12.
    p.setPen(Qt::NoPen);
    // A margin of 2 on each side and a 12 wide disc make up the 16 pixels.
    p.drawEllipse(QRectF(2, 2, 12, 12));
    return image;
}

// Shared by the enabled and the disabled shot, which differ only in the selected segment and the
// enabled state.
std::unique_ptr<QWidget> segButton(int selected, bool enabled)
{
    auto seg = std::make_unique<ZVSegButton>();
    seg->resize(180, 25);
    seg->setSegmentCount(3);
    // Segments are addressed from 0 while the tags given here start at 1, so "Camera" is segment 1
    // with tag 2.
    seg->setLabelForSegmentWithTag(QStringLiteral("All"), 0, 1);
    seg->setLabelForSegmentWithTag(QStringLiteral("Camera"), 1, 2);
    seg->setLabelForSegmentWithTag(QStringLiteral("Albums"), 2, 3);
    seg->setSelectedSegment(selected);
    seg->setEnabled(enabled);
    // Called last, once the labels it has to fit are in place.
    seg->sizeToFit();
    return seg;
}

// Builds the list on the first call and returns the same one afterwards. To add a control to the
// gallery, add an entry here; the test picks it up with no other change.
const QList<Shot> &shots()
{
    // The factories capture nothing, so they can safely be kept for the life of the program.
    static const QList<Shot> list = {
        {QStringLiteral("seg_button"), [] { return segButton(1, true); }},
        {QStringLiteral("seg_button_disabled"), [] { return segButton(0, false); }},
        {QStringLiteral("seg_button_images"),
         [] {
             auto seg = std::make_unique<ZVSegButton>();
             seg->resize(120, 25);
             seg->setSegmentCount(3);
             for (int i = 0; i < 3; ++i)
                 seg->setImageForSegment(icon(QColor(0x40, 0x40, 0x40)), i);
             // Segments count from 0, so this selects the last of the three.
             seg->setSelectedSegment(2);
             seg->sizeToFit();
             // Ownership passes on as a plain QWidget, whose virtual destructor still destroys the
             // derived control properly.
             return std::unique_ptr<QWidget>(std::move(seg));
         }},
        {QStringLiteral("gray_button"),
         [] {
             auto b = std::make_unique<ZVGrayButton>();
             b->setTitle(QStringLiteral("Cancel"));
             b->resize(90, 26);
             return std::unique_ptr<QWidget>(std::move(b));
         }},
        {QStringLiteral("gray_button_pressed_image"),
         [] {
             auto b = std::make_unique<ZVGrayButton>();
             b->setTitle(QStringLiteral("Clear Up"));
             b->setImage(icon(QColor(0xe0, 0x40, 0x40)));
             b->setImagePosition(2);
             b->resize(110, 26);
             // Puts the button in its pressed state directly, with no mouse event needed.
             b->setDown(true);
             return std::unique_ptr<QWidget>(std::move(b));
         }},
        {QStringLiteral("text_button"),
         [] {
             auto b = std::make_unique<ZVTextButton>();
             b->setTitle(QStringLiteral("Expand"));
             b->resize(80, 22);
             return std::unique_ptr<QWidget>(std::move(b));
         }},
        {QStringLiteral("image_button"),
         [] {
             auto b = std::make_unique<ZVImageButton>();
             b->setImage(icon(QColor(0x50, 0xbb, 0xff)));
             b->resize(24, 24);
             return std::unique_ptr<QWidget>(std::move(b));
         }},
        {QStringLiteral("recessed_button_on"),
         [] {
             auto b = std::make_unique<ZVRecessedButton>();
             b->setTitle(QStringLiteral("Recent"));
             b->resize(90, 24);
             b->setState(1);
             return std::unique_ptr<QWidget>(std::move(b));
         }},
        {QStringLiteral("checkbox_button"),
         [] {
             // Three boxes side by side on one page: each is 16 wide and starts 22 after the one
             // before, so the last ends at 44 + 16 = 60, the width of the page.
             auto page = std::make_unique<QWidget>();
             page->resize(60, 20);
             // The page is the parent of the boxes and deletes them with itself, which is why
             // plain pointers are enough.
             auto *off = new ZVCheckboxButton(page.get());
             off->setGeometry(0, 0, 16, 16);
             off->setEnabled(true);
             auto *on = new ZVCheckboxButton(page.get());
             on->setGeometry(22, 0, 16, 16);
             on->setEnabled(true);
             on->setState(1);
             auto *disabled = new ZVCheckboxButton(page.get());
             // No setEnabled call here, so this box is drawn in whatever state it is constructed
             // with, while the other two are enabled explicitly.
             disabled->setGeometry(44, 0, 16, 16);
             return page;
         }},
        {QStringLiteral("base_button"),
         [] {
             auto b = std::make_unique<ZVBaseButton>();
             b->resize(120, 24);
             b->setTitle(QStringLiteral("All Photos"));
             b->setImage(icon(QColor(0x40, 0x90, 0x40)));
             return std::unique_ptr<QWidget>(std::move(b));
         }},
        {QStringLiteral("text_field"),
         [] {
             auto page = std::make_unique<QWidget>();
             // The height follows from the three fields: 0 to 20, 24 to 44 and 46 to 70. Changing
             // one field means moving those below it and adjusting the page.
             page->resize(220, 70);
             auto *plain = new ZVTextField(page.get());
             plain->setGeometry(0, 0, 220, 20);
             plain->setStringValue(QStringLiteral("Plain label, truncated at its tail when too long"));
             auto *raised = new ZVTextField(page.get());
             raised->setGeometry(0, 24, 220, 20);
             raised->setIcon(icon(Qt::black));
             raised->setBackgroundStyle(ZVTextField::BackgroundStyleRaised);
             raised->setStringValue(QStringLiteral("      Raised label with icon"));
             auto *lines = new ZVMultiplineTextField(page.get());
             lines->setGeometry(0, 46, 220, 24);
             // Matches the width given in the geometry, so the text is laid out to the full width
             // of the field.
             lines->setMaximumWidth(220);
             lines->setMaximumNumberOfLines(1);
             lines->setStringValue(QStringLiteral("A multi-line label limited to one line of text here"));
             return page;
         }},
        {QStringLiteral("navbar"),
         [] {
             auto bar = std::make_unique<ZVNavbarView>();
             bar->resize(300, 60);
             bar->setDrawBackgroud(true);
             bar->setHasPathView(true);
             return std::unique_ptr<QWidget>(std::move(bar));
         }},
        {QStringLiteral("pie_progress"),
         [] {
             auto pie = std::make_unique<ZVPieProgressBar>();
             pie->resize(30, 30);
             pie->setMaxValue(100);
             // 62 out of the maximum of 100, which is about 223 degrees of a full circle.
             pie->setDoubleValue(62);
             return std::unique_ptr<QWidget>(std::move(pie));
         }},
        {QStringLiteral("toast"),
         [] {
             auto toast = std::make_unique<ZVToastView>();
             toast->resize(320, 90);
             toast->setMessage(QStringLiteral("3 photos were exported"));
             toast->setBottomMargin(20);
             return std::unique_ptr<QWidget>(std::move(toast));
         }},
        {QStringLiteral("progress_hud"),
         [] {
             auto host = std::make_unique<ZVWhiteView>();
             host->resize(320, 160);
             // Shown without animation, because the picture is taken right after the factory
             // returns and should catch the message in its final state.
             ZVProgressHUD::showHUDAddedToWithMsgAnimated(host.get(), QStringLiteral("Copied to the clipboard"), false);
             return std::unique_ptr<QWidget>(std::move(host));
         }},
        {QStringLiteral("empty_view"),
         [] {
             auto view = std::make_unique<ZVEmptyView>();
             view->resize(400, 300);
             view->setBgColor(Qt::white);
             QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
             // Filled for the same reason as in icon(): the pixels of a new image are undefined.
             image.fill(QColor(0xd0, 0xd0, 0xd0));
             view->setImage(image);
             view->setTitle(QStringLiteral("No Files"));
             view->setSubTitle(QStringLiteral("Drag files here to import them to the phone"));
             return std::unique_ptr<QWidget>(std::move(view));
         }},
        {QStringLiteral("colour_views"),
         [] {
             auto page = std::make_unique<QWidget>();
             // Three views, each 60 wide with gaps of 10, give the 200: 0 to 60, 70 to 130 and 140
             // to 200.
             page->resize(200, 50);
             auto *colour = new ZVColorView(page.get());
             colour->setGeometry(0, 0, 60, 50);
             colour->setBgColor(QColor(0x50, 0xbb, 0xff));
             colour->setDebugLayout(true);
             auto *random = new ZVRandomColorView(page.get());
             random->setGeometry(70, 0, 60, 50);
             auto *custom = new ZVCustomDrawBGView(page.get());
             custom->setGeometry(140, 0, 60, 50);
             custom->setBackgroundColor(Qt::white);
             // Works from the bounds and leaves the other rectangle unused. Taking 10 off each
             // side of the 60 by 50 view leaves a 40 by 30 block with the white background around
             // it.
             custom->setDrawBackgroundBlock([](QPainter &p, const QRectF &, const QRectF &bounds) {
                 p.fillRect(bounds.adjusted(10, 10, -10, -10), QColor(0xe0, 0x40, 0x40));
             });
             return page;
         }},
        {QStringLiteral("arrow_popover"),
         [] {
             auto *client = new QLabel(QStringLiteral("  Popover content"));
             client->resize(160, 60);
             // The rectangle has the same 160 by 60 size as the label that becomes the content, so
             // the two should be changed together.
             auto window = std::make_unique<ZVArrowPopoverWindow>(QRectF(0, 0, 160, 60));
             window->setContentView(client);
             window->setPopoverBackgroundColor(Qt::white);
             window->setBorderColor(QColor(0xd6, 0xd6, 0xd6));
             window->setBorderWidth(1);
             window->setArrowWidth(15);
             window->setArrowHeight(8);
             window->setPopoverPosition(11);
             window->setArrowMargin(20);
             return std::unique_ptr<QWidget>(std::move(window));
         }},
    };
    return list;
}

} // namespace

// Draws each shot onto a plain page, saves it, and checks both the file and the picture. The alert
// follows separately, since its window comes from the alert object and not from a factory.
TEST(Gallery, RendersEveryControlToAPicture)
{
    const QString dir = galleryDir();
    // The same colour is used for drawing the page and for the comparison in showsSomething; if
    // the two differed, an empty picture would pass.
    const QColor page(0xf0, 0xf0, 0xf0);
    for (const Shot &shot : shots()) {
        // Owned by this pass of the loop, so one control is gone before the next is made.
        std::unique_ptr<QWidget> widget = shot.make();
        const QImage image = onPage(*widget, page);
        const QString path = QDir(dir).filePath(shot.name + QStringLiteral(".png"));
        // A failed save ends the test, since later files would probably fail as well. The two
        // checks below let the loop go on, so one blank control does not hold back the remaining
        // pictures.
        ASSERT_TRUE(image.save(path)) << path.toStdString();
        EXPECT_GT(QFileInfo(path).size(), 0) << shot.name.toStdString();
        EXPECT_TRUE(showsSomething(image, page)) << shot.name.toStdString();
    }

    // The alert lays itself out in its own window.
    ZVAlert alert;
    alert.setMessageText(QStringLiteral("photo.jpg already exists"));
    alert.addButtonWithTitle(QStringLiteral("Replace"));
    alert.addButtonWithTitle(QStringLiteral("Skip"));
    alert.addCheckboxButton(QStringLiteral("Apply to All"));
    // Rendered only after the message, buttons and checkbox are set, so that the layout includes
    // them all.
    const QImage image = onPage(*alert.window(), page);
    const QString path = QDir(dir).filePath(QStringLiteral("alert.png"));
    ASSERT_TRUE(image.save(path));
    EXPECT_TRUE(showsSomething(image, page));
}
