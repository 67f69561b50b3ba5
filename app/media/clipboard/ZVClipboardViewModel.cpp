/*
 * Builds a display entry from a clipboard record and sorts timestamps into date groups. Changes to
 * the expansion or the text raise the refresh flag, and storing a measurement lowers it. A group
 * is worked out on each call against the current clock, so an entry can move to an older group as
 * days pass.
 */
#include "media/clipboard/ZVClipboardViewModel.h"

#include "platform/Clock.h"
#include "platform/LocalZone.h"

ZVClipboardViewModel::ZVClipboardViewModel(const ZVClipboardPtr &record) : m_zvclipboard(record)
{
    const QString text = record ? record->stringContent() : QString();
    // A text of exactly 1000 units is kept whole and reports no more text; 1001 units are cut to
    // 1000, while m_textLength still holds 1001.
    m_hasMoreText = text.size() > MaxShownLength;
    m_content = m_hasMoreText ? text.left(MaxShownLength) : text;
    m_textLength = quint64(text.size());
    m_createMSTimestamp = record ? quint64(record->mstimestamp()) : 0;
}

void ZVClipboardViewModel::setExpanded(bool expanded)
{
    if (m_expanded == expanded)
        return;
    m_expanded = expanded;
    m_bNeedRefresh = true;
}

void ZVClipboardViewModel::setContent(const QString &content)
{
    if (m_content == content)
        return;
    m_content = content;
    m_bNeedRefresh = true;
}

void ZVClipboardViewModel::setListLayoutMeasurement(qint32 lineCount, double maxTextHeight)
{
    m_lineCount = lineCount;
    m_maxTextHeight = maxTextHeight;
    m_bNeedRefresh = false;
}

QString ZVClipboardViewModel::description() const
{
    return QStringLiteral("<ZVClipboardViewModel: 0x%1> %2").arg(quintptr(this), 0, 16).arg(m_content);
}

QString ZVClipboardViewModel::groupKey() const
{
    return groupKeyForTimestamp(qint64(m_createMSTimestamp));
}

QString ZVClipboardViewModel::groupKeyForTimestamp(qint64 msecsSinceEpoch)
{
    const QDateTime now = platform::LocalZone::toLocal(platform::Clock::now());
    const QDateTime date = platform::LocalZone::fromMSecsSinceEpoch(msecsSinceEpoch);
    const QDate today = now.date();
    // Today and yesterday must be tested first, because both would also pass the seven-day test
    // below.
    if (date.date() == today)
        return QStringLiteral("Today");
    if (date.date() == today.addDays(-1))
        return QStringLiteral("Yesterday");
    // On 10 May the limit is the start of 3 May: 3 May at 09:00 is "Last7Days", 2 May is
    // "PastMonth" and 30 April is "Earlier".
    const QDateTime weekStart = platform::LocalZone::startOfDay(today.addDays(-7));
    if (date.toMSecsSinceEpoch() > weekStart.toMSecsSinceEpoch())
        return QStringLiteral("Last7Days");
    if (date.date().year() == today.year() && date.date().month() == today.month())
        return QStringLiteral("PastMonth");
    return QStringLiteral("Earlier");
}

QStringList ZVClipboardViewModel::groupKeys()
{
    return {QStringLiteral("Earlier"), QStringLiteral("PastMonth"), QStringLiteral("Last7Days"),
            QStringLiteral("Yesterday"), QStringLiteral("Today")};
}
