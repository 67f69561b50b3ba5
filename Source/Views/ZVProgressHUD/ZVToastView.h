#pragma once
// The view of a toast: one line of text on a white rounded box with a soft
// shadow and a light cream gradient, centred horizontally with its lower edge
// bottomMargin points above the view's lower edge. Setters do not redraw; the
// overlay sets both before it shows the view.

#include "Categories/ZVAttributedString.h"

#include <QVariantMap>
#include <QWidget>

class ZVToastView : public QWidget
{
    Q_OBJECT
public:
    explicit ZVToastView(QWidget *parent = nullptr);

    QString message() const { return m_message; }
    void setMessage(const QString &message) { m_message = message; }
    double bottomMargin() const { return m_bottomMargin; }
    void setBottomMargin(double margin) { m_bottomMargin = margin; }

    QVariantMap textAttributes() const;
    // The box, bottom-left, for the current message and size.
    QRectF boxRect() const;

    void drawRect(QPainter &painter);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSizeF messageSize() const;

    QString m_message;
    double m_bottomMargin = 0;
};
