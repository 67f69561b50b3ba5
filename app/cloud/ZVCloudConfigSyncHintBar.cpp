/*
 * Keeps three labels in one small strip and switches between two looks: the hint alone, or the
 * count line above the time line. The text setters store the value as given, rebuild their label's
 * text and then place all three labels again, while setIsSyncing changes visibility only. A count
 * or time that arrives during a sync is therefore ready when the hint goes away. The constructor
 * makes the labels before it calls any setter, because the setters use them without a null check.
 */
#include "cloud/ZVCloudConfigSyncHintBar.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "cloud/ZVCloudPaneSupport.h"
#include "platform/Localization.h"

ZVCloudConfigSyncHintBar::ZVCloudConfigSyncHintBar(QWidget *parent) : QWidget(parent)
{
    m_syncingHint =
        hintTextField(platform::L(QStringLiteral("Preference.Cloud.VKHint.Syncing")), QStringLiteral("syncingHint"));
    m_countLine = hintTextField(QString(), QStringLiteral("countLine"));
    m_countLine->setMaximumWidth(kLineMaximumWidth);
    m_timeLine = hintTextField(QString(), QStringLiteral("timeLine"));
    m_timeLine->setMaximumWidth(kLineMaximumWidth);
    setIsSyncing(false);
    setSyncCount(QStringLiteral("0"));
    setSyncTime(QStringLiteral(""));
}

ZVMultiplineTextField *ZVCloudConfigSyncHintBar::hintTextField(const QString &text, const QString &objectName)
{
    auto *field = new ZVMultiplineTextField(this);
    field->setObjectName(objectName);
    field->resize(100, 14);
    field->setEditable(false);
    field->setBordered(false);
    field->setDrawsBackground(false);
    field->setFont(NSFontTypography::zorviaSmallDataFont());
    field->setTextColor(NSColorTandemoTheme::TDVKIntroSubTitleGrayColor());
    field->setStringValue(text);
    return field;
}

void ZVCloudConfigSyncHintBar::setIsSyncing(bool syncing)
{
    m_isSyncing = syncing;
    m_syncingHint->setVisible(syncing);
    m_countLine->setVisible(!syncing);
    m_timeLine->setVisible(!syncing);
}

void ZVCloudConfigSyncHintBar::setSyncCount(const QString &count)
{
    if (count.isNull())
        return;
    m_syncCount = count;
    // "Synced 1 note", "Synced 0 notes": the noun follows the count.
    bool isNumber = false;
    // A text that is not a plain whole number, such as "99+", picks its noun with -1 instead of 1,
    // while the text itself is still displayed as given.
    const qint64 number = count.toLongLong(&isNumber);
    const QString noun = platform::Localization::stringForCount(isNumber ? number : -1,
                                                                QStringLiteral("Preference.Cloud.VKHint.Synced2.One"),
                                                                QStringLiteral("Preference.Cloud.VKHint.Synced2"));
    // All three texts go in through one arg call, so a "%1" inside a translation is not replaced
    // in turn. Trimming drops the blank left at an end when the first or last part is empty.
    m_countLine->setStringValue(QStringLiteral("%1 %2 %3")
                                    .arg(platform::L(QStringLiteral("Preference.Cloud.VKHint.Synced1")), count, noun)
                                    .trimmed());
    refreshSubviewSize();
}

void ZVCloudConfigSyncHintBar::setSyncTime(const QString &time)
{
    // Null leaves the line as it was; an empty time passes this check and clears the line, label
    // word included.
    if (time.isNull())
        return;
    m_syncTime = time;
    m_timeLine->setStringValue(
        time.isEmpty()
            ? QStringLiteral("")
            : QStringLiteral("%1 %2").arg(platform::L(QStringLiteral("Preference.Cloud.VKHint.Synced3")), time));
    refreshSubviewSize();
}

// The hint and the count line share one place because setIsSyncing never shows both. The upper row
// ends at 20 + 14 = 34, so the bar needs at least that height.
void ZVCloudConfigSyncHintBar::refreshSubviewSize()
{
    ZVCloudPaneSupport::place(m_syncingHint, QRectF(0, 20, 100, 14));
    ZVCloudPaneSupport::place(m_countLine, QRectF(0, 20, kLineMaximumWidth, 14));
    ZVCloudPaneSupport::place(m_timeLine, QRectF(0, 0, kLineMaximumWidth, 14));
    update();
}

void ZVCloudConfigSyncHintBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    refreshSubviewSize();
}
