#include "connect/ZVIntroViewController.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "home/TDHomeToolbarView.h"
#include "platform/Localization.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

ZVIntroViewController::ZVIntroViewController(QObject *parent) : QObject(parent)
{
    m_view = new QWidget();
    m_view->setObjectName(QStringLiteral("ZVIntroView"));
    m_view->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(m_view);
    layout->addStretch();
    m_message = new QLabel(m_view);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    layout->addWidget(m_message);
    m_phones = new QLabel(m_view);
    m_phones->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_phones);
    layout->addStretch();

    // The same bar as the other pages, so the title sits centred like theirs.
    auto *toolbar = new TDHomeToolbarView();
    toolbar->setToolbarTitleString(platform::L(QStringLiteral("Connect Phone")));
    m_toolbarView = toolbar;
    refresh();
}

ZVIntroViewController::~ZVIntroViewController()
{
    delete m_view;
    delete m_toolbarView;
}

void ZVIntroViewController::resetView()
{
    ++m_resetCount;
    m_showingTrustPage = false;
    refresh();
}

void ZVIntroViewController::showTrustPage()
{
    m_showingTrustPage = true;
    refresh();
}

void ZVIntroViewController::addPhoneView(const QString &name)
{
    m_phoneNames << name;
    refresh();
}

void ZVIntroViewController::removeAllPhoneView()
{
    m_phoneNames.clear();
    refresh();
}

void ZVIntroViewController::refresh()
{
    if (m_message)
        m_message->setText(m_showingTrustPage
                               ? platform::L(QStringLiteral("Please allow this computer on your phone"))
                               : platform::L(QStringLiteral("Connect your phone with a USB cable or over Wi-Fi")));
    if (m_phones)
        m_phones->setText(m_phoneNames.join(QStringLiteral("   ")));
}
