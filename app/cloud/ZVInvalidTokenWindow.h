#pragma once
// The small window that tells the user the cloud login is no longer valid
// (the main window shows it after the voice-note helper reported so and the
// user was logged out). OK closes it and then posts "ZVCloudJumpToLogin",
// on which the application opens the preferences on the cloud page; Cancel
// and the close button only close it. The window has no title, is not
// deleted when closed (its owner keeps it) and is placed with its content's
// bottom-left corner at the given point of the screen, counted from the
// primary screen's bottom-left corner, kept on that screen. Main thread.

#include "cloud/ZVInvalidTokenView.h"

#include <QPointer>
#include <QRectF>
#include <QWidget>

inline const QString ZVCloudJumpToLogin = QStringLiteral("ZVCloudJumpToLogin");

class ZVInvalidTokenWindow : public QWidget
{
    Q_OBJECT
public:
    // The window styles the caller asks for.
    enum StyleMask : quint64 { Titled = 1 << 0, Closable = 1 << 1 };

    // contentRect is in bottom-left screen terms, as the caller describes it.
    explicit ZVInvalidTokenWindow(const QRectF &contentRect, quint64 styleMask = Titled | Closable,
                                  QWidget *parent = nullptr);

    ZVInvalidTokenView *view() const { return m_view; }
    ZVButton *okButton() const { return m_view->okBtn(); }
    ZVButton *cancelButton() const { return m_view->cancelBtn(); }

    void ok();
    void cancel();

    // The top-left screen rectangle of a bottom-left content rectangle, kept on the primary screen.
    static QRect screenGeometryForContentRect(const QRectF &contentRect);

private:
    QPointer<ZVInvalidTokenView> m_view;
};
