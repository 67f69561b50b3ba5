#pragma once
// The title label under an album tile: the album's name, optionally followed
// by its count as " (n)" in grey, with an optional icon before it. A selected
// label draws its text in white on the selection colour (blue in the key
// window, grey otherwise). The text is cut with an ellipsis when the label is
// too narrow; attributedTitle() is the whole text as drawn at full width, so
// owners size the label from it.

#include "Categories/ZVAttributedString.h"

#include <QImage>
#include <QWidget>

class ZVFileNameView : public QWidget
{
    Q_OBJECT
public:
    explicit ZVFileNameView(QWidget *parent = nullptr);

    qreal paddingX() const { return m_paddingX; }
    void setPaddingX(qreal padding) { m_paddingX = padding; }
    bool showNumber() const { return m_showNumber; }
    void setShowNumber(bool show) { m_showNumber = show; }
    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    quint64 number() const { return m_number; }
    void setNumber(quint64 number) { m_number = number; }
    QImage icon() const { return m_icon; }
    void setIcon(const QImage &icon) { m_icon = icon; }
    bool selected() const { return m_selected; }
    // Stores and redraws.
    void setSelected(bool selected);

    // "title (count)" with the count grey unless selected; the title alone without the count.
    ZVAttributedString attributedTitle() const;
    // The size of attributedTitle() on one line, with the icon's width and gap when one is set.
    QSizeF attributedTitleSize() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_paddingX = 0;
    bool m_showNumber = false;
    QString m_title;
    quint64 m_number = 0;
    QImage m_icon;
    bool m_selected = false;
};
