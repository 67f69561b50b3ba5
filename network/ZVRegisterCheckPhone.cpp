/*
 * Builds the account API path from the number held at the call; +49 travels as %2B49.
 */
#include "network/ZVRegisterCheckPhone.h"

#include "network/ZVNetworkAgent.h"

ZVRegisterCheckPhone::ZVRegisterCheckPhone(const QString &phone) : m_phone(phone) {}

QString ZVRegisterCheckPhone::url() const
{
    return urlWithHostTypeAndPath(
        1, QStringLiteral("/v2/cellphone/%1/").arg(ZVNetworkAgent::percentEscapedQueryValue(m_phone)));
}
