#pragma once
// Stand-in for the window that tells the user the cloud login has expired,
// holding only what the main window needs of it: the message, Cancel (closes
// the window) and OK (closes it and asks for the login page by posting
// "ZVCloudJumpToLogin"). The window is kept when closed. The cloud account
// work replaces it. Main thread.

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <QPushButton>

class ZVInvalidTokenWindow : public QWidget
{
    Q_OBJECT
public:
    // contentRect is in bottom-left screen terms, as the caller describes it.
    explicit ZVInvalidTokenWindow(const QRectF &contentRect, QWidget *parent = nullptr);

    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    QPointer<QPushButton> m_ok;
    QPointer<QPushButton> m_cancel;
};
