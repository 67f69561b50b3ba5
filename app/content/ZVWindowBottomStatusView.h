#pragma once
// A page's bottom status bar: the bottom bar with one centred status label
// that fills its height and keeps 100 points free on each side, whatever the
// bar's width. Pages write their status text into statusLabel(). Main thread.

#include "content/ZVWindowBottomView.h"

#include <QPointer>

#include "Views/ZVTextField.h"

class ZVWindowBottomStatusView : public ZVWindowBottomView
{
    Q_OBJECT
public:
    static constexpr int SideMargin = 100;

    explicit ZVWindowBottomStatusView(QWidget *parent = nullptr);

    ZVTextField *statusLabel() const { return m_statusLabel; }
    void setStatusLabel(ZVTextField *label);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void commonInit();
    void layoutLabel();

    QPointer<ZVTextField> m_statusLabel;
};
