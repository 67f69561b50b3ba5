#pragma once
// The footer under the trash list, in place of the input bar: the list's
// name on the left and the Empty-trash button on the right. The note pane
// places it (44 points high at its bottom), shows it only in the trash list,
// enables the button only while the list has rows and is the button's target.

#include <QWidget>

class ZVButton;

class QNTrashBottomView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Height = 44;

    explicit QNTrashBottomView(QWidget *parent = nullptr);

    ZVButton *clearButton() const { return m_clearButton; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    ZVButton *m_clearButton = nullptr;
};
