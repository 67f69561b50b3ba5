// The controls that draw named pictures, each in its states, written to PNG
// files under the gallery folder (build/gallery, or $TANDEMO_GALLERY_DIR) so
// a reviewer can look at them, and read back from their pixels: every piece
// of artwork must have drawn its own colours where the control puts it. The
// pictures themselves are also written alone at scale 1 and 2, and must stay
// sharp at both (a one-point line covers whole pixels).
#include "Categories/NSImage+FinderImage.h"
#include "Views/Buttons/ZVBlueButton.h"
#include "Views/Buttons/ZVButton.h"
#include "Views/Buttons/ZVCheckboxButton.h"
#include "Views/Buttons/ZVPopupButton/ZVPopupButton.h"
#include "Views/Buttons/ZVSwitchButton/ZVSwitchButton.h"
#include "Views/ZVAccountField.h"
#include "Views/ZVArrowPopover/ZVArrowPopover.h"
#include "Views/ZVCalendar/ZVCalendarBaseView.h"
#include "Views/ZVPasswordField.h"
#include "Views/ZVPathView.h"
#include "Views/ZVPathViewComponentCell.h"
#include "Views/ZVSearchField/ZVSearchField.h"
#include "Views/ZVTableColumn.h"
#include "Views/ZVTableHeaderCell.h"
#include "Views/ZVTableHeaderView.h"
#include "Views/ZVTableView.h"
#include "component/Views/ControlsTestSupport.h"
#include "platform/AppInfo.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSvgRenderer>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using controlstest::near;

namespace {

// Builds controls in fixed states and compares small areas of their rendered pixels with the
// colours below. A table pairs a picture name with a builder function; the builder places a
// control in a Shot, sets its state and fills in the probes, and checkAndSave then renders the
// control, saves it and tests the probes. Probes use the coordinates of the widget held in
// Shot::control, so a builder that changes that pointer must change its probes too. The last two
// tests bypass the controls and render the SVG files directly.
const QColor kInk(0x5b, 0x5c, 0x62);
const QColor kSoftInk(0x8f, 0x92, 0x97);
const QColor kBlue(0x54, 0x85, 0xf4);
const QColor kLine(0xd6, 0xd6, 0xd6);
const QColor kArea(0xf5, 0xf5, 0xf5);
const QColor kPressedArea(0xe4, 0xe4, 0xe4);
const QColor kRed(0xe8, 0x5c, 0x57);
const QColor kWhite(Qt::white);

// Somewhere in the area (widget coordinates, y down) a pixel shows the colour.
struct Probe
{
    const char *what;
    // One matching pixel anywhere in the area is enough, so a small area makes a stricter check.
    QRect area;
    QColor colour;
    // Largest difference allowed in each of red, green, blue and alpha. Thin or slanted strokes
    // need more, because their edge pixels blend with what lies behind.
    int tolerance = 4;
};

// A control placed in a shown window, so that controls that draw only in a
// visible window draw; `probes` says where its artwork must show.
struct Shot
{
    // Parent of the placed control, so destroying the Shot deletes the control as well.
    QWidget window;
    // The widget that is rendered and that the probe coordinates refer to. It is normally the
    // placed control, but may be one of its children.
    QWidget *control = nullptr;
    QList<Probe> probes;

    // Returns the control with its own type, so a builder can go on to call methods that QWidget
    // lacks.
    template <typename Control>
    Control *place(Control *made, const QSize &size)
    {
        made->setParent(&window);
        made->setGeometry(10, 10, size.width(), size.height());
        control = made;
        window.resize(size + QSize(20, 20));
        // Holds the keyboard focus, outside the picture, so that no input
        // shows its editing state unless a shot asks for it.
        auto *focus = new QLineEdit(&window);
        // The window is 20 taller than the control, so a y of height + 40 lies below its visible
        // part.
        focus->setGeometry(0, size.height() + 40, 10, 10);
        window.show();
        // This method returns a value, which rules out a fatal assertion here; a failure is
        // recorded and the shot goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        focus->setFocus();
        // Delivers the focus change and pending events before the builder sets the control's
        // state.
        QCoreApplication::processEvents();
        return made;
    }
};

bool shows(const QImage &image, const Probe &probe)
{
    // An area wholly outside the image becomes empty, the loops do not run and the probe fails.
    // QRect's right and bottom are inclusive, hence the <= in both loops.
    const QRect area = probe.area.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (near(image.pixelColor(x, y), probe.colour, probe.tolerance))
                return true;
    return false;
}

void checkAndSave(const QString &name, Shot &shot)
{
    // A fatal failure leaves this function alone, so the caller's loop still reaches the next
    // shot. It must come first because the pointer is dereferenced below.
    ASSERT_NE(shot.control, nullptr) << name.toStdString();
    // Probes read this picture, which has no margin, so their coordinates match the widget. The
    // saved picture is shifted by 10 and has a page colour behind it.
    const QImage bare = controlstest::render(*shot.control);
    const QString path = QDir(controlstest::galleryDir()).filePath(name + QStringLiteral(".png"));
    EXPECT_TRUE(controlstest::onPage(*shot.control).save(path)) << path.toStdString();
    for (const Probe &probe : shot.probes)
        EXPECT_TRUE(shows(bare, probe)) << name.toStdString() << ": " << probe.what << " ("
                                        << probe.colour.name().toStdString() << ")";
}

// ---- the shots

void switchShot(Shot &shot, bool on)
{
    // When on, the knob is sought at x 28 to 31 and the track at 9 to 12; when off, the two places
    // swap. A knob drawn at the wrong end therefore fails both probes.
    auto *button = shot.place(new ZVSwitchButton, QSize(41, 30));
    button->setStateCallTarget(on ? 1 : 0, false);
    // The knob is white at one end of the track, the track blue when on.
    shot.probes = {{"knob", QRect(on ? 28 : 9, 13, 4, 4), kWhite},
                   {"track", QRect(on ? 9 : 28, 13, 4, 4), on ? kBlue : QColor(0xe4, 0xe4, 0xe4)}};
}

void checkboxShot(Shot &shot, bool checked)
{
    auto *box = shot.place(new ZVCheckboxButton, QSize(16, 16));
    box->setEnabled(true);
    box->setState(checked ? 1 : 0);
    // Both the fill and the edge change colour with the state, so a picture from the other state
    // fails both probes.
    shot.probes = {{"box", QRect(3, 11, 2, 1), checked ? kBlue : kWhite},
                   {"edge", QRect(1, 6, 1, 4), checked ? QColor(0x42, 0x71, 0xd6) : QColor(0xb2, 0xb2, 0xb2)}};
}

void popupRowShot(Shot &shot)
{
    auto *row = new ZVPopupButtonItem;
    row->setTitle(QStringLiteral("Sort by Date"));
    row->setSelected(true);
    // The title has to be set before the width is asked for. Rounding up keeps a fractional width
    // from cutting off the right end.
    const int width = int(std::ceil(row->itemWidth()));
    // The check mark area begins at width - 20 and is 12 wide, so it ends 8 points before the
    // right end.
    shot.place(row, QSize(width, 41));
    // The check mark sits 8 points in from the right end.
    shot.probes = {{"check mark", QRect(width - 20, 12, 12, 17), kInk, 40}};
}

void searchShot(Shot &shot, bool pressedClear)
{
    auto *field = shot.place(new ZVSearchField, QSize(200, 24));
    field->setText(QStringLiteral("beach"));
    if (pressedClear) {
        // The clear button is found by its type, as the first QToolButton inside the field.
        auto *clear = field->findChild<QToolButton *>();
        EXPECT_NE(clear, nullptr);
        // The expectation above does not stop the function, so a missing button must be skipped
        // here.
        if (clear)
            QTest::mousePress(clear, Qt::LeftButton, {}, clear->rect().center());
    }
    const QRectF bounds(field->rect());
    // The cell itself supplies both rectangles, so the probes follow its layout instead of
    // repeating its numbers.
    const QRect search = ZVSearchFieldCell::searchButtonRectForBounds(bounds).toRect();
    const QRect clear = ZVSearchFieldCell::cancelButtonRectForBounds(bounds).toRect();
    shot.probes = {{"magnifier", search, kSoftInk, 30},
                   {"clear disc", clear, pressedClear ? kSoftInk : QColor(0xb2, 0xb2, 0xb2)}};
}

void sortShot(Shot &shot, bool descending)
{
    auto *table = new ZVTableView;
    table->setIdentifier(QStringLiteral("controlgallerytable"));
    table->addColumnWithTitle(QStringLiteral("name"), QStringLiteral("Name"));
    table->addColumnWithTitle(QStringLiteral("date"), QStringLiteral("Date"));
    shot.place(table, QSize(320, 80));
    ZVTableColumn *date = table->tableColumnWithIdentifier(QStringLiteral("date"));
    table->setIndicatorImageInTableColumn(
        descending ? QStringLiteral("NSDescendingSortIndicator") : QStringLiteral("NSAscendingSortIndicator"), date);
    // The cast is unchecked and relies on the table using this header class.
    auto *header = static_cast<ZVTableHeaderView *>(table->horizontalHeader());
    header->viewport()->update();
    // Index of the date column, the second one added and the one that carries the indicator.
    const int logical = 1;
    const QRectF cell(header->sectionViewportPosition(logical), 0, header->sectionSize(logical), header->height());
    // The indicator is computed in header coordinates but the table is what gets rendered, so the
    // header's position is added.
    const QRectF indicator = ZVTableHeaderCell::sortIndicatorRectForBounds(cell).translated(header->pos());
    // Both triangles have a flat side; it lies at the bottom when ascending.
    const int x = int(indicator.x()), y = int(indicator.y());
    // Single pixels tell the directions apart. Ascending expects the flat side at y + 6 below the
    // tip at y + 3; descending expects it at y + 2 above the tip at y + 5.
    shot.probes = {{"flat side of the triangle", QRect(x + 2, y + (descending ? 2 : 6), 1, 1), kInk, 30},
                   {"tip of the triangle", QRect(x + 4, y + (descending ? 5 : 3), 1, 1), kInk, 30}};
}

void pathBarShot(Shot &shot)
{
    auto *bar = shot.place(new ZVPathView, QSize(360, 27));
    bar->setPath(QStringLiteral("/DCIM/Camera/Holidays"));
    controlstest::render(*bar); // lays the components out
    for (ZVPathViewComponentCell *cell : bar->pathComponentCells()) {
        // No separator is expected after the last component, so it gets no probe.
        if (cell == bar->pathComponentCells().last())
            break;
        // With a right end of 100 the probe covers x 92 to 94, whose middle, 93, is 7 points in.
        // The frames are valid here because the render above has laid the components out.
        const QRectF f = cell->frame();
        // The separator's middle point lies 7 points in from the component's right end.
        shot.probes.append({"separator", QRect(int(f.right()) - 8, 11, 3, 4), kLine, 30});
    }
}

void calendarShot(Shot &shot)
{
    auto *calendar = shot.place(new ZVCalendarBaseView(QRect(0, 0, 250, 330)), QSize(250, 330));
    // The calendar is rendered whole, so each arrow is probed at its geometry within the calendar.
    for (ZVButton *arrow : {calendar->prevMonthButton(), calendar->nextMonthButton()})
        shot.probes.append({"month arrow", arrow->geometry(), kInk, 40});
}

void monthArrowShot(Shot &shot, bool pressed)
{
    auto *calendar = shot.place(new ZVCalendarBaseView(QRect(0, 0, 250, 330)), QSize(250, 330));
    ZVButton *previous = calendar->prevMonthButton();
    previous->setDown(pressed);
    // Renders the button alone instead of the calendar, so the probes below count from the
    // button's own corner.
    shot.control = previous;
    shot.probes = {{"chevron", QRect(8, 6, 6, 10), pressed ? QColor(0x31, 0x32, 0x37) : kInk, 40}};
    if (pressed)
        shot.probes.append({"pressed plate", QRect(2, 2, 3, 3), kPressedArea});
}

// An icon that draws nothing, so the picture behind it shows.
QImage clearIcon(int side)
{
    QImage icon(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, so it must be filled before use.
    icon.fill(Qt::transparent);
    return icon;
}

void accountShot(Shot &shot, int state)
{
    // State 0 is the normal border, 1 the blue one and 2 the red one with an error text.
    auto *input = shot.place(new ZVAccountField, QSize(300, 40));
    input->field1()->setText(QStringLiteral("138 0013 8000"));
    input->setLeftIcon(clearIcon(20));
    input->setBlueBorder(state == 1);
    if (state == 2) {
        input->setRedBorder(true);
        input->setError(QStringLiteral("Wrong number"));
    }
    const QColor border = state == 0 ? kLine : (state == 1 ? kBlue : kRed);
    // The border is read from one pixel in the top row, at half the width. The left area can be
    // read through the icon because that icon is transparent.
    shot.probes = {{"border", QRect(150, 0, 1, 1), border}, {"left area", QRect(15, 15, 4, 4), kArea}};
}

void passwordShot(Shot &shot, bool pressed)
{
    auto *input = shot.place(new ZVPasswordField, QSize(300, 40));
    input->field1()->setText(QStringLiteral("secret"));
    input->setRightButtonIcon(clearIcon(12));
    // Lays the field out again at its present size after the icon is set and before the button's
    // rectangle is read.
    input->resizeSubviewsWithOldSize(input->size());
    const QRectF right = input->rightButtonRect();
    // The press is never released, so the button is still down when the picture is taken.
    if (pressed)
        QTest::mousePress(input, Qt::LeftButton, {}, right.center().toPoint());
    // The border probe reads the bottom row, y 39 of a height of 40. Pressing the button is also
    // expected to turn the border blue.
    shot.probes = {{"border", QRect(150, 39, 1, 1), pressed ? kBlue : kLine},
                   {"right button", QRect(int(right.x()) + 10, 10, 4, 4), pressed ? kPressedArea : kArea}};
}

void blueButtonShot(Shot &shot, int state)
{
    // State 0 is resting, 1 pressed and 2 disabled.
    auto *button = shot.place(new ZVBlueButton, QSize(100, 30));
    button->setTitle(QStringLiteral("OK"));
    button->setEnabled(state != 2);
    button->setDown(state == 1);
    // Pressed is darker at the bottom than the resting face is; disabled is paler.
    const QColor body = state == 0
                            ? QColor::fromHsvF(222 / 360.f, 0.56f, 0.96f)
                            : (state == 1 ? QColor::fromHsvF(224 / 360.f, 0.66f, 0.94f) : QColor(0xb0, 0xca, 0xfe));
    // The tolerance of 12 still separates the states: red is about 108 when resting, 82 when
    // pressed and 176 when disabled.
    shot.probes = {{"body", QRect(6, 4, 4, 2), body, 12}};
}

void errorPictureShot(Shot &shot)
{
    auto *label = new QLabel;
    const QImage picture = NSImageFinderImage::imageNamed(QStringLiteral("error_wrong"));
    EXPECT_FALSE(picture.isNull());
    // The picture is scaled into 96 x 96 with its proportions kept, and the probes are positions
    // in that scaled picture.
    label->setPixmap(QPixmap::fromImage(picture.scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    shot.place(label, QSize(96, 96));
    shot.probes = {{"red badge", QRect(54, 60, 4, 4), kRed}, {"phone body", QRect(34, 30, 4, 4), kWhite}};
}

struct ShotCase
{
    // Used both as the failure trace and as the PNG file name, so two cases with the same name
    // would overwrite each other's picture.
    const char *name;
    // Holds either a plain builder or a lambda that fixes the builder's state argument.
    std::function<void(Shot &)> make;
};

const QList<ShotCase> &shots()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const QList<ShotCase> list = {
        {"switch_off", [](Shot &s) { switchShot(s, false); }},
        {"switch_on", [](Shot &s) { switchShot(s, true); }},
        {"checkbox_unchecked", [](Shot &s) { checkboxShot(s, false); }},
        {"checkbox_checked", [](Shot &s) { checkboxShot(s, true); }},
        {"popup_row_checked", popupRowShot},
        {"search_field", [](Shot &s) { searchShot(s, false); }},
        {"search_field_clear_pressed", [](Shot &s) { searchShot(s, true); }},
        {"table_header_ascending", [](Shot &s) { sortShot(s, false); }},
        {"table_header_descending", [](Shot &s) { sortShot(s, true); }},
        {"path_bar", pathBarShot},
        {"calendar", calendarShot},
        {"calendar_previous_month", [](Shot &s) { monthArrowShot(s, false); }},
        {"calendar_previous_month_pressed", [](Shot &s) { monthArrowShot(s, true); }},
        {"account_field_normal", [](Shot &s) { accountShot(s, 0); }},
        {"account_field_focus", [](Shot &s) { accountShot(s, 1); }},
        {"account_field_error", [](Shot &s) { accountShot(s, 2); }},
        {"password_field", [](Shot &s) { passwordShot(s, false); }},
        {"password_field_button_pressed", [](Shot &s) { passwordShot(s, true); }},
        {"blue_button", [](Shot &s) { blueButtonShot(s, 0); }},
        {"blue_button_pressed", [](Shot &s) { blueButtonShot(s, 1); }},
        {"blue_button_disabled", [](Shot &s) { blueButtonShot(s, 2); }},
        {"error_page_picture", errorPictureShot},
    };
    return list;
}

// Every picture a control or page looks up by name.
const char *const kArtwork[] = {
    "ZVSwitchButton_on_image",
    "ZVSwitchButton_off_image",
    "ZVCheckboxButton_checked_icon",
    "ZVCheckboxButton_unchecked_icon",
    "ZVPopupButton_Check",
    "TDC搜索_搜索icon",
    "TDC搜索_搜索框关闭icon_normal",
    "TDC搜索_搜索框关闭icon_pressed",
    "ascendingSortIndicator",
    "descendingSortIndicator",
    "ZVPathbar-separator",
    "Quipnote_时间提醒弹窗_日历右切换icon_noraml",
    "Quipnote_时间提醒弹窗_日历左切换icon_noraml",
    "Quipnote_时间提醒弹窗_日历左切换icon_pressed",
    "Tandemo_Quipnote_时间提醒弹窗_设置详细时间icon",
    "Tandemo_Quipnote_时间提醒弹窗_设置提醒icon",
    "VK_Login_Input_Border_normal",
    "VK_Login_Input_Border_focus",
    "VK_Login_Input_Border_error",
    "VK_Login_Input_LeftBg",
    "VK_Login_Input_Left",
    "VK_Login_Input_Right_Normal",
    "VK_Login_Input_Right_Pressed",
    "error_wrong",
};

QImage renderAtScale(QSvgRenderer &renderer, int scale)
{
    // The vector is drawn straight into the larger image, so scale 2 is a fresh rendering and not
    // an enlarged bitmap.
    QImage image(renderer.defaultSize() * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

bool visible(const QImage &image)
{
    // Any pixel that is not fully transparent counts, and the search stops at the first one.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() > 0)
                return true;
    return false;
}

} // namespace

TEST(ControlGallery, EveryControlShowsItsArtworkInEachState)
{
    for (const ShotCase &c : shots()) {
        SCOPED_TRACE(c.name);
        // A new Shot for each case, so its window and control are gone before the next one is
        // made.
        Shot shot;
        c.make(shot);
        checkAndSave(QString::fromUtf8(c.name), shot);
    }
}

TEST(ControlGallery, EveryNamedPictureShipsAndDrawsAtScaleOneAndTwo)
{
    const QString dir = QDir(controlstest::galleryDir()).filePath(QStringLiteral("artwork"));
    QDir().mkpath(dir);
    for (const char *name : kArtwork) {
        const QString picture = QString::fromUtf8(name);
        SCOPED_TRACE(name);
        const QString file = platform::AppInfo::resourcePath(QStringLiteral("images/%1.svg").arg(picture));
        QSvgRenderer renderer(file);
        // A file that is missing or not valid SVG ends the whole test, so the names after it are
        // not tried.
        ASSERT_TRUE(renderer.isValid()) << file.toStdString();
        for (int scale : {1, 2}) {
            const QImage image = renderAtScale(renderer, scale);
            EXPECT_TRUE(visible(image));
            EXPECT_TRUE(image.save(QDir(dir).filePath(QStringLiteral("%1@%2x.png").arg(picture).arg(scale))));
        }
        // The file was opened by path above; this checks that the lookup by name finds the picture
        // too.
        EXPECT_FALSE(NSImageFinderImage::imageNamed(picture).isNull());
    }
}

TEST(ControlGallery, OnePointLinesCoverWholePixelsAtScaleOneAndTwo)
{
    // The input border's left edge: exactly one point of solid grey, then clear.
    QSvgRenderer border(platform::AppInfo::resourcePath(QStringLiteral("images/VK_Login_Input_Border_normal.svg")));
    ASSERT_TRUE(border.isValid());
    for (int scale : {1, 2}) {
        const QImage image = renderAtScale(border, scale);
        // The middle row keeps clear of the border's corners, so only the straight left edge is
        // measured.
        const int y = image.height() / 2;
        // At scale 2 the pixels x 0 and 1 must be solid grey and x 2 fully clear. A line off the
        // pixel grid would leave a blended pixel and fail one of these checks.
        for (int x = 0; x < scale; ++x)
            EXPECT_TRUE(near(image.pixelColor(x, y), kLine, 1)) << "scale " << scale << " x " << x;
        EXPECT_EQ(image.pixelColor(scale, y).alpha(), 0) << "scale " << scale;
    }
}
