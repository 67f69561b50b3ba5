#include "media/ZVAudioPlayerViewController.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "content/ZVPageHost.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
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
    // Only what the player reported is shown.
    const auto text = [this](const char *key) { return m_state.value(QLatin1String(key)).toString(); };
    QStringList parts;
    const QString song = QStringList{text("title"), text("artist")}
                             .filter(QRegularExpression(QStringLiteral(".")))
                             .join(QStringLiteral(" - "));
    if (!song.isEmpty())
        parts << song;
    if (m_state.contains(QStringLiteral("duration")))
        parts << QStringLiteral("%1 / %2").arg(clock(m_state.value(QStringLiteral("position")).toDouble()),
                                               clock(m_state.value(QStringLiteral("duration")).toDouble()));
    if (m_state.contains(QStringLiteral("volume")))
        parts << QStringLiteral("vol %1").arg(text("volume"));
    if (m_state.contains(QStringLiteral("repeat")))
        parts << QStringLiteral("repeat %1").arg(text("repeat"));
    if (m_state.contains(QStringLiteral("shuffle")))
        parts << (m_state.value(QStringLiteral("shuffle")).toBool() ? QStringLiteral("shuffle on")
                                                                    : QStringLiteral("shuffle off"));
    if (m_state.contains(QStringLiteral("status")))
        parts << text("status");
    return parts.join(QStringLiteral("   "));
}

ZVPageHost *ZVAudioPlayerViewController::mainViewController() const
{
    return m_mainViewController.get();
}

void ZVAudioPlayerViewController::setMainViewController(ZVPageHost *controller)
{
    m_mainViewController.set(controller);
}
