#pragma once
// The navigation bar's sync button. While a sync runs, its own image gives way
// to `animatImageView`, a 14 x 13 copy of the sync icon that turns about the
// button's centre once a second; when idle the copy is hidden.

#include "Views/Buttons/ZVButton.h"

#include <QPointer>
#include <QVariantAnimation>

class QNSyncButton : public ZVButton
{
    Q_OBJECT
public:
    explicit QNSyncButton(QWidget *parent = nullptr);

    QWidget *animatImageView() const { return m_animatImageView; }
    // Shows the turning copy, centred on the button, and starts a turn per second.
    void startSpinning();
    // Hides the copy and stops turning.
    void stopSpinning();
    bool isSpinning() const;
    // The copy's current angle in degrees (0 to 360).
    qreal rotationAngle() const;

private:
    QPointer<QWidget> m_animatImageView;
    QVariantAnimation *m_rotation = nullptr;
};
