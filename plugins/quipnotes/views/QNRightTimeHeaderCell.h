#pragma once
// The cell of a date-group header row: the group's name in dark grey at
// (20, 0, 300, 24) on the band's near-white. It takes no clicks; they reach
// the table.

#include <QWidget>

class QLabel;

class QNRightTimeHeaderCell : public QWidget
{
    Q_OBJECT
public:
    explicit QNRightTimeHeaderCell(QWidget *parent = nullptr);

    QLabel *textField() const { return m_textField; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_textField = nullptr;
};
