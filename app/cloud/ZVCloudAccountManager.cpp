/*
 * Carries a cloud login from credentials to a stored account, and takes it away again. A password
 * login fetches a ticket, trades it for a token and user id, stores both, writes the account row
 * and then fetches the profile into that row. The user id in the group defaults decides who is
 * logged in: the profile, avatar and logout steps all look it up there, so it is stored before the
 * profile is requested and removed only after the user's data. Login results reach the caller as a
 * map through the end block.
 */
#include "cloud/ZVCloudAccountManager.h"

#include "Categories/NSUserDefaults+ShareOrvelloAppGroup.h"
#include "Utils/ZVLogger.h"
#include "cloud/ZVAccountFileManager.h"
#include "network/ZVFetchAvatarRequest.h"
#include "network/ZVFetchTicketRequest.h"
#include "network/ZVFetchUserInfoRequest.h"
#include "network/ZVGetTokenWithTicket.h"
#include "network/ZVNetworkAgent.h"
#include "network/ZVNetworkUtil.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QUrl>

namespace {

// Keys of the map given to an end block. "success" is 1 or 0; "unreachable" is added, as 1, only
// beside a "success" of 0.
const QString kSuccessKey = QStringLiteral("success");
const QString kUnreachableKey = QStringLiteral("unreachable");

// The user id and the sync state live in these group defaults, while the token's expiry time is
// kept in the standard ones.
platform::UserDefaults &groupDefaults()
{
    return NSUserDefaultsShareOrvelloAppGroup::shareOrvelloAppGroupUserDefaults();
}

void post(const QString &name)
{
    platform::NotificationCenter::defaultCenter().post(name);
}

// The smallest failure answer; callers that know more add their own keys to it.
QVariantMap failed()
{
    return {{kSuccessKey, 0}};
}

// Which of a pair of secrets is there, never the secret itself.
QString presence(const QString &value)
{
    return value.isEmpty() ? QStringLiteral("(missing)") : QStringLiteral("(given)");
}

// The kind of an unexpected answer, never its content (it may hold a token).
QString kindOf(const QVariant &answer)
{
    return answer.isValid() ? QString::fromLatin1(answer.typeName()) : QStringLiteral("(null)");
}

// Domain and code only: an answer's body and address stay out of the log.
QString briefly(const platform::Error &error)
{
    return QStringLiteral("%1 %2").arg(error.domain()).arg(error.code());
}

// No answer came from the cloud at all: no connection, no secure channel, or
// no reply in time (a refusal or a broken answer is an answer).
bool neverAnswered(const platform::Error &error)
{
    return error.domain() == ZVNetworkAgent::kErrorDomain &&
           (error.code() == ZVNetworkAgent::TransportFailure || error.code() == ZVNetworkAgent::TimedOut);
}

// Guards the toMap() calls, which would turn an answer of another type into an empty map and hide
// the difference.
bool isDictionary(const QVariant &answer)
{
    return answer.typeId() == QMetaType::QVariantMap;
}

// "errno" present and 0; text that is no number is not 0.
bool isServiceSuccess(const QVariant &errorNumber)
{
    if (!errorNumber.isValid() || errorNumber.isNull())
        return false;
    bool ok = false;
    // toLongLong() also gives 0 for text such as "abc", and only ok tells that from a real zero.
    // So 0 and "0" pass, while "abc" and 5 do not.
    const qint64 value = errorNumber.toLongLong(&ok);
    return ok && value == 0;
}

} // namespace

ZVCloudAccountManager *ZVCloudAccountManager::shareInstance()
{
    // Made on the first call and kept until the process ends; nothing here deletes it.
    static ZVCloudAccountManager *instance = new ZVCloudAccountManager();
    return instance;
}

ZVCloudAccountManager::ZVCloudAccountManager() : m_accountModelManager(std::make_unique<ZVAccountModelManager>())
{
    // Posting ZVCloudLogout is enough to log out, without a reference to this object. The observer
    // exists only once the instance has been made.
    platform::NotificationCenter::defaultCenter().addObserver(this, ZVCloudLogout, nullptr,
                                                              [this](const platform::Notification &) { logout(); });
}

bool ZVCloudAccountManager::hasLogin()
{
    // Only asks whether an id is stored, not whether it is a valid one; excuteCompatibilityLogic()
    // clears out invalid ids.
    return !currentUserID().isNull();
}

QString ZVCloudAccountManager::currentUserID()
{
    const QVariant userId = groupDefaults().objectForKey(kUserIDKey);
    // A value of another type and an empty text both become a null string, so callers need to test
    // only isNull().
    if (userId.typeId() != QMetaType::QString || userId.toString().isEmpty())
        return QString();
    return userId.toString();
}

// First step of a password login: sends the credentials and, when the service accepts them, passes
// the ticket and secret to the token exchange. accountType true means the user name is a cell
// phone number, false a mail address.
void ZVCloudAccountManager::loginWithUserNamePasswordCaptchaAccountTypeAndEndBlk(const QString &userName,
                                                                                 const QString &password,
                                                                                 const QString &captcha,
                                                                                 bool accountType, EndBlock endBlk)
{
    const std::unique_ptr<ZVFetchTicketRequest> request =
        accountType ? ZVFetchTicketRequest::initWithCellPhoneAndPassword(userName, password)
                    : ZVFetchTicketRequest::initWithMailAndPassword(userName, password);
    if (!captcha.isEmpty())
        request->setCaptcha(captcha);
    ZVLogger::debug(QStringLiteral("login with username and password"));
    m_netAgent = &ZVNetworkAgent::sharedNetworkAgent();
    m_netAgent->addRequestWithCompletionBlockSuccessFailure(
        *request,
        {this,
         [this, userName, endBlk](QNetworkReply *, const QVariant &response) {
             if (!isDictionary(response)) {
                 ZVLogger::debug(QStringLiteral("Fetch ticket bad response %1").arg(kindOf(response)));
                 if (endBlk)
                     endBlk(failed());
                 return;
             }
             const QVariantMap answer = response.toMap();
             const QVariant errorNumber = answer.value(QStringLiteral("errno"));
             if (!isServiceSuccess(errorNumber)) {
                 // With an "errno" of 7 the caller gets success 0, errcode 7 and the whole answer
                 // under "response". Without an "errno" the errcode is left out.
                 QVariantMap result = failed();
                 if (errorNumber.isValid())
                     result.insert(QStringLiteral("errcode"), errorNumber);
                 result.insert(QStringLiteral("response"), answer);
                 if (endBlk)
                     endBlk(result);
                 return;
             }
             // A missing "data", "ticket" or "secret" ends up as an empty string here, which the
             // exchange step refuses, so no separate check is needed.
             const QVariantMap data = answer.value(QStringLiteral("data")).toMap();
             const QString ticket = data.value(QStringLiteral("ticket")).toString();
             const QString secret = data.value(QStringLiteral("secret")).toString();
             // The exchange starts once this answer has been handled.
             platform::Dispatch::main(
                 [this, ticket, secret, userName, endBlk] {
                     loginWithTicketAndSecretUserNameThirdPlatformAndEndBlk(ticket, secret, userName, false, endBlk);
                 },
                 this);
         }},
        {this, [endBlk](QNetworkReply *, const platform::Error &error) {
             ZVLogger::debug(QStringLiteral("Fetch ticket bad response %1").arg(briefly(error)));
             QVariantMap result = failed();
             // Lets the caller tell silence from refusal: a timeout gives success 0 with
             // unreachable 1, any other error success 0 alone.
             if (neverAnswered(error))
                 result.insert(kUnreachableKey, 1);
             if (endBlk)
                 endBlk(result);
         }});
}

// Second step of the login: trades ticket and secret for a token and user id, stores the token
// with its expiry time and goes on to registration. The user name and the thirdPlatform flag are
// only passed through, for the account row written there.
void ZVCloudAccountManager::loginWithTicketAndSecretUserNameThirdPlatformAndEndBlk(const QString &ticket,
                                                                                   const QString &secret,
                                                                                   const QString &userName,
                                                                                   bool thirdPlatform, EndBlock endBlk)
{
    if (ticket.isEmpty() || secret.isEmpty()) {
        // The refusal takes the same dispatched route as the other results of this step. Only the
        // words for given or missing are captured, so neither the ticket nor the secret travels
        // along with the log text.
        platform::Dispatch::main(
            [ticketState = presence(ticket), secretState = presence(secret), endBlk] {
                ZVLogger::debug(QStringLiteral("wrong ticket = %1 and secret = %2").arg(ticketState, secretState));
                if (endBlk)
                    endBlk(failed());
            },
            this);
        return;
    }
    ZVLogger::debug(QStringLiteral("use ticket and secret to replace token"));
    auto *exchange = new ZVGetTokenWithTicket(ticket, secret, this);
    exchange->getRedirectInfoWithBlock(
        {this, [this, exchange, userName, thirdPlatform, endBlk](const std::optional<QVariantMap> &info) {
             // Deletion is deferred because this block is called by the exchange itself; deleting
             // it at once would destroy the object in the middle of its own call. The block below
             // captures its own copy of info and no longer needs the exchange.
             exchange->deleteLater();
             platform::Dispatch::main(
                 [this, info, userName, thirdPlatform, endBlk] {
                     if (!info) {
                         ZVLogger::debug(QStringLiteral("bad token = (null)"));
                         if (endBlk)
                             endBlk(failed());
                         return;
                     }
                     const QString accessToken = info->value(QStringLiteral("access_token")).toString();
                     const QString uid = info->value(QStringLiteral("uid")).toString();
                     // Checked before anything is saved, so an unusable answer leaves the stored
                     // token, expiry time and user id as they were.
                     if (accessToken.isEmpty() || !ZVAccountFileManager::isValidUserID(uid)) {
                         ZVLogger::debug(QStringLiteral("token answer without usable token or user id"));
                         if (endBlk)
                             endBlk(failed());
                         return;
                     }
                     // Has to come before registration, which reads the token back from the
                     // defaults to request the profile.
                     ZVNetworkUtil::saveUserDefaultsAccessToken(accessToken);
                     platform::UserDefaults &standard = platform::UserDefaults::standard();
                     standard.setObjectForKey(getExpireTimeWithLimitTime(info->value(QStringLiteral("expires_in"))),
                                              kTokenExpiresInKey);
                     standard.synchronize();
                     registerDeviceWithUIDUserNameThirdPlatformEndBlk(uid, userName, thirdPlatform, endBlk);
                 },
                 this);
         }});
}

// Last step of the login: makes uid the current user, prepares the account row, starts the profile
// request and announces the login. The id is checked here as well, before it is stored or used to
// open a database.
void ZVCloudAccountManager::registerDeviceWithUIDUserNameThirdPlatformEndBlk(const QString &uid,
                                                                             const QString &userName,
                                                                             bool thirdPlatform, EndBlock endBlk)
{
    platform::Dispatch::main(
        [this, uid, userName, thirdPlatform, endBlk] {
            if (!ZVAccountFileManager::isValidUserID(uid)) {
                ZVLogger::debug(QStringLiteral("register device refused an invalid user id"));
                if (endBlk)
                    endBlk(failed());
                return;
            }
            ZVLogger::debug(QStringLiteral("register device"));
            // A new login starts with sync state 0. The id is stored before the profile request
            // below, because the handler of its answer finds the account row through the stored
            // id.
            groupDefaults().setObjectForKey(0, kSyncStateKey);
            groupDefaults().setObjectForKey(uid, kUserIDKey);
            groupDefaults().synchronize();
            platform::UserDefaults::standard().synchronize();
            // A third-party login has no typed name, so the empty one clears a name left in the
            // row by an earlier password login. A password login without a name leaves the row
            // alone.
            if (thirdPlatform)
                setUserWithIDAccountName(uid, QString());
            else if (!userName.isEmpty())
                setUserWithIDAccountName(uid, userName);
            // Without a stored token the profile request is skipped, and the login still counts as
            // successful.
            const std::optional<QString> token = ZVNetworkUtil::fetchUserDefaultsAccessToken();
            if (token && !token->isEmpty()) {
                requestUserInfoWithTokenCompletBlk(*token, {this, [](bool success) {
                                                                if (success)
                                                                    post(ZVFetchUserInfoSuccess);
                                                                else
                                                                    ZVLogger::debug(QStringLiteral("获取用户信息失败"));
                                                            }});
            }
            // Does not depend on the outcome of the profile request: that one announces its own
            // success with ZVFetchUserInfoSuccess, and its failure is only logged.
            post(ZVLoginSuccess);
            if (endBlk)
                endBlk({{kSuccessKey, 1}});
        },
        this);
}

// Fetches the profile that belongs to the token and merges it into the current user's account row.
// An answer that is no map, or a failed request, reports false.
void ZVCloudAccountManager::requestUserInfoWithTokenCompletBlk(const QString &token, CompletionBlock completBlk)
{
    m_netAgent = &ZVNetworkAgent::sharedNetworkAgent();
    ZVLogger::debug(QStringLiteral("fetch user info"));
    m_netAgent->addRequestWithCompletionBlockSuccessFailure(
        ZVFetchUserInfoRequest(token),
        {this,
         [this, completBlk](QNetworkReply *, const QVariant &response) {
             if (!isDictionary(response)) {
                 ZVLogger::debug(QStringLiteral("bad response = %1").arg(kindOf(response)));
                 if (completBlk)
                     completBlk(false);
                 return;
             }
             // Looked up when the answer arrives, not when the request is sent. After a logout in
             // between there is no current user, the model is null and nothing is written.
             const ZVAccountModelPtr model = currentAccountModel();
             if (!model) {
                 ZVLogger::debug(QStringLiteral("request success,but local account status exception"));
                 return;
             }
             const QVariantMap answer = response.toMap();
             // Pairs each key of the answer with the setter that stores it; a further profile
             // field needs one more pair here. The account id and name are not in the table, so a
             // profile answer cannot change them.
             const std::pair<const char *, void (ZVAccountModel::*)(const QString &)> fields[] = {
                 {"avatar_key", &ZVAccountModel::setAvatarKey},
                 {"avatar_url", &ZVAccountModel::setAvatarURL},
                 {"nick_name", &ZVAccountModel::setNickName},
                 {"email", &ZVAccountModel::setEmail},
                 {"cellphone", &ZVAccountModel::setCellPhone}};
             for (const auto &[key, setter] : fields) {
                 const QString name = QString::fromLatin1(key);
                 // A key the answer lacks is passed over, so the value already stored stays. An
                 // answer with only "nick_name" changes the nickname and nothing else.
                 if (answer.contains(name))
                     (model.get()->*setter)(answer.value(name).toString());
             }
             m_accountModelManager->updateAccountModel(model.get());
             if (completBlk)
                 completBlk(true);
         }},
        {this, [completBlk](QNetworkReply *, const platform::Error &error) {
             ZVLogger::debug(QStringLiteral("requese error = %1").arg(briefly(error)));
             if (completBlk)
                 completBlk(false);
         }});
}

// Turns a lifetime in seconds into a point in time, in seconds since 1970. At 1700000000000 ms a
// limit of 3600 gives 1700003600. A missing or non-numeric limit counts as 0 and gives the present
// moment.
double ZVCloudAccountManager::getExpireTimeWithLimitTime(const QVariant &limitTime)
{
    return double(platform::Clock::currentMSecsSinceEpoch()) / 1000.0 + limitTime.toDouble();
}

// Delivers the current user's avatar, from the user's folder when it is already stored there and
// otherwise from the network, keeping the bytes for the next call.
void ZVCloudAccountManager::requestUserAvatarWithURLKeyCompleTBlk(const QString &avatarURL, const QString &avatarKey,
                                                                  AvatarBlock compleTBlk)
{
    const QString uid = currentUserID();
    // Besides checking the id, this makes the user's folder, so the picture has a place to go when
    // it arrives. With nobody logged in the id is null and the call ends here.
    if (ZVAccountFileManager::cloudAccountUserDirWithID(uid).isNull()) {
        ZVLogger::debug(QStringLiteral("no valid cloud user, avatar not fetched"));
        return;
    }
    // Worked out before the request and captured by its handler, so a change of user while the
    // picture loads cannot send it to another user's folder.
    const QString path = ZVAccountFileManager::avatarPathWithUserIDKey(uid, avatarKey);
    if (ZVAccountFileManager::cloudAccountUserDirExistAvatar(uid, avatarKey)) {
        const QImage image(path);
        ZVLogger::debug(QStringLiteral("local path already has avatar %1").arg(path));
        if (compleTBlk)
            compleTBlk(image);
        return;
    }
    const QUrl url(avatarURL);
    if (url.scheme() != QLatin1String("https")) {
        ZVLogger::debug(QStringLiteral("avatar address is not https, not fetched"));
        return;
    }
    m_netAgent = &ZVNetworkAgent::sharedNetworkAgent();
    m_netAgent->addRequestWithCompletionBlockSuccessFailure(
        ZVFetchAvatarRequest(avatarURL),
        {this,
         [path, url, compleTBlk](QNetworkReply *, const QVariant &response) {
             if (response.typeId() != QMetaType::QByteArray) {
                 ZVLogger::debug(QStringLiteral("fetch avatar failed %1").arg(kindOf(response)));
                 return;
             }
             ZVLogger::debug(QStringLiteral("fetch avatar success %1").arg(ZVNetworkAgent::loggableURL(url)));
             const QByteArray bytes = response.toByteArray();
             const QImage image = QImage::fromData(bytes);
             // Stores the bytes as received, not a re-encoded image, so the file is the picture
             // the service sent.
             platform::AtomicFile::write(path, bytes);
             ZVLogger::debug(QStringLiteral("avatarImage.size = %1x%2").arg(image.width()).arg(image.height()));
             if (compleTBlk)
                 compleTBlk(image);
         }},
        {this, [](QNetworkReply *, const platform::Error &error) {
             ZVLogger::debug(QStringLiteral("fetch user avatar failed error = %1").arg(briefly(error)));
         }});
}

// The account row of whoever the group defaults name as logged in; null when nobody is, or when
// that user has no row.
ZVAccountModelPtr ZVCloudAccountManager::currentAccountModel()
{
    const QString uid = currentUserID();
    return uid.isNull() ? nullptr : fetchUserWithID(uid);
}

ZVAccountModelPtr ZVCloudAccountManager::fetchUserWithID(const QString &uid)
{
    if (!ZVAccountFileManager::isValidUserID(uid))
        return nullptr;
    // Switches the manager to this user's database first; the lookup itself works on whichever
    // database is open.
    openDatabaseOfUser(uid);
    return m_accountModelManager->accountModelWithUserID(uid);
}

// Updates the name when the user already has a row and inserts a new row otherwise, so logging in
// again keeps the profile fields stored earlier.
bool ZVCloudAccountManager::setUserWithIDAccountName(const QString &uid, const QString &accountName)
{
    if (!ZVAccountFileManager::isValidUserID(uid))
        return false;
    openDatabaseOfUser(uid);
    if (const ZVAccountModelPtr stored = m_accountModelManager->accountModelWithUserID(uid)) {
        // A null text would leave the column as it was on update. The empty but non-null string
        // overwrites it, which is how a third-party login removes an old name.
        stored->setAccountName(accountName.isEmpty() ? QString::fromLatin1("") : accountName);
        return m_accountModelManager->updateAccountModel(stored.get());
    }
    ZVAccountModel model;
    model.setAccountID(uid);
    // In a new row there is no old name to clear, so an empty one is simply left null.
    if (!accountName.isEmpty())
        model.setAccountName(accountName);
    return m_accountModelManager->insertAccountModel(&model);
}

// Makes uid's database the open one. With 42's database open, a call for 42 returns at once, while
// a call for 57 closes it and opens 57's.
void ZVCloudAccountManager::openDatabaseOfUser(const QString &uid)
{
    // One user at a time: a database left open for someone else is closed
    // rather than given this user's row.
    if (m_accountModelManager->isDBConnectionExist() &&
        m_accountModelManager->openDBPath() == ZVAccountModelManager::dbPathWithUserID(uid))
        return;
    // This may leave nothing open, for instance when the file cannot be made owner-only. Lookups
    // then give null and writes false, so callers need no extra check here.
    m_accountModelManager->buildDBConnectionWithUserID(uid);
}

// Removes the current user's row, database and folder. True when nobody is logged in, as there is
// nothing to remove. It finds the user through the stored id, so it has to run before
// removeLoginSettings().
bool ZVCloudAccountManager::clearLoginInfo()
{
    const QString uid = currentUserID();
    if (uid.isNull())
        return true;
    // Answers false when no database is open, which does no harm: the row goes with the database
    // file when the folder is removed.
    m_accountModelManager->deleteAccountModelWithUserID(uid);
    // Closed before the folder is removed, so the database file is not deleted while this manager
    // still has it open.
    m_accountModelManager->cleanDBConnectionInfo();
    if (!ZVAccountFileManager::isValidUserID(uid))
        return true; // such an id never named a folder
    return ZVAccountFileManager::deleteCloudAccountUserDirWithID(uid);
}

// Forgets the login in both sets of defaults: user id, sync values, token and expiry time. Files
// are not touched, and once the user id is gone clearLoginInfo() has nobody to clean up after.
void ZVCloudAccountManager::removeLoginSettings()
{
    platform::UserDefaults &group = groupDefaults();
    for (const QString &key : {kUserIDKey, kSyncStateKey, kSyncTimeKey, kSyncCountKey, kSyncErrorCodeKey})
        group.removeObjectForKey(key);
    ZVNetworkUtil::deleteUserDefaultsToken();
    group.synchronize();
    platform::UserDefaults &standard = platform::UserDefaults::standard();
    standard.removeObjectForKey(kTokenExpiresInKey);
    standard.synchronize();
}

void ZVCloudAccountManager::logout()
{
    // The answer is not consulted: the settings go even if the folder could not be removed, so the
    // user is logged out either way.
    clearLoginInfo();
    removeLoginSettings();
    post(ZVLogoutSuccess);
}

// The same clean-up as logout() but without posting ZVLogoutSuccess, so observers of that
// notification are not told.
void ZVCloudAccountManager::forceLogout()
{
    clearLoginInfo();
    removeLoginSettings();
}

// Brings a stored login into the form the rest of this class expects: a valid user id, and the
// token in the defaults instead of the keychain. A login that cannot be brought there is ended
// with forceLogout().
void ZVCloudAccountManager::excuteCompatibilityLogic()
{
    if (!hasLogin())
        return;
    if (!ZVAccountFileManager::isValidUserID(currentUserID())) {
        // The plug-in and the cloud page would take such an id for a login
        // this manager can never serve.
        ZVLogger::error(QStringLiteral("stored cloud user id is not valid, logged out"));
        forceLogout();
        return;
    }
    // A token in the defaults means there is nothing to move, so the keychain is not read at all.
    const std::optional<QString> stored = ZVNetworkUtil::fetchUserDefaultsAccessToken();
    if (stored && !stored->isEmpty())
        return;
    platform::Error error;
    const std::optional<QString> legacy = ZVNetworkUtil::fetchAccessTokenWithError(&error);
    // A keychain that cannot be read and one without a token both end the login, as a user id
    // without a token cannot be used. They are handled apart only so that the log can tell them
    // from each other.
    if (error) {
        ZVLogger::error(QStringLiteral("fetch accessToken from keychain error %1").arg(error.description()));
        forceLogout();
        return;
    }
    if (!legacy || legacy->isEmpty()) {
        ZVLogger::error(QStringLiteral("fetch accessToken from keychain error (null)"));
        forceLogout();
        return;
    }
    // Saved in the new place before the old one is emptied, so the token exists in at least one of
    // them throughout.
    ZVNetworkUtil::saveUserDefaultsAccessToken(*legacy);
    platform::Error saveError;
    // Overwritten with an empty text before the delete, so that if the delete fails the entry left
    // behind no longer holds the token. Failures from here on are only logged; the login goes on
    // with the token just saved.
    if (!ZVNetworkUtil::saveAccessTokenWithError(QString(), &saveError))
        ZVLogger::error(QStringLiteral("save empty token with error %1").arg(saveError.description()));
    platform::Error deleteError;
    ZVNetworkUtil::deleteTokenWithError(&deleteError);
    if (deleteError)
        ZVLogger::error(QStringLiteral("delete token with error %1").arg(deleteError.description()));
}
