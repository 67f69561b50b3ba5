/*
 * Builds "emk_hash" just as ZVVKCheckEMKRequest does, so one key gives the same digest in both; a
 * change here must be made there too.
 */
#include "network/ZVVKDestoryCloudRequest.h"

#include <QCryptographicHash>

ZVVKDestoryCloudRequest::ZVVKDestoryCloudRequest(const QString &emk) : m_emk(emk) {}

QString ZVVKDestoryCloudRequest::url() const
{
    return urlWithHostTypeAndPath(4, QStringLiteral("/v1/user/destroy"));
}

QVariantMap ZVVKDestoryCloudRequest::postParam() const
{
    return {{QStringLiteral("emk_hash"),
             QString::fromLatin1(QCryptographicHash::hash(m_emk.toUtf8(), QCryptographicHash::Sha256).toHex())}};
}
