/*
 * Builds what requests have in common: the header fields and the full address. The request's
 * header type picks one of three sets. The OAuth set holds the user agent alone; the account and
 * sync sets start from the same four fields, add the access token when there is one, and then
 * their own extra field. Hosts and protocol come from the shared network configuration.
 */
#include "network/ZVBaseRequest.h"

#include "UsageStatistics/SystemProfile.h"
#include "network/ZVNetworkUtil.h"
#include "platform/AppInfo.h"
#include "platform/Clock.h"

#include <QLocale>
#include <QTimeZone>

ZVBaseRequest::ZVBaseRequest() : m_networkConfig(&ZVNetworkConfig::sharedConfig()) {}

ZVBaseRequest::~ZVBaseRequest() = default;

QVariantMap ZVBaseRequest::requestHeaderFieldValueDictionary() const
{
    return commonReqestHeaderFieldWithType(requestHeaderType());
}

QVariantMap ZVBaseRequest::commonReqestHeaderFieldWithType(qint64 type) const
{
    switch (type) {
    case kHeaderOAuth:
        return commonOAuthRequestHeader();
    case kHeaderAccount:
        return commonAccountRequestHeader();
    case kHeaderSync:
        return commonSyncRequestHeader();
    // An unknown type gets no fields at all, not even the user agent.
    default:
        return {};
    }
}

QString ZVBaseRequest::userAgent()
{
    const QString name = platform::AppInfo::infoValue(QStringLiteral("CFBundleName")).toString();
    const QString version = platform::AppInfo::infoValue(QStringLiteral("CFBundleVersion")).toString();
    // The four values are filled in by one call, so a percent sign inside a name is not taken for
    // a placeholder. An unknown machine model leaves the bracket ending in ",)".
    return QStringLiteral("%1 Client/%2 (macOS %3,%4)")
        .arg(name, version, SystemProfile::osversion(), SystemProfile::machinemodel().value_or(QString()));
}

QVariantMap ZVBaseRequest::commonOAuthRequestHeader() const
{
    return {{QStringLiteral("User-Agent"), userAgent()}};
}

QVariantMap ZVBaseRequest::commonRequestHeader() const
{
    return {
        {QStringLiteral("User-Agent"), userAgent()},
        {QStringLiteral("Device-Id"), ZVNetworkUtil::getDeviceID()},
        {QStringLiteral("S-Ver"), QStringLiteral("20140716.00")},
        {QStringLiteral("App-Id"), QStringLiteral("11")},
    };
}

namespace {
void addAccessToken(QVariantMap &fields)
{
    const QString token = ZVNetworkUtil::fetchUserDefaultsAccessToken().value_or(QString());
    // Without a stored token the field is left out rather than sent empty.
    if (!token.isEmpty())
        fields.insert(QStringLiteral("Access-Token"), token);
}
} // namespace

QVariantMap ZVBaseRequest::commonAccountRequestHeader() const
{
    QVariantMap fields = commonRequestHeader();
    addAccessToken(fields);
    fields.insert(QStringLiteral("Features"), QStringLiteral("1"));
    return fields;
}

QVariantMap ZVBaseRequest::commonSyncRequestHeader() const
{
    QVariantMap fields = commonRequestHeader();
    addAccessToken(fields);
    const QString date = dateHeaderFieldStr();
    if (!date.isNull())
        fields.insert(QStringLiteral("Date"), date);
    return fields;
}

QString ZVBaseRequest::dateHeaderFieldStr() const
{
    // The text ends in a fixed "GMT", so the time must be converted to UTC first: 14:30:00 two
    // hours ahead of UTC becomes 12:30:00 GMT. The English locale keeps day and month names
    // independent of the user's language.
    const QDateTime now = platform::Clock::now().toTimeZone(QTimeZone::utc());
    return QLocale(QLocale::English, QLocale::UnitedStates)
               .toString(now, QStringLiteral("ddd',' dd' 'MMM' 'yyyy HH':'mm':'ss")) +
           QStringLiteral(" GMT");
}

QString ZVBaseRequest::urlWithHostTypeAndPath(quint64 hostType, const QString &path) const
{
    const std::optional<QString> host = networkConfig().hostNameWithType(hostType);
    // A host type without a host name gives a null string, which callers can tell from an address.
    // Nothing is put between the three parts below, so they must bring their own separators.
    if (!host)
        return QString();
    return networkConfig().protocol() + *host + path;
}
