/*
 * Posts a digest to a fixed path that carries no user id; "emk_hash" is 64 hex digits whatever the
 * key's length.
 */
#include "network/ZVVKCheckEMKRequest.h"

#include <QCryptographicHash>

ZVVKCheckEMKRequest::ZVVKCheckEMKRequest(const QString &emk) : m_emk(emk) {}

QString ZVVKCheckEMKRequest::url() const
{
    return urlWithHostTypeAndPath(4, QStringLiteral("/v1/user/check-emk"));
}

QVariantMap ZVVKCheckEMKRequest::postParam() const
{
    return {{QStringLiteral("emk_hash"),
             QString::fromLatin1(QCryptographicHash::hash(m_emk.toUtf8(), QCryptographicHash::Sha256).toHex())}};
}
