#pragma once
// The stored record of one cloud user: the account row in the user's own
// database (CloudAccount/<uid>/<uid>.db, table "ZVAccountModel"), one text
// column per property in the order below. A login fills accountID and, for a
// password login, accountName (what the user typed); the profile fills the
// rest. A null text is absent and leaves its column as it was on update.

#include "ZVBaseModel/ZVBaseModel.h"

#include <memory>

class ZVAccountModel : public ZVBaseModel
{
    Q_OBJECT
    Q_PROPERTY(QString accountID MEMBER m_accountID)
    Q_PROPERTY(QString accountName MEMBER m_accountName)
    Q_PROPERTY(QString avatarKey MEMBER m_avatarKey)
    Q_PROPERTY(QString avatarURL MEMBER m_avatarURL)
    Q_PROPERTY(QString nickName MEMBER m_nickName)
    Q_PROPERTY(QString email MEMBER m_email)
    Q_PROPERTY(QString cellPhone MEMBER m_cellPhone)

public:
    Q_INVOKABLE explicit ZVAccountModel(QObject *parent = nullptr);

    QString accountID() const { return m_accountID; }
    void setAccountID(const QString &value) { m_accountID = value; }
    QString accountName() const { return m_accountName; }
    void setAccountName(const QString &value) { m_accountName = value; }
    QString avatarKey() const { return m_avatarKey; }
    void setAvatarKey(const QString &value) { m_avatarKey = value; }
    QString avatarURL() const { return m_avatarURL; }
    void setAvatarURL(const QString &value) { m_avatarURL = value; }
    QString nickName() const { return m_nickName; }
    void setNickName(const QString &value) { m_nickName = value; }
    QString email() const { return m_email; }
    void setEmail(const QString &value) { m_email = value; }
    QString cellPhone() const { return m_cellPhone; }
    void setCellPhone(const QString &value) { m_cellPhone = value; }

private:
    QString m_accountID;
    QString m_accountName;
    QString m_avatarKey;
    QString m_avatarURL;
    QString m_nickName;
    QString m_email;
    QString m_cellPhone;
};
using ZVAccountModelPtr = std::shared_ptr<ZVAccountModel>;
