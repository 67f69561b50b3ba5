#pragma once
// What a content page may ask of the window that shows it: the one transfer
// progress sheet and its stop flag, the spinner and the status line. The main
// window controller answers it; pages reach it only through the page base,
// which moves every call to the main thread.

#include <QString>

class QObject;

class ZVUIStatusRightViewProtocol
{
public:
    virtual ~ZVUIStatusRightViewProtocol() = default;

    virtual void updateSpinStatus(bool spinning) = 0;
    // Shows the sheet when none is up; a second call while one is up changes nothing.
    virtual void beginProgressPanelFileName(const QString &title, const QString &fileName) = 0;
    // A null title or file name leaves that field as it is; a null speed only
    // removes the speed tool tip. Values of 0 or less show an indeterminate bar.
    virtual void updateProgressPanelFileNameSpeedProgressValue(const QString &title, const QString &fileName,
                                                               const QString &speed, double progressValue) = 0;
    virtual void endProgressPanel() = 0;
    virtual void updateStatusLabel(const QString &text) = 0;
    virtual void resetStopProgressPanel() = 0;
    virtual void cancelProgressPanelAction(QObject *sender) = 0;
    virtual bool shouldStopProgressPanel() const = 0;
};
