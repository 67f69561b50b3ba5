/*
 * Lays out a title and two labelled radio buttons from rectangles measured from the bottom left,
 * which `flipped` turns into Qt's top-left geometry. The constructor reads the stored choice once
 * to check a button; the view writes nothing itself, and whoever listens to the buttons' clicked
 * signal stores the change. `sizeToFit` runs after construction and works back from the buttons'
 * geometry to place the labels again.
 */
#include "QNPreferenceView.h"

#include "Categories/NSFont+Typography.h"
#include "QNBundle.h"
#include "Utils/ZVLogger.h"
#include "platform/UserDefaults.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <cmath>

// The height has to be set before the first `flipped` call, which subtracts from it, and it is
// fixed so that the frames stay right when the width changes. Checking the stored button at the
// end emits no clicked signal, so showing the choice does not store it again.
QNPreferenceView::QNPreferenceView(const QRect &frame, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QNPreferenceView"));
    setGeometry(frame);
    setFixedHeight(frame.height());

    m_title = QRect(40, 110, 440, 21);
    m_titleField = makeLabel(QNLocalized(QStringLiteral("PreferenceChooseEnterFunction")),
                             NSFontTypography::zorviaNormalPlusFont());
    m_titleField->setGeometry(flipped(m_title));

    // With y growing upwards, subtracting 36 moves a row down: the title is at 110, this row at 74
    // and the next at 38.
    const QRect leftButton(m_title.x(), m_title.y() - 36, 29, 29);
    m_leftButton = new QRadioButton(this);
    m_leftButton->setObjectName(QStringLiteral("QNEnterCollapseButton"));
    m_leftButton->setGeometry(flipped(leftButton));
    m_left = QRect(leftButton.x() + leftButton.width() + 2, leftButton.y(), 400, 23);
    m_leftField =
        makeLabel(QNLocalized(QStringLiteral("PreferenceEnterCollapse")), NSFontTypography::zorviaNormalFont());
    m_leftField->setProperty("tag", 1);
    m_leftField->setGeometry(flipped(m_left));

    const QRect rightButton(m_title.x(), leftButton.y() - 36, 29, 29);
    m_rightButton = new QRadioButton(this);
    m_rightButton->setObjectName(QStringLiteral("QNEnterNewlineButton"));
    m_rightButton->setGeometry(flipped(rightButton));
    m_right = QRect(rightButton.x() + rightButton.width() + 2, rightButton.y(), 400, 23);
    m_rightField =
        makeLabel(QNLocalized(QStringLiteral("PreferenceEnterNewline")), NSFontTypography::zorviaNormalFont());
    m_rightField->setProperty("tag", 2);
    m_rightField->setGeometry(flipped(m_right));

    // Same parent: choosing one turns the other off.
    if (platform::UserDefaults::standard().integerForKey(QNEnterKeyFun) == 2)
        m_rightButton->setChecked(true);
    else
        m_leftButton->setChecked(true);
}

QLabel *QNPreferenceView::makeLabel(const QString &text, const QFont &font)
{
    auto *label = new QLabel(text, this);
    label->setFont(font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Without text interaction the label ignores a mouse press, which then reaches the view's
    // mousePressEvent.
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setAutoFillBackground(false);
    label->setStyleSheet(QStringLiteral("color: #333333; background: transparent;"));
    return label;
}

// The conversion is its own inverse, so `sizeToFit` also uses it to get bottom-left frames from
// widget geometry. In a view 160 high, y 110 with height 21 becomes 160 - 110 - 21 = 29, and 29
// gives 110 again.
QRect QNPreferenceView::flipped(const QRect &r) const
{
    return QRect(r.x(), height() - r.y() - r.height(), r.width(), r.height());
}

// Only the collapse text is measured, and both labels get the same width. A text 150.2 wide rounds
// up to 151, which makes the view 261 wide and each label 161.
void QNPreferenceView::sizeToFit()
{
    const qreal measured = QFontMetricsF(NSFontTypography::zorviaNormalFont())
                               .horizontalAdvance(QNLocalized(QStringLiteral("PreferenceEnterCollapse")));
    const int w = int(std::ceil(std::max<qreal>(100, measured)));
    setMinimumWidth(110 + w);
    resize(110 + w, height());
    const QRect leftButton = flipped(m_leftButton->geometry());
    const QRect rightButton = flipped(m_rightButton->geometry());
    m_left = QRect(leftButton.x() + leftButton.width() + 2, leftButton.y(), w + 10, 23);
    m_right = QRect(rightButton.x() + rightButton.width() + 2, rightButton.y(), w + 10, 23);
    m_leftField->setGeometry(flipped(m_left));
    m_rightField->setGeometry(flipped(m_right));
}

void QNPreferenceView::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    const QPoint point = event->position().toPoint();
    if (m_leftField->geometry().contains(point)) {
        ZVLogger::debug(QStringLiteral("leftField"));
        // click() emits clicked as a real click does, so the choice is also stored; setChecked
        // would only move the mark.
        m_leftButton->click();
    } else if (m_rightField->geometry().contains(point)) {
        ZVLogger::debug(QStringLiteral("rightField"));
        m_rightButton->click();
    }
}
