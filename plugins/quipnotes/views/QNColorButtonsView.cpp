/*
 * Shows five toggle buttons in one row and keeps the picked colour's button on and the other four
 * off. A mouse click and a programmatic one both end in colorButtonActions, which stores the
 * colour code, sets the button states and reports to the delegate. Buttons are found by position,
 * so the button list and both tables must keep one order.
 */
#include "views/QNColorButtonsView.h"

#include "QNBundle.h"
#include "Views/Buttons/ZVImageButton.h"
#include "views/QNRightCellArtwork.h"

namespace {
// Button order and the colour code of each.
constexpr int kColorOfButton[5] = {4, 1, 2, 3, 5};
const char *const kTooltipKeys[5] = {"QNItemID_Blue", "QNItemID_Red", "QNItemID_Yellow", "QNItemID_Green",
                                     "QNItemID_Purple"};
} // namespace

QNColorButtonsView::QNColorButtonsView(const QRect &frame, int inType, QWidget *parent)
    : QWidget(parent), m_inType(inType)
{
    setObjectName(QStringLiteral("QNColorButtonsView"));
    setGeometry(frame);
    for (int i = 0; i < 5; ++i) {
        auto *button = new ZVImageButton(this);
        button->setCheckable(true);
        button->setImage(QNRightCellArtwork::colorButtonImage(kColorOfButton[i], false, inType));
        button->setAlternateImage(QNRightCellArtwork::colorButtonImage(kColorOfButton[i], true, inType));
        button->setToolTip(QNLocalized(QString::fromLatin1(kTooltipKeys[i])));
        connect(button, &QPushButton::clicked, this, [this, button] { colorButtonActions(button); });
        m_buttons.append(button);
    }
    layoutSubviews();
}

ZVImageButton *QNColorButtonsView::buttonForColorType(int colorType) const
{
    for (int i = 0; i < 5; ++i) {
        if (kColorOfButton[i] == colorType)
            return m_buttons[i];
    }
    return nullptr;
}

void QNColorButtonsView::layoutSubviews()
{
    const int s = buttonSize();
    // At 28 points the step is 46, so the last button runs from 184 to 212, the width
    // viewTotalSize gives.
    for (int i = 0; i < 5; ++i)
        m_buttons[i]->setGeometry(i * (s + 18), 0, s, s);
}

void QNColorButtonsView::clickColorButtonWithColorType(int colorType)
{
    colorButtonActions(buttonForColorType(colorType));
}

void QNColorButtonsView::colorButtonActions(ZVImageButton *button)
{
    // A null button gives -1: the states and stored code stay, and the delegate is told that code,
    // 0 before the first pick.
    const int index = int(m_buttons.indexOf(button));
    if (index >= 0) {
        m_colorType = kColorOfButton[index];
        // A click on the selected button has already toggled it off, so setting all five states
        // turns it on again.
        for (int i = 0; i < 5; ++i)
            m_buttons[i]->setChecked(i == index);
    }
    if (m_delegate)
        m_delegate->colorButtonsViewDidClickedWithType(this, m_colorType);
}

void QNColorButtonsView::enableButtons(bool enabled)
{
    for (auto *button : std::as_const(m_buttons))
        button->setEnabled(enabled);
}

QSize QNColorButtonsView::viewTotalSize() const
{
    const int s = buttonSize();
    return QSize(5 * s + 72, s);
}
