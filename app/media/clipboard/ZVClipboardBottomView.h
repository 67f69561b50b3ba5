#pragma once
// The background of the clipboard page's input area: a light grey fill with a
// two-point line along its top edge, parting it from the list above.

#include <QWidget>

class ZVClipboardBottomView : public QWidget
{
    Q_OBJECT
public:
    explicit ZVClipboardBottomView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
