#pragma once
// One row of the country list: the country's name and, on the current
// country, a check mark. Three looks: normal (white, grey name, or dark name
// when the row carries the selected flag), tracked (under the pointer, light
// grey "0xfafafa") and selected (white, dark name, check mark). A hairline
// closes the row at its bottom.

#include "Views/ZVColorView.h"

#include <QLabel>
#include <QPointer>

class ZVCountrySelectCellView : public ZVColorView
{
    Q_OBJECT
public:
    explicit ZVCountrySelectCellView(QWidget *parent = nullptr);

    bool selected() const { return m_selected; }
    void setSelected(bool selected);
    QLabel *countryField() const { return m_countryField; }
    QLabel *selectImageView() const { return m_selectImageView; }

    void trackCellView();
    void normalCellView();
    void selectCellView();
    // The name's colour now (tests and drawing).
    QColor nameColor() const { return m_nameColor; }
    void setNameColor(const QColor &color);

    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void lazySetup();

    bool m_selected = false;
    QColor m_nameColor;
    QPointer<QLabel> m_countryField;
    QPointer<QLabel> m_selectImageView;
};
