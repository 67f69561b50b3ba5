#pragma once
// One call of the cloud services, described for the shared agent: its URL,
// method, how its parameters are encoded and its reply decoded, which family
// of common header fields it carries, and its parameters. Subclasses fix the
// codes by overriding the getters; the URL and the four parameter
// dictionaries are stored values of the base that subclasses usually compute
// instead. The header fields are built anew on every call, so the token, the
// device identifier and the date are those of the moment of sending.
//
// Codes: requestMethod 0 GET, 1 POST, 2 PUT, 3 DELETE; requestSerialType and
// responseSerialType 0 plain (form / query string; raw bytes), 1 JSON;
// requestHeaderType 0 OAuth (User-Agent only), 1 account, 2 sync, other
// codes no fields at all. Built and read on the main thread.

#include "network/ZVNetworkConfig.h"

#include <QString>
#include <QVariantMap>

class ZVBaseRequest
{
public:
    static constexpr qint64 kMethodGET = 0;
    static constexpr qint64 kMethodPOST = 1;
    static constexpr qint64 kMethodPUT = 2;
    static constexpr qint64 kMethodDELETE = 3;
    static constexpr qint64 kSerialHTTP = 0;
    static constexpr qint64 kSerialJSON = 1;
    static constexpr qint64 kHeaderOAuth = 0;
    static constexpr qint64 kHeaderAccount = 1;
    static constexpr qint64 kHeaderSync = 2;

    ZVBaseRequest();
    virtual ~ZVBaseRequest();
    ZVBaseRequest(const ZVBaseRequest &) = delete;
    ZVBaseRequest &operator=(const ZVBaseRequest &) = delete;

    ZVNetworkConfig &networkConfig() const { return *m_networkConfig; }

    virtual qint64 requestHeaderType() const { return 0; }
    virtual qint64 requestMethod() const { return 0; }
    virtual qint64 requestSerialType() const { return 0; }
    virtual qint64 responseSerialType() const { return 0; }

    virtual QVariantMap requestHeaderFieldValueDictionary() const;
    QVariantMap commonReqestHeaderFieldWithType(qint64 type) const;
    QVariantMap commonOAuthRequestHeader() const;
    QVariantMap commonRequestHeader() const;
    QVariantMap commonAccountRequestHeader() const;
    QVariantMap commonSyncRequestHeader() const;
    // "Tue, 05 Mar 2024 08:09:10 GMT": English names and GMT whatever the
    // user's locale and zone; the time comes from the injectable clock.
    virtual QString dateHeaderFieldStr() const;

    virtual QString url() const { return m_url; }
    void setUrl(const QString &url) { m_url = url; }
    virtual QVariantMap getParam() const { return m_getParam; }
    void setGetParam(const QVariantMap &param) { m_getParam = param; }
    virtual QVariantMap postParam() const { return m_postParam; }
    void setPostParam(const QVariantMap &param) { m_postParam = param; }
    virtual QVariantMap putParam() const { return m_putParam; }
    void setPutParam(const QVariantMap &param) { m_putParam = param; }
    virtual QVariantMap deleteParam() const { return m_deleteParam; }
    void setDeleteParam(const QVariantMap &param) { m_deleteParam = param; }

    // The "User-Agent" text: "<bundle name> Client/<bundle version> (macOS
    // <OS version>,<model>)", the form the service expects.
    static QString userAgent();

protected:
    // protocol() + the host of the kind + path; empty when the kind has no host.
    QString urlWithHostTypeAndPath(quint64 hostType, const QString &path) const;

private:
    ZVNetworkConfig *m_networkConfig;
    QString m_url;
    QVariantMap m_getParam;
    QVariantMap m_postParam;
    QVariantMap m_putParam;
    QVariantMap m_deleteParam;
};
