/*
 * Reads the country table of an SQLite file into model objects, passing each row to the record
 * mapper as a map from column name to value. databasePath supplies the file's path, with a
 * non-empty override winning over the resource.
 */
#include "cloud/login/ZVCountryViewModel.h"

#include "Utils/ZVLogger.h"
#include "ZVDBModelConvertor/ZVDBModelConvertor.h"
#include "platform/AppInfo.h"

#include <SQLiteCpp/SQLiteCpp.h>

namespace {
QString &pathOverride()
{
    // Built on first use and returned by reference, so the setter writes the same string that
    // databasePath reads.
    static QString path;
    return path;
}
} // namespace

QString ZVCountryViewModel::databasePath()
{
    return pathOverride().isEmpty() ? platform::AppInfo::resourcePath(QStringLiteral("country.db")) : pathOverride();
}

void ZVCountryViewModel::setDatabasePathOverride(const QString &path)
{
    pathOverride() = path;
}

QList<ZVCountryViewModelPtr> ZVCountryViewModel::readAll(const QString &path)
{
    QList<ZVCountryViewModelPtr> countries;
    try {
        // The shipped file is never written: a read-only connection cannot
        // create it where it is missing nor change it.
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement query(db, "SELECT * FROM ZVCountryViewModel ORDER BY autoincrement_id");
        while (query.executeStep()) {
            QVariantMap row;
            for (int column = 0; column < query.getColumnCount(); ++column) {
                const SQLite::Column value = query.getColumn(column);
                const QString name = QString::fromUtf8(value.getName());
                // Integers stay numbers and other values become text; a NULL column is left out of
                // the map.
                if (value.isInteger())
                    row.insert(name, qint64(value.getInt64()));
                else if (!value.isNull())
                    row.insert(name, QString::fromUtf8(value.getText()));
            }
            auto model = std::dynamic_pointer_cast<ZVCountryViewModel>(
                ZVDBModelConvertor::modelFromResultDictWithModelClass(row, &staticMetaObject));
            // A row that the mapper cannot turn into this class is skipped, and reading goes on.
            if (model)
                countries.append(model);
        }
    } catch (const std::exception &error) {
        ZVLogger::error(QStringLiteral("country list unreadable (%1): %2").arg(path, QString::fromUtf8(error.what())));
        // Rows already read are dropped too: a failure at the tenth row returns an empty list, not
        // the first nine.
        return {};
    }
    return countries;
}
