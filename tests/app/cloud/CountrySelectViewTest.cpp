// The country list over the "country.db" the build writes: every row of the
// kept list in its order, the check mark on the current country (two rows of
// one prefix told apart by name), one notification per choice, the hover
// look, an empty database, a database opened read-only, and the build step
// that refuses a list without the row China / +86.
#include "ZVDBModelConvertor/ZVDBModelConvertor.h"
#include "cloud/login/ZVCountrySelectCellView.h"
#include "cloud/login/ZVCountrySelectView.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// The tab-separated country list in the source tree, which the row test compares with what the
// view loaded.
QString sourceList()
{
    return testsupport::sourceDir() + QStringLiteral("/data/country/countries.tsv");
}

// Parses the list without going through the database, so a mistake in the build step or the model
// cannot hide itself. Blank lines and lines starting with # are skipped, and the rest are split at
// tabs without trimming. Fields 0 to 4 are the English name, the Chinese name, the long and short
// abbreviations and the prefix. A file that cannot be opened gives an empty list.
QList<QStringList> listedCountries()
{
    QList<QStringList> rows;
    QFile file(sourceList());
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        rows.append(line.split(QLatin1Char('\t')));
    }
    return rows;
}

// Finds a row by its exact English name, so the tests need no fixed row numbers. It returns -1
// when the name is absent, so callers that go on to select the row assert on the result first.
int rowOf(const ZVCountrySelectView &view, const QString &name)
{
    for (int row = 0; row < view.countryArr().size(); ++row)
        if (view.countryArr().at(row)->country_name_en() == name)
            return row;
    return -1;
}

// Asks every cell instead of trusting selectRow(), so a mark left behind on a second row would be
// noticed.
QList<int> checkedRows(const ZVCountrySelectView &view)
{
    QList<int> rows;
    for (int row = 0; row < view.numberOfRowsInTableView(); ++row)
        if (view.cellViewAtRow(row)->selected())
            rows.append(row);
    return rows;
}

TEST(CountrySelectViewTest, RowsAreTheKeptListInItsOrderWithTranslatedNames)
{
    const QList<QStringList> listed = listedCountries();
    // With an unreadable list the loop below would run zero times and check nothing.
    ASSERT_FALSE(listed.isEmpty());
    ZVCountrySelectView view(QRect(0, 0, 212, 278));
    // Must stop the test on a mismatch, because the loop uses the list's row numbers to index the
    // view's array.
    ASSERT_EQ(view.numberOfRowsInTableView(), listed.size());
    for (int row = 0; row < listed.size(); ++row) {
        const ZVCountryViewModelPtr country = view.countryArr().at(row);
        EXPECT_EQ(country->country_name_en(), listed[row][0]);
        EXPECT_EQ(country->country_name_cn(), listed[row][1]);
        EXPECT_EQ(country->country_name_ab(), listed[row][2]);
        EXPECT_EQ(country->country_name_ab_short(), listed[row][3]);
        EXPECT_EQ(country->country_state_code(), listed[row][4]);
        // The English name doubles as the key of the translated text.
        EXPECT_EQ(view.cellViewAtRow(row)->countryField()->text(), platform::L(listed[row][0]));
        EXPECT_FALSE(platform::L(listed[row][0]).isEmpty()) << "every name has a text";
    }
    EXPECT_EQ(view.countryArr().first()->country_name_en(), QStringLiteral("China"));
    EXPECT_EQ(view.countryArr().first()->country_state_code(), QStringLiteral("+86"));
    // The hover test computes its pointer positions from this height.
    EXPECT_EQ(view.countryTable()->rowHeight(0), 40);
}

// One refresh, given as prefix and English name, and the row it should check, named in English so
// the cases survive a reordering of the list.
struct SelectionCase
{
    const char *name;
    QString code;
    QString english;
    QString checked; // empty: no row
};

class CountrySelectionTest : public ::testing::TestWithParam<SelectionCase>
{
};

// Prefix and name must both match. "+1" with "Canada" checks Canada and not the United States,
// while "+44" with "China" checks nothing although a row named China exists.
TEST_P(CountrySelectionTest, CheckMarkIsOnTheRowOfThatPrefixAndName)
{
    const SelectionCase &c = GetParam();
    ZVCountrySelectView view(QRect(0, 0, 212, 278));
    view.refreshSelectionViewWithCodeAndCountryENName(c.code, c.english);
    const int expected = c.checked.isEmpty() ? -1 : rowOf(view, c.checked);
    EXPECT_EQ(view.selectRow(), expected);
    // Exactly the expected row carries the mark, or no row at all.
    EXPECT_EQ(checkedRows(view), expected < 0 ? QList<int>() : QList<int>{expected});
    if (expected >= 0) {
        EXPECT_FALSE(view.cellViewAtRow(expected)->selectImageView()->isHidden());
        // Black at 60 percent opacity: 0.6 * 255 gives an alpha of 153.
        EXPECT_EQ(view.cellViewAtRow(expected)->nameColor(), QColor(0, 0, 0, int(0.6 * 255)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Countries, CountrySelectionTest,
    ::testing::Values(SelectionCase{"China", QStringLiteral("+86"), QStringLiteral("China"), QStringLiteral("China")},
                      SelectionCase{"UnitedStates", QStringLiteral("+1"), QStringLiteral("United States"),
                                    QStringLiteral("United States")},
                      SelectionCase{"CanadaSharesThePrefix", QStringLiteral("+1"), QStringLiteral("Canada"),
                                    QStringLiteral("Canada")},
                      SelectionCase{"NoNameYet", QStringLiteral("+86"), QString(), QString()},
                      SelectionCase{"NameWithAnotherPrefix", QStringLiteral("+44"), QStringLiteral("China"),
                                    QString()}),
    testsupport::CaseName());

TEST(CountrySelectViewTest, ChoosingARowPostsItsRecordOnceAndMarksIt)
{
    ZVCountrySelectView view(QRect(0, 0, 212, 278));
    QObject observer;
    QStringList posted;
    platform::NotificationCenter::defaultCenter().addObserver(
        &observer, ZVCloudLoginCountryChanged, nullptr, [&](const platform::Notification &n) {
            // The notification carries the chosen record itself as its object. Anything else casts
            // to null and is recorded as "?", which fails the comparison below.
            auto *country = qobject_cast<ZVCountryViewModel *>(n.object.data());
            posted.append(country ? country->country_name_en() + country->country_state_code() : QStringLiteral("?"));
            EXPECT_TRUE(n.userInfo.isEmpty());
        });
    const int japan = rowOf(view, QStringLiteral("Japan"));
    ASSERT_GE(japan, 0);
    view.countryTable()->selectRow(japan);
    // Comparing the whole list also checks the count, since a second post would add a second
    // entry.
    EXPECT_EQ(posted, QStringList{QStringLiteral("Japan+81")});
    EXPECT_EQ(checkedRows(view), QList<int>{japan});
    // The center is shared by the whole process and the callback refers to local variables, so it
    // is taken out before they go.
    platform::NotificationCenter::defaultCenter().removeObserver(&observer);
}

TEST(CountrySelectViewTest, RowUnderThePointerIsShadedAndKeepsItsLookAfterLeaving)
{
    ZVCountrySelectView view(QRect(0, 0, 212, 278));
    view.show();
    // With rows 40 high, y = 90 falls in row 2, which covers 80 to 119.
    view.mouseMovedTo(QPoint(20, 40 * 2 + 10));
    EXPECT_EQ(view.trackRow(), 2);
    EXPECT_EQ(view.cellViewAtRow(2)->bgColor(), QColor(0xfa, 0xfa, 0xfa));
    EXPECT_EQ(view.cellViewAtRow(1)->bgColor(), QColor(Qt::white));
    // Leaving the list resets only the tracked row. The shade stays on row 2 until the pointer
    // enters another row.
    view.mouseExitedList();
    EXPECT_EQ(view.trackRow(), -1);
    EXPECT_EQ(view.cellViewAtRow(2)->bgColor(), QColor(0xfa, 0xfa, 0xfa));
    view.mouseMovedTo(QPoint(20, 5));
    EXPECT_EQ(view.cellViewAtRow(2)->bgColor(), QColor(Qt::white));
    EXPECT_EQ(view.cellViewAtRow(0)->bgColor(), QColor(0xfa, 0xfa, 0xfa));
}

TEST(CountrySelectViewTest, EmptyDatabaseShowsNoRowsAndNothingCanBeChosen)
{
    testsupport::TempDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("country.db"));
    {
        // The table is created but gets no records. The scope ends the convertor before the view
        // reads the file.
        auto convertor = ZVDBModelConvertor::initWithDB(path);
        ASSERT_TRUE(convertor);
        ASSERT_TRUE(convertor->zvdb_createTableWithModelClass(&ZVCountryViewModel::staticMetaObject));
    }
    ZVCountryViewModel::setDatabasePathOverride(path);
    ZVCountrySelectView view(QRect(0, 0, 212, 278));
    // The override is static and would reach later tests, so it is undone as soon as the view is
    // built.
    ZVCountryViewModel::setDatabasePathOverride(QString());
    EXPECT_EQ(view.numberOfRowsInTableView(), 0);
    EXPECT_EQ(view.countryTable()->rowCount(), 0);
    view.refreshSelectionViewWithCodeAndCountryENName(QStringLiteral("+86"), QStringLiteral("China"));
    EXPECT_EQ(view.selectRow(), -1);
}

// SHA-256 of the file's content, or an empty array when it cannot be opened.
QByteArray digest(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                          : QByteArray();
}

TEST(CountrySelectViewTest, DatabaseIsReadWithoutBeingChangedOrCreated)
{
    testsupport::TempDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("country.db"));
    ASSERT_TRUE(QFile::copy(ZVCountryViewModel::databasePath(), path));
    // Leaves the owner only the right to read, so the view has to manage without write access.
    QFile::setPermissions(path, QFile::ReadOwner);
    const QByteArray before = digest(path);
    ZVCountryViewModel::setDatabasePathOverride(path);
    {
        ZVCountrySelectView view(QRect(0, 0, 212, 278));
        EXPECT_GT(view.numberOfRowsInTableView(), 0) << "a read-only file is enough";
        // Choosing a row must not write to the database either.
        view.countryTable()->selectRow(1);
    }
    EXPECT_EQ(digest(path), before);
    // Any side file left next to the database would show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("country.db")});

    const QString missing = QDir(dir.path()).filePath(QStringLiteral("missing.db"));
    ZVCountryViewModel::setDatabasePathOverride(missing);
    ZVCountrySelectView none(QRect(0, 0, 212, 278));
    ZVCountryViewModel::setDatabasePathOverride(QString());
    EXPECT_EQ(none.numberOfRowsInTableView(), 0);
    // A missing database gives an empty list, and looking for it must not create the file.
    EXPECT_FALSE(QFileInfo::exists(missing));
}

// The raw bytes of a list, and whether the build step should accept it.
struct BuildCase
{
    const char *name;
    QByteArray list;
    bool builds;
};

class CountryDatabaseBuildTest : public ::testing::TestWithParam<BuildCase>
{
};

TEST_P(CountryDatabaseBuildTest, BuildStepWritesTheTableOnlyFromAListWithChina)
{
    const BuildCase &c = GetParam();
    testsupport::TempDir dir;
    const QString list = QDir(dir.path()).filePath(QStringLiteral("countries.tsv"));
    const QString db = QDir(dir.path()).filePath(QStringLiteral("country.db"));
    {
        QFile file(list);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file closes at the end of this scope, which flushes the list to disk before the
        // script reads it.
        file.write(c.list);
    }
    QProcess python;
    python.start(QStandardPaths::findExecutable(QStringLiteral("python3")),
                 {testsupport::sourceDir() + QStringLiteral("/data/country/make_country_db.py"), list, db});
    ASSERT_TRUE(python.waitForFinished(30000));
    // A crash and a non-zero exit code both count as a refusal.
    EXPECT_EQ(python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0, c.builds)
        << python.readAllStandardError().constData();
    // A refused list must leave no database file behind.
    EXPECT_EQ(QFileInfo::exists(db), c.builds);
    if (!c.builds)
        return;
    const QList<ZVCountryViewModelPtr> rows = ZVCountryViewModel::readAll(db);
    ASSERT_EQ(rows.size(), 2);
    // Rows keep the order of the list: Japan stays first even though China is the required row.
    EXPECT_EQ(rows[0]->country_name_en(), QStringLiteral("Japan"));
    EXPECT_EQ(rows[1]->country_state_code(), QStringLiteral("+86"));
    // The id is not one of the list's five columns, so it has to be filled in along the way.
    EXPECT_FALSE(rows[1]->local_uuid().isEmpty());
}

// China must be present with exactly +86, so +852 is refused. The malformed case has a line of
// three fields instead of five, and that alone rejects the whole list although its China row is
// right.
INSTANTIATE_TEST_SUITE_P(
    Lists, CountryDatabaseBuildTest,
    ::testing::Values(BuildCase{"WithChina", "Japan\t日本\tJPN\tJP\t+81\nChina\t中国\tCHN\tCN\t+86\n", true},
                      BuildCase{"WithoutChina", "Japan\t日本\tJPN\tJP\t+81\n", false},
                      BuildCase{"ChinaWithAnotherPrefix", "Japan\t日本\tJPN\tJP\t+81\nChina\t中国\tCHN\tCN\t+852\n",
                                false},
                      BuildCase{"MalformedLine", "Japan\t日本\t+81\nChina\t中国\tCHN\tCN\t+86\n", false}),
    testsupport::CaseName());

} // namespace
