#pragma once
// The content of the connect popover (275 x 383): the title "Scan to
// connect", the code of the pairing text at 160 points, and a hint on
// connecting by hand. When the computer's Wi-Fi address changes the code is
// greyed out with an "expired" hint and a refresh button, which asks for a
// new code through the refresh block (it starts a new listener and answers
// its text, or nothing). Geometry of the layout is bottom-left. Main thread.

#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

class ZVQRPopViewController : public QWidget
{
    Q_OBJECT
public:
    // Given the computer's Wi-Fi address, starts listening and answers the new code text.
    using RefreshBlock = std::function<std::optional<QString>(const QString &address)>;

    explicit ZVQRPopViewController(const QString &content, QWidget *parent = nullptr);

    QString content() const { return m_content; }
    void invalidQRCode();
    Q_INVOKABLE void refreshQRCode();
    bool isInvalid() const { return m_invalid; }

    RefreshBlock qrCodeRefreshBlk() const { return m_qrCodeRefreshBlk; }
    void setQrCodeRefreshBlk(RefreshBlock block) { m_qrCodeRefreshBlk = std::move(block); }
    QLabel *hintTF() const { return m_hintTF; }
    QLabel *qrImageView() const { return m_qrImageView; }
    QPushButton *qrClickBtn() const { return m_qrClickBtn; }

    // The alert shown when there is no Wi-Fi address ("Connect.QRCode.PleaseOpenWIFI").
    static void showPleaseOpenWifiAlert();
    // The alert shown when no listener can be started on the address, with
    // the system's reason: a code nobody waits behind would lead nowhere.
    static void showCannotListenAlert(const QString &address, const QString &reason);

private:
    void showCode();

    QString m_content;
    bool m_invalid = false;
    RefreshBlock m_qrCodeRefreshBlk;
    QLabel *m_qrImageView = nullptr;
    QPushButton *m_qrClickBtn = nullptr;
    QLabel *m_hintTF = nullptr;
};
