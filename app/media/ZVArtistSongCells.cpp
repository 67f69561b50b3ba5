/*
 * Builds, lays out and colours the rows of an album-grouped songs list. Frames are written from
 * the bottom left and flipped into Qt's top-left coordinates just before setGeometry; frameOf
 * flips them back. Header and song cell measure their labels' current text, so a layout has to
 * follow a change of text. Selection goes from ZVArtistSongRowView::setSelected, whose row paints
 * the background, down to the song cell, which recolours its labels and swaps the speaker picture.
 */
#include "media/ZVArtistSongCells.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "Categories/NSGradient+TandemoTheme.h"
#include "Categories/NSImage+FinderImage.h"
#include "platform/Geometry.h"
#include "platform/Localization.h"

#include <QCursor>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

using NSImageFinderImage::imageNamed;

namespace {

const QColor LineGrey(236, 236, 236);

// Plain text keeps a title that looks like markup as typed. Mouse events pass through the label to
// the view behind it.
QLabel *textLabel(QWidget *parent, const QFont &font, const QColor &colour)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

void setColour(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

QWidget *line(QWidget *parent)
{
    auto *view = new QWidget(parent);
    // A plain child widget does not paint its own Window colour unless auto-fill is on; without
    // this the line would not show.
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, LineGrey);
    view->setPalette(palette);
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    return view;
}

// The text's advance rounded up, plus 2 spare points: an advance of 120.3 gives 121 + 2 = 123.
double fittedWidth(const QLabel *label)
{
    return std::ceil(QFontMetricsF(label->font()).horizontalAdvance(label->text())) + 2;
}

} // namespace

// ---- Section header ----

ZVSongSectionHeaderView::ZVSongSectionHeaderView(const QRectF &frame, QWidget *parent) : ZVColorView(parent)
{
    setBgColor(Qt::white);
    resize(frame.size().toSize());
    m_iconView = new QLabel(this);
    m_iconView->setScaledContents(true);
    m_iconView->setAttribute(Qt::WA_TransparentForMouseEvents);
    setIcon(QImage());
    m_titleTextField = textLabel(this, NSFontTypography::zorviaLargeFont(), NSColorTandemoTheme::TDCellTextColor());
    m_artistTextField =
        textLabel(this, NSFontTypography::zorviaDataFont(), NSColorTandemoTheme::TDAlbumNumNormalColor());
    m_artistTextField->hide();
    m_dateTextField = textLabel(this, NSFontTypography::zorviaDataFont(), NSColorTandemoTheme::TDAlbumNumNormalColor());
    m_shuffleButton = new ZVPlayButton(QRectF(0, 0, 25, 14), imageNamed(QStringLiteral("shuffle")),
                                       imageNamed(QStringLiteral("shuffle_highlight")), this);
    m_shuffleButton->setToolTip(platform::L(QStringLiteral("Shuffle Album")));
    m_shuffleButton->hide();
    m_bottomLine = line(this);
    m_topLine = line(this);
    // Called by hand because a hidden widget gets its resizeEvent only when it is about to be
    // shown.
    layoutParts();
}

void ZVSongSectionHeaderView::setIcon(const QImage &image)
{
    // The image is kept as given, so icon() stays null while the placeholder is on show.
    m_icon = image;
    m_iconView->setPixmap(QPixmap::fromImage(image.isNull() ? imageNamed(QStringLiteral("audioAlbum")) : image));
}

QRectF ZVSongSectionHeaderView::frameOf(const QWidget *part) const
{
    // Mirroring in the height is its own inverse, so the call that place() uses to reach Qt's
    // coordinates also leads back.
    return platform::Geometry::flipped(QRectF(part->geometry()), height());
}

void ZVSongSectionHeaderView::place(QWidget *part, const QRectF &frame)
{
    part->setGeometry(platform::Geometry::flipped(frame, height()).toRect());
}

double ZVSongSectionHeaderView::textX() const
{
    return std::trunc(20 + 68 + 16.0);
}

void ZVSongSectionHeaderView::placeTitle(double room)
{
    // A short title keeps its own width instead of filling the room, because mouseEntered hangs
    // the shuffle button on the title's right edge.
    const double fitted = fittedWidth(m_titleTextField);
    place(m_titleTextField, QRectF(textX(), 77, fitted > room ? room : fitted, 20));
}

void ZVSongSectionHeaderView::layoutParts()
{
    // Artwork and title share a top edge, 97 from the bottom (29 + 68 and 77 + 20). In a header of
    // Height 126 the top line at 115 leaves 10 points above it; with FirstHeight 116 it lies on
    // the upper edge.
    place(m_iconView, QRectF(20, 29, 68, 68));
    place(m_topLine, QRectF(0, 115, width(), 1));
    const double room = std::trunc(width() - textX() - 24);
    placeTitle(room);
    place(m_dateTextField, QRectF(textX(), 56, room, 20));
    place(m_bottomLine, QRectF(20, 10, width(), 1));
    // placeTitle has just given the title its full room, so a visible button needs the narrower
    // title and its own place worked out again.
    if (m_shuffleButton->isVisible())
        mouseEntered();
}

void ZVSongSectionHeaderView::resizeEvent(QResizeEvent *event)
{
    ZVColorView::resizeEvent(event);
    layoutParts();
}

void ZVSongSectionHeaderView::mouseEntered()
{
    // The extra 29 makes way for the button. At a width of 500 the room is 500 - 104 - 24 - 29 =
    // 343, so a long title ends at 447 and the button spans 453 to 478.
    const double room = std::trunc(width() - textX() - 24 - 29);
    if (fittedWidth(m_titleTextField) > room)
        place(m_titleTextField, QRectF(textX(), 77, room, 20));
    // Read after any shortening, so that the button follows the title's final right edge.
    const QRectF title = frameOf(m_titleTextField);
    place(m_shuffleButton, QRectF(std::trunc(title.right() + 6), std::trunc(title.top() + 4), 25, 14));
    m_shuffleButton->show();
}

void ZVSongSectionHeaderView::mouseExited()
{
    m_shuffleButton->hide();
    placeTitle(std::trunc(width() - textX() - 24));
}

void ZVSongSectionHeaderView::enterEvent(QEnterEvent *event)
{
    (void)event;
    mouseEntered();
}

void ZVSongSectionHeaderView::leaveEvent(QEvent *event)
{
    (void)event;
    mouseExited();
}

// ---- Song cell ----

ZVArtistsSongCell::ZVArtistsSongCell(const QRectF &frame, QWidget *parent) : QWidget(parent)
{
    resize(frame.size().toSize());
    m_numberTextField =
        textLabel(this, NSFontTypography::zorviaDataFont(), NSColorTandemoTheme::TDAlbumNumNormalColor());
    m_numberTextField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_titleTextField = textLabel(this, NSFontTypography::zorviaDataFont(), NSColorTandemoTheme::TDCellTextColor());
    m_voiceImageView = new QLabel(this);
    m_voiceImageView->setScaledContents(true);
    m_voiceImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    setVoiceImage(QStringLiteral("volumeHighTemplate"));
    // The speaker starts hidden and this class never shows it; that is up to the owner, through
    // voiceImageView().
    m_voiceImageView->hide();
    m_duratonTextField =
        textLabel(this, NSFontTypography::zorviaDataFont(), NSColorTandemoTheme::TDAlbumNumNormalColor());
    // The whole cell lets the mouse through, so clicks reach the row that holds it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QRectF ZVArtistsSongCell::frameOf(const QWidget *part) const
{
    return platform::Geometry::flipped(QRectF(part->geometry()), height());
}

void ZVArtistsSongCell::setVoiceImage(const QString &name)
{
    m_voiceImageName = name;
    m_voiceImageView->setPixmap(QPixmap::fromImage(imageNamed(name)));
}

void ZVArtistsSongCell::setContentWithNumberTitleDuration(const QString &number, const QString &title,
                                                          const QString &duration)
{
    m_numberTextField->setText(number);
    m_titleTextField->setText(title);
    m_duratonTextField->setText(duration);
    layoutParts();
}

void ZVArtistsSongCell::layoutParts()
{
    // Vertical centring always uses the song row height.
    const double h = height();
    // Flips by the actual height while the frames use RowHeight, so in a taller cell the parts
    // stay in the lowest 36 points.
    const auto place = [h](QWidget *part, const QRectF &frame) {
        part->setGeometry(platform::Geometry::flipped(frame, h).toRect());
    };
    // A box of 60 centred on a row of 36 starts at (36 - 60) * 0.5 = -12. What sticks out is
    // clipped and the text stays centred.
    const QRectF number(10, std::trunc((RowHeight - 60) * 0.5), 30, 60);
    place(m_numberTextField, number);
    const double titleHeight = QFontMetricsF(m_titleTextField->font()).height();
    // In a cell 400 wide with a duration of 35, the title may take 400 - 35 - 20 - 60 - 30 = 255.
    // It then ends at 315, the speaker spans 321 to 337 and the duration starts at 345.
    const double durationWidth = fittedWidth(m_duratonTextField);
    // The title never runs into the duration.
    const double titleWidth =
        std::min(fittedWidth(m_titleTextField), std::max(0.0, width() - durationWidth - 20 - 60 - 30));
    const QRectF title(std::trunc(number.x() + number.width() + 20), std::trunc((RowHeight - titleHeight) * 0.5),
                       titleWidth, titleHeight);
    place(m_titleTextField, title);
    place(m_duratonTextField, QRectF(std::trunc(width() - durationWidth - 20),
                                     std::trunc((RowHeight - titleHeight) * 0.5), durationWidth, titleHeight));
    place(m_voiceImageView, QRectF(std::trunc(title.right() + 6), std::trunc((RowHeight - 16) * 0.5), 16, 16));
}

void ZVArtistsSongCell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

void ZVArtistsSongCell::setIsAudioPlaying(bool paused)
{
    // The flag stores the paused state it is given: true picks the picture without waves. The
    // plain picture is set first, so a selected cell goes through setSubViewsColorSelected again
    // to get the white one.
    m_isAudioPlaying = paused;
    setVoiceImage(paused ? QStringLiteral("volumeNoneTemplate") : QStringLiteral("volumeHighTemplate"));
    if (m_selected)
        setSubViewsColorSelected(true);
}

void ZVArtistsSongCell::setSubViewsColorSelected(bool selected)
{
    m_selected = selected;
    const QColor number =
        selected ? NSColorTandemoTheme::TDAlbumNumHighlightColor() : NSColorTandemoTheme::TDAlbumNumNormalColor();
    setColour(m_numberTextField, number);
    setColour(m_duratonTextField, number);
    setColour(m_titleTextField,
              selected ? NSColorTandemoTheme::TDAlbumSongHighlightColor() : NSColorTandemoTheme::TDCellTextColor());
    // The picture depends on both flags: a selected cell with m_isAudioPlaying set shows
    // "volumeNoneTemplate_white".
    const QString base = m_isAudioPlaying ? QStringLiteral("volumeNoneTemplate") : QStringLiteral("volumeHighTemplate");
    setVoiceImage(selected ? base + QStringLiteral("_white") : base);
}

// ---- Closing row ----

ZVArtistSongLastCell::ZVArtistSongLastCell(const QRectF &frame, QWidget *parent) : QWidget(parent)
{
    resize(frame.size().toSize());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ZVArtistSongLastCell::paintEvent(QPaintEvent *event)
{
    (void)event;
    QPainter painter(this);
    // Drawn in Qt's own coordinates, so height() - 1 is the bottom row of pixels; the rest is left
    // to the row behind.
    painter.fillRect(QRectF(0, height() - 1.0, width(), 1), LineGrey);
}

// ---- Row ----

ZVArtistSongRowView::ZVArtistSongRowView(QWidget *content, QWidget *parent) : QWidget(parent), m_content(content)
{
    // As a child, the content now belongs to the row and is deleted with it. With a null content
    // the row just paints its background.
    if (m_content)
        m_content->setParent(this);
    setAutoFillBackground(false);
}

void ZVArtistSongRowView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_content)
        m_content->setGeometry(rect());
}

void ZVArtistSongRowView::setSelected(bool selected, bool key)
{
    if (selected == m_selected && key == m_key)
        return;
    m_selected = selected;
    m_key = key;
    // Headers and closing rows fail the cast and keep their look. A null content ends here too, as
    // qobject_cast of null is null.
    if (auto *cell = qobject_cast<ZVArtistsSongCell *>(m_content))
        cell->setSubViewsColorSelected(selected);
    update();
}

void ZVArtistSongRowView::paintEvent(QPaintEvent *event)
{
    (void)event;
    QPainter painter(this);
    if (!m_selected) {
        painter.fillRect(rect(), Qt::white);
        return;
    }
    NSGradientTandemoTheme::drawInRectAngle(painter,
                                            m_key ? NSGradientTandemoTheme::TDTableRowBlueGradient()
                                                  : NSGradientTandemoTheme::TDTableRowBlueNonkeyGradient(),
                                            QRectF(rect()), 90);
}
