/*
 * Draws one list row as a name label and a check image over a coloured background closed by a
 * hairline. The three look methods set the colours, while the selected flag and the check image
 * change together in setSelected. Because normalCellView picks the name's colour from that flag, a
 * caller that deselects a row must clear the flag first. The tracked look leaves the flag alone,
 * so a current row keeps its check under the pointer.
 */
#include "cloud/login/ZVCountrySelectCellView.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSColor+VTExtension.h"
#include "Categories/NSFont+Typography.h"
#include "Categories/NSImage+FinderImage.h"

#include <QPixmap>

namespace {
QColor darkName()
{
    return QColor(0, 0, 0, int(0.6 * 255));
}
} // namespace

ZVCountrySelectCellView::ZVCountrySelectCellView(QWidget *parent) : ZVColorView(parent)
{
    lazySetup();
}

void ZVCountrySelectCellView::lazySetup()
{
    m_countryField = new QLabel(this);
    m_countryField->setFont(NSFontTypography::zorviaNormalPlusBoldFont());
    m_countryField->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The label must exist by now, since setNameColor reads and writes its palette.
    setNameColor(NSColorTandemoTheme::TDVKIntroSubTitleGrayColor());
    m_selectImageView = new QLabel(this);
    m_selectImageView->setFixedSize(16, 16);
    m_selectImageView->setScaledContents(true);
    m_selectImageView->setPixmap(
        QPixmap::fromImage(NSImageFinderImage::imageNamed(QStringLiteral("ZV_NewData_CreateButton"))));
    // Mouse events pass through both labels to the row, so neither child intercepts them.
    m_selectImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_selectImageView->hide();
    setBgColor(Qt::white);
}

void ZVCountrySelectCellView::setSelected(bool selected)
{
    m_selected = selected;
    m_selectImageView->setVisible(selected);
    update();
}

void ZVCountrySelectCellView::setNameColor(const QColor &color)
{
    m_nameColor = color;
    QPalette palette = m_countryField->palette();
    palette.setColor(QPalette::WindowText, color);
    m_countryField->setPalette(palette);
}

void ZVCountrySelectCellView::trackCellView()
{
    setNameColor(darkName());
    setBgColor(NSColorVTExtension::colorWithHex(QStringLiteral("0xfafafa")));
    update();
}

void ZVCountrySelectCellView::normalCellView()
{
    setNameColor(m_selected ? darkName() : NSColorTandemoTheme::TDVKIntroSubTitleGrayColor());
    setBgColor(Qt::white);
    update();
}

void ZVCountrySelectCellView::selectCellView()
{
    setBgColor(Qt::white);
    setNameColor(darkName());
    setSelected(true);
}

void ZVCountrySelectCellView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    ZVColorView::drawRect(painter, dirtyRect);
    // Drawn after the base class so that its painting cannot cover the line; in a 40-point row it
    // fills y from 39.5 to 40.
    painter.fillRect(QRectF(0, height() - 0.5, dirtyRect.width(), 0.5),
                     NSColorVTExtension::colorWithHex(QStringLiteral("e5e5e5")));
}

void ZVCountrySelectCellView::resizeEvent(QResizeEvent *event)
{
    ZVColorView::resizeEvent(event);
    // Bottom-left geometry: the name 10 points and the check 13 points above the bottom edge.
    m_countryField->setGeometry(14, height() - 10 - 20, width() - 28, 20);
    // In a 40-point row the name starts at y 40 - 10 - 20 = 10 and the check at 40 - 13 - 16 = 11.
    m_selectImageView->move(181, height() - 13 - 16);
}
