#include "cloud/ZVInvalidTokenWindow.h"

#include "platform/Localization.h"
#include "platform/NotificationCenter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ZVInvalidTokenWindow::ZVInvalidTokenWindow(const QRectF &contentRect, QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("ZVInvalidTokenWindow"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(platform::L(QStringLiteral("Orvello Cloud")));
    resize(contentRect.size().toSize());
    auto *layout = new QVBoxLayout(this);
    auto *message = new QLabel(platform::L(QStringLiteral("Your login has expired, please log in again.")), this);
    message->setWordWrap(true);
    layout->addWidget(message, 1);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    m_cancel = new QPushButton(platform::L(QStringLiteral("Cancel")), this);
    m_ok = new QPushButton(platform::L(QStringLiteral("OK")), this);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_ok);
    layout->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(m_ok, &QPushButton::clicked, this, [this] {
        close();
        platform::NotificationCenter::defaultCenter().post(QStringLiteral("ZVCloudJumpToLogin"));
    });
}
