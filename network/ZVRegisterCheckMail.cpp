/*
 * Builds the account API path from the address held when url() is called, escaping it there.
 */
#include "network/ZVRegisterCheckMail.h"

#include "network/ZVNetworkAgent.h"

ZVRegisterCheckMail::ZVRegisterCheckMail(const QString &mail) : m_mail(mail) {}

QString ZVRegisterCheckMail::url() const
{
    return urlWithHostTypeAndPath(
        1, QStringLiteral("/v2/email/%1/").arg(ZVNetworkAgent::percentEscapedQueryValue(m_mail)));
}
