/*
 * Builds the login body for the ticket call. The static function used to make the object fixes the
 * name of the account field, "cellphone" or "email", and the rest is the same for both.
 */
#include "network/ZVFetchTicketRequest.h"

ZVFetchTicketRequest::ZVFetchTicketRequest(QString accountField, QString account, QString password)
    : m_accountField(std::move(accountField)), m_account(std::move(account)), m_password(std::move(password))
{}

std::unique_ptr<ZVFetchTicketRequest> ZVFetchTicketRequest::initWithCellPhoneAndPassword(const QString &cellPhone,
                                                                                         const QString &password)
{
    return std::unique_ptr<ZVFetchTicketRequest>(
        new ZVFetchTicketRequest(QStringLiteral("cellphone"), cellPhone, password));
}

std::unique_ptr<ZVFetchTicketRequest> ZVFetchTicketRequest::initWithMailAndPassword(const QString &mail,
                                                                                    const QString &password)
{
    return std::unique_ptr<ZVFetchTicketRequest>(new ZVFetchTicketRequest(QStringLiteral("email"), mail, password));
}

QString ZVFetchTicketRequest::url() const
{
    return urlWithHostTypeAndPath(1, QStringLiteral("/v2/oauth/ticket/"));
}

QVariantMap ZVFetchTicketRequest::postParam() const
{
    // Account and password go in even when null, so both keys are in the body whatever the caller
    // passed.
    QVariantMap param{{m_accountField, m_account}, {QStringLiteral("password"), m_password}};
    // Null means no captcha was set, and the key is left out.
    if (!m_captcha.isNull())
        param.insert(QStringLiteral("captcha"), m_captcha);
    return param;
}
