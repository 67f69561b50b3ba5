/*
 * Keeps at most one user's account database open and runs the row operations through the converter
 * that holds it. Opening closes the previous database first. Insert, update and delete answer
 * false, and the lookup null, while no converter is held, so a user's database has to be opened
 * before rows are touched.
 */
#include "cloud/ZVAccountModelManager.h"

#include "ZVDBModelConvertor/ZVDBModelConvertor.h"
#include "cloud/ZVAccountFileManager.h"

namespace {

ZVDBCondition userCondition(const QString &uid)
{
    return {QStringLiteral("accountID = ?"), {uid}};
}

} // namespace

ZVAccountModelManager::ZVAccountModelManager() = default;
ZVAccountModelManager::~ZVAccountModelManager() = default;

void ZVAccountModelManager::buildDBConnectionWithUserID(const QString &uid)
{
    // Closed before the new path is checked, so the early return below leaves nothing open instead
    // of the previous user's database.
    cleanDBConnectionInfo();
    const QString path = dbPathWithUserID(uid);
    // The database holds the user's profile; SQLite gives its journal the
    // database's mode. A database that cannot be made private is not opened.
    if (path.isNull() || !ZVAccountFileManager::makeOwnerOnlyFile(path))
        return;
    m_convertor = ZVDBModelConvertor::initWithDB(path);
    if (m_convertor)
        m_convertor->zvdb_createTableWithModelClass(&ZVAccountModel::staticMetaObject);
}

QString ZVAccountModelManager::dbPathWithUserID(const QString &uid)
{
    const QString folder = ZVAccountFileManager::cloudAccountUserDirWithID(uid);
    if (folder.isNull())
        return QString();
    // For id 42 this is "42.db" inside that user's folder; asking for the path has already made
    // the folder.
    return QStringLiteral("%1/%2").arg(folder, QStringLiteral("%1.db").arg(uid));
}

bool ZVAccountModelManager::insertAccountModel(ZVAccountModel *model)
{
    return m_convertor && model && m_convertor->zvdb_insertModel(model);
}

bool ZVAccountModelManager::updateAccountModel(ZVAccountModel *model)
{
    return m_convertor && model && m_convertor->zvdb_updateModel(model);
}

bool ZVAccountModelManager::deleteAccountModelWithUserID(const QString &uid)
{
    return m_convertor && m_convertor->zvdb_deleteFromTableWhere(&ZVAccountModel::staticMetaObject, userCondition(uid));
}

ZVAccountModelPtr ZVAccountModelManager::accountModelWithUserID(const QString &uid)
{
    if (!m_convertor)
        return nullptr;
    const auto rows = m_convertor->selectModels<ZVAccountModel>(userCondition(uid), QString(), -1);
    // No result and an empty result both come out as null.
    if (!rows || rows->isEmpty())
        return nullptr;
    return rows->first();
}

bool ZVAccountModelManager::isDBConnectionExist() const
{
    return m_convertor != nullptr;
}

QString ZVAccountModelManager::openDBPath() const
{
    return m_convertor ? m_convertor->databasePath() : QString();
}

void ZVAccountModelManager::cleanDBConnectionInfo()
{
    if (m_convertor)
        m_convertor->closeDB();
    // From here isDBConnectionExist() answers false; a second call finds nothing to close.
    m_convertor.reset();
}
