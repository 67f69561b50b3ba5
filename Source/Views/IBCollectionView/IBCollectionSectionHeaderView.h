#pragma once
// The plain header strip a section gets when its page supplies none: black.

#include <QWidget>

class IBCollectionSectionHeaderView : public QWidget
{
    Q_OBJECT
public:
    explicit IBCollectionSectionHeaderView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
