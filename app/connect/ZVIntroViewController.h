#pragma once
// Stand-in for the connect-phone page of the connection guidance, holding only
// what the main window needs of it: a page view that asks the user to connect
// a phone, the phones found over Wi-Fi shown on it, its title-bar view,
// resetView() (back to the Wi-Fi search from the trust page) and
// removeAllPhoneView(). The guidance work replaces it with the real page.
// It is not a page-base page: ejecting a phone leaves it cached. Main thread.

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <QLabel>
#include <QWidget>

class ZVIntroViewController : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit ZVIntroViewController(QObject *parent = nullptr);
    ~ZVIntroViewController() override;

    QWidget *view() const { return m_view; }
    QWidget *toolbarView() const { return m_toolbarView; }

    // Leaves the trust page, when shown, for the Wi-Fi search.
    void resetView();
    bool isShowingTrustPage() const { return m_showingTrustPage; }
    void showTrustPage();
    // Phones found over Wi-Fi, one view each.
    void addPhoneView(const QString &name);
    void removeAllPhoneView();
    QStringList phoneNames() const { return m_phoneNames; }
    int resetCount() const { return m_resetCount; }

private:
    void refresh();

    QPointer<QWidget> m_view;
    QPointer<QWidget> m_toolbarView;
    QPointer<QLabel> m_message;
    QPointer<QLabel> m_phones;
    QStringList m_phoneNames;
    bool m_showingTrustPage = false;
    int m_resetCount = 0;
};
