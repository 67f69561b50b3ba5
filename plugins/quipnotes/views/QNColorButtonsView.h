#pragma once
// The five colour buttons of a note being edited, in the order blue, red,
// yellow, green, purple, each a toggle whose on state shows its selected
// image. A click selects that colour alone and tells the delegate; so does
// `clickColorButtonWithColorType` (the Control+1..5 shortcuts). Kind 0 is the
// input style (28-point buttons), any other kind the cell style (22 points).

#include <QList>
#include <QPointer>
#include <QSize>
#include <QWidget>

class QNColorButtonsView;
class ZVImageButton;

class QNColorButtonsViewDelegate
{
public:
    virtual ~QNColorButtonsViewDelegate() = default;
    virtual void colorButtonsViewDidClickedWithType(QNColorButtonsView *view, int colorType) = 0;
};

class QNColorButtonsView : public QWidget
{
    Q_OBJECT
public:
    QNColorButtonsView(const QRect &frame, int inType, QWidget *parent = nullptr);

    int inType() const { return m_inType; }
    int colorType() const { return m_colorType; }
    QNColorButtonsViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(QNColorButtonsViewDelegate *delegate) { m_delegate = delegate; }

    ZVImageButton *blueButton() const { return m_buttons[0]; }
    ZVImageButton *redButton() const { return m_buttons[1]; }
    ZVImageButton *yellowButton() const { return m_buttons[2]; }
    ZVImageButton *greenButton() const { return m_buttons[3]; }
    ZVImageButton *purpleButton() const { return m_buttons[4]; }
    // The button of a colour code, null for other codes.
    ZVImageButton *buttonForColorType(int colorType) const;

    void layoutSubviews();
    void clickColorButtonWithColorType(int colorType);
    void colorButtonActions(ZVImageButton *button);
    void enableButtons(bool enabled);
    QSize viewTotalSize() const;

private:
    int buttonSize() const { return m_inType != 0 ? 22 : 28; }

    int m_inType = 2;
    int m_colorType = 0;
    QNColorButtonsViewDelegate *m_delegate = nullptr;
    QList<ZVImageButton *> m_buttons;
};
