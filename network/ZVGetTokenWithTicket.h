#pragma once
// Turns a login ticket and its secret into an access token through the
// service's authorize call: the service answers with a redirect to the
// application's own address ("ovapp" + client id + "://oauth"), whose fragment
// carries "access_token", "expires_in" and "uid". The exchange runs its own
// network manager with an empty cookie jar, so nothing of an earlier login
// travels with it, and it follows no redirect.
//
// It answers exactly once, on the thread that started it: the fragment's
// entries (split at "&" and "=", a piece with no "=" or more than one left
// out, nothing percent-decoded) for a redirect to exactly the application's
// address; nothing for a redirect anywhere else, an answer without a
// redirect, a failure, a refused address (https only, certificates checked)
// or a transfer that stalls for the time-out. Ticket and secret never reach
// a log line. One exchange per object.

#include "network/ZVBaseRequest.h"
#include "platform/Callback.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

class ZVGetTokenWithTicket : public QObject, public ZVBaseRequest
{
    Q_OBJECT
public:
    using RedirectBlock = platform::Callback<void(const std::optional<QVariantMap> &info)>;

    ZVGetTokenWithTicket(const QString &ticket, const QString &secret, QObject *parent = nullptr);
    ~ZVGetTokenWithTicket() override;

    QString ticket() const { return m_ticket; }
    void setTicket(const QString &ticket) { m_ticket = ticket; }
    QString secret() const { return m_secret; }
    void setSecret(const QString &secret) { m_secret = secret; }
    RedirectBlock redirectBlk() const { return m_redirectBlk; }
    void setRedirectBlk(RedirectBlock block) { m_redirectBlk = std::move(block); }

    QString url() const override;
    QVariantMap getParam() const override;
    // Exactly {"Ticket", "Secret"}.
    QVariantMap requestHeaderFieldValueDictionary() const override;

    // "ovapp38516294://oauth": the only redirect the exchange accepts.
    static QString redirectURI();
    // The entries of a redirect's fragment.
    static QVariantMap fragmentEntries(const QUrl &url);

    void getRedirectInfoWithBlock(RedirectBlock block);
    void setTransferTimeoutMilliseconds(int milliseconds) { m_transferTimeout = milliseconds; }

private:
    void onFinished(QNetworkReply *reply);
    void answer(const std::optional<QVariantMap> &info);

    QString m_ticket;
    QString m_secret;
    RedirectBlock m_redirectBlk;
    QNetworkAccessManager *m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
    int m_transferTimeout = 30000;
    bool m_started = false;
    bool m_answered = false;
};
