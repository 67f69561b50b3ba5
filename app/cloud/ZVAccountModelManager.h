#pragma once
// The database of the logged-in cloud user, CloudAccount/<uid>/<uid>.db, and
// its account rows read and written through the SQLite record mapper. It
// serves one user at a time: opening a user's database closes the one that
// was open. Rows are found and deleted by `accountID = ?` with the id bound
// as a value. Failures answer false or null and are not reported further.
// Main thread.

#include "cloud/ZVAccountModel.h"

#include <QString>
#include <memory>

class ZVDBModelConvertor;

class ZVAccountModelManager
{
public:
    ZVAccountModelManager();
    ~ZVAccountModelManager();
    ZVAccountModelManager(const ZVAccountModelManager &) = delete;
    ZVAccountModelManager &operator=(const ZVAccountModelManager &) = delete;

    // Opens the user's database (replacing an open one) and makes the account
    // table when missing; for an invalid id nothing is open afterwards.
    void buildDBConnectionWithUserID(const QString &uid);
    // The user's database path, the folder made when missing; null for an
    // invalid id.
    static QString dbPathWithUserID(const QString &uid);

    bool insertAccountModel(ZVAccountModel *model);
    // Rewrites the row of the record's local_uuid.
    bool updateAccountModel(ZVAccountModel *model);
    bool deleteAccountModelWithUserID(const QString &uid);
    // The first row of the user, or null.
    ZVAccountModelPtr accountModelWithUserID(const QString &uid);

    bool isDBConnectionExist() const;
    // The path of the open database; null when none is open.
    QString openDBPath() const;
    void cleanDBConnectionInfo();

    ZVDBModelConvertor *convertor() const { return m_convertor.get(); }

private:
    std::unique_ptr<ZVDBModelConvertor> m_convertor;
};
