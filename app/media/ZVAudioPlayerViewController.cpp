#include "media/ZVAudioPlayerViewController.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "shell/TDMasterWindowController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

namespace {

QString clock(double seconds)
{
    const qint64 whole = qint64(std::max(0.0, seconds));
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

ZVAudioPlayerViewController::ZVAudioPlayerViewController(QObject *parent) : QObject(parent)
{
    m_view = new QWidget();
    m_view->setObjectName(QStringLiteral("ZVAudioPlayerView"));
    m_view->resize(BarWidth, BarHeight);
    m_view->setAutoFillBackground(true);
    QPalette palette = m_view->palette();
    palette.setColor(QPalette::Window, NSColorTandemoTheme::TDMasterSidebarBgColor());
    m_view->setPalette(palette);
    auto *layout = new QHBoxLayout(m_view);
    m_label = new QLabel(m_view);
    m_label->setTextFormat(Qt::PlainText);
    layout->addWidget(m_label);
}

ZVAudioPlayerViewController::~ZVAudioPlayerViewController()
{
    delete m_view;
}

void ZVAudioPlayerViewController::updatePlayer(const QVariantMap &state)
{
    m_state = state;
    if (m_label)
        m_label->setText(displayedText());
}

QString ZVAudioPlayerViewController::displayedText() const
{
    const auto text = [this](const char *key) { return m_state.value(QLatin1String(key)).toString(); };
    return QStringLiteral("%1 - %2   %3 / %4   vol %5   repeat %6   shuffle %7   %8")
        .arg(text("title"), text("artist"), clock(m_state.value(QStringLiteral("position")).toDouble()),
             clock(m_state.value(QStringLiteral("duration")).toDouble()), text("volume"), text("repeat"),
             m_state.value(QStringLiteral("shuffle")).toBool() ? QStringLiteral("on") : QStringLiteral("off"),
             text("status"));
}

TDMasterWindowController *ZVAudioPlayerViewController::mainViewController() const
{
    return m_mainViewController.data();
}

void ZVAudioPlayerViewController::setMainViewController(TDMasterWindowController *controller)
{
    m_mainViewController = controller;
}
