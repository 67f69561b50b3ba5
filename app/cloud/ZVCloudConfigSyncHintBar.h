#pragma once
// The voice-note sync line of the cloud page: while a sync runs it shows the
// syncing hint; otherwise the number of notes synced ("<Synced1> <count>
// <Synced2>", trimmed at both ends) above the time of the last sync
// ("<Synced3> <time>", or nothing while the time is empty). It starts not
// syncing, with the count "0" and no time. Labels are placed from the bottom
// left: the syncing hint and the count line at (0, 20), the time line at
// (0, 0), 14 points high. Main thread.

#include "Views/ZVMultiplineTextField.h"

#include <QPointer>
#include <QWidget>

class ZVCloudConfigSyncHintBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kLineMaximumWidth = 240;

    explicit ZVCloudConfigSyncHintBar(QWidget *parent = nullptr);

    bool isSyncing() const { return m_isSyncing; }
    void setIsSyncing(bool syncing);
    QString syncCount() const { return m_syncCount; }
    // An absent (null) count or time is ignored.
    void setSyncCount(const QString &count);
    QString syncTime() const { return m_syncTime; }
    void setSyncTime(const QString &time);
    void refreshSubviewSize();

    ZVMultiplineTextField *syncingHint() const { return m_syncingHint; }
    ZVMultiplineTextField *countLine() const { return m_countLine; }
    ZVMultiplineTextField *timeLine() const { return m_timeLine; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ZVMultiplineTextField *hintTextField(const QString &text, const QString &objectName);

    bool m_isSyncing = false;
    QString m_syncCount;
    QString m_syncTime;
    QPointer<ZVMultiplineTextField> m_syncingHint;
    QPointer<ZVMultiplineTextField> m_countLine;
    QPointer<ZVMultiplineTextField> m_timeLine;
};
