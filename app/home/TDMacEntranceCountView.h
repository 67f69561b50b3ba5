#pragma once
// The bar along the bottom of the Mac entry page that tells how many
// entrances the page holds ("%ld 项"): a centred label over the sidebar's
// background colour with a one-point rule along the top edge. Main thread.

#include "Views/ZVCustomDrawBGView.h"

class ZVTextField;

class TDMacEntranceCountView : public ZVCustomDrawBGView
{
    Q_OBJECT
public:
    explicit TDMacEntranceCountView(QWidget *parent = nullptr);

    ZVTextField *countTf() const { return m_countTf; }
    void setCountString(const QString &text);

    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ZVTextField *m_countTf = nullptr;
};
