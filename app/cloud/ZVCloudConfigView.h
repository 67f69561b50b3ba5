#pragma once
// The cloud page while logged in: on the left the account (picture, nick
// name, phone number) with "account details" and "log out" buttons, on the
// right the voice-note sync switch with its state line (or "not synced"
// while the switch is off). The picture and the details button open the
// account's information page on the store web host in the browser; the
// page's controller wires the log-out button and the switch. Laid out with
// the origin at the bottom left on every resize. Main thread.

#include "Views/ZVColorView.h"
#include "cloud/ZVAvatarView.h"
#include "cloud/ZVCloudConfigSyncHintBar.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QUrl>

class ZVCloudConfigView : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kLeftPanelWidth = 160;
    // The configuration key of the host that serves the account information page.
    static inline const QString kStoreWebHostKey = QStringLiteral("ZVStoreWebHost");

    explicit ZVCloudConfigView(QWidget *parent = nullptr);

    ZVAvatarView *avatarView() const { return m_avatarView; }
    QLabel *nickTF() const { return m_nickTF; }
    QLabel *phoneTF() const { return m_phoneTF; }
    QPushButton *changeUserInfoBtn() const { return m_changeUserInfoBtn; }
    QPushButton *exitLoginBtn() const { return m_exitLoginBtn; }
    QCheckBox *syncQuipnoteBtn() const { return m_syncQuipnoteBtn; }
    ZVCloudConfigSyncHintBar *quipnoteHintBar() const { return m_quipnoteHintBar; }
    QLabel *notSyncedLabel() const { return m_notSyncedLabel; }
    QLabel *syncTitle() const { return m_syncTitle; }
    ZVColorView *leftPanel() const { return m_leftPanel; }
    ZVColorView *separator() const { return m_separator; }
    ZVColorView *rightPanel() const { return m_rightPanel; }

    // true: the hint bar shows and the not-synced label hides; false: the reverse.
    void refreshQuipnotesHintBarWithSyncState(bool syncing);
    void changeUserInfo();
    void openModifyUserInfoURL();
    // "https://" + the store web host + "/account/#/information".
    static QUrl accountInformationURL();

    void resizeSubviewsWithOldSize();
    void resizeLeftSubviews();
    void resizeRightSubviews();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *introTitleTextField(const QString &text);
    QLabel *hintTextField(const QString &text);
    QPushButton *pushButton(const QString &title, const QString &objectName);

    QPointer<ZVColorView> m_leftPanel;
    QPointer<ZVColorView> m_separator;
    QPointer<ZVColorView> m_rightPanel;
    QPointer<ZVAvatarView> m_avatarView;
    QPointer<QLabel> m_nickTF;
    QPointer<QLabel> m_phoneTF;
    QPointer<QPushButton> m_changeUserInfoBtn;
    QPointer<QPushButton> m_exitLoginBtn;
    QPointer<QLabel> m_syncTitle;
    QPointer<QCheckBox> m_syncQuipnoteBtn;
    QPointer<ZVCloudConfigSyncHintBar> m_quipnoteHintBar;
    QPointer<QLabel> m_notSyncedLabel;
};
