/*
 * Builds the Enter key view, sizes it and writes the choice to the standard settings as soon as a
 * button is clicked.
 */
#include "QNPreferenceViewController.h"

#include "QNBundle.h"
#include "platform/UserDefaults.h"

#include <QRadioButton>

QString QNPreferenceViewController::preferenceTitle()
{
    return QNLocalized(QStringLiteral("SidebarName"));
}

QPixmap QNPreferenceViewController::preferenceIcon()
{
    return QNBundle::image(QStringLiteral("sidebarLargeIcon"), 2.0);
}

QNPreferenceViewController::QNPreferenceViewController()
{
    m_preferenceView = new QNPreferenceView(QRect(0, 0, 520, 160));
    m_preferenceView->sizeToFit();
    // clicked comes only from the chosen button; toggled would also come from the one turned off
    // and could store the wrong value.
    for (QRadioButton *button : {m_preferenceView->leftButton(), m_preferenceView->rightButton()})
        connect(button, &QRadioButton::clicked, this, [this, button] { radioButtonAction(button); });
}

// The view is made without a parent, so it is deleted here; the QPointer is null if something else
// destroyed it first.
QNPreferenceViewController::~QNPreferenceViewController()
{
    delete m_preferenceView;
}

void QNPreferenceViewController::radioButtonAction(QObject *sender)
{
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.setIntegerForKey(sender == m_preferenceView->leftButton() ? 1 : 2, QNPreferenceView::QNEnterKeyFun);
    defaults.synchronize();
}
