#include "files/ZVFileSort.h"

#include "common/TDSettingsKeys.h"
#include "platform/Dispatch.h"
#include "platform/UserDefaults.h"

#include <QDateTime>
#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>
#include <numeric>
#include <vector>

namespace {

// The keys of one entry, read once.
struct Keys
{
    // The name with every UTF-16 unit case-folded, as the natural order
    // compares it: folded once per entry, not at every comparison. Folding
    // keeps every unit in its place, so the extension is a tail of it. The
    // folded names of one sort lie side by side in one buffer (see
    // sortedBy), which the comparisons read far faster than a string apiece.
    QStringView foldedName;
    qsizetype foldedAt = 0;
    qsizetype extensionAt = -1;
    QStringView foldedExtension() const
    {
        return extensionAt < 0 ? QStringView() : QStringView(foldedName).mid(extensionAt);
    }
    // The extension as written (the list's kind column compares it plainly).
    QString extension;
    QString displayname;
    bool isDir = false;
    quint64 size = 0;
    qint64 created = 0;
    qint64 modified = 0;
};

// What follows the last "/" once one trailing "/" is dropped (a lone "/"
// keeps it, and so gives nothing).
QStringView lastComponent(QStringView path)
{
    qsizetype end = path.size();
    if (end > 1 && path.at(end - 1) == QLatin1Char('/'))
        --end;
    const qsizetype slash = end > 0 ? path.lastIndexOf(QLatin1Char('/'), end - 1) : -1;
    return path.mid(slash + 1, end - slash - 1);
}

// Where the extension of a name that holds no "/" starts; -1 without one.
qsizetype extensionStart(QStringView name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == name.size() - 1)
        return -1;
    return dot + 1;
}

QString extensionOf(QStringView name)
{
    const qsizetype start = extensionStart(name);
    return start < 0 ? QString() : name.mid(start).toString();
}

// Appends the text with each UTF-16 unit case-folded; answers where it starts.
qsizetype appendFolded(QString &buffer, QStringView text)
{
    const qsizetype at = buffer.size();
    buffer.resize(at + text.size());
    QChar *out = buffer.data() + at;
    for (const QChar unit : text)
        *out++ = unit.toCaseFolded();
    return at;
}

// The value of a unit that is a digit; ASCII digits without a table lookup.
inline int digitOf(QChar unit)
{
    const char16_t code = unit.unicode();
    return code < 128 ? int(code - u'0') : unit.digitValue();
}

// The natural order (see ZVFileSort::naturalCompare) with each UTF-16 unit
// passed through fold before letters are compared.
template <class Fold>
int naturalCompareWith(QStringView a, QStringView b, Fold fold)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const QChar ca = a.at(i);
        const QChar cb = b.at(j);
        if (ca.isDigit() && cb.isDigit()) {
            // Compare the two runs of digits as numbers of any length.
            qsizetype ei = i;
            while (ei < a.size() && a.at(ei).isDigit())
                ++ei;
            qsizetype ej = j;
            while (ej < b.size() && b.at(ej).isDigit())
                ++ej;
            qsizetype si = i;
            while (si < ei - 1 && a.at(si) == QLatin1Char('0'))
                ++si;
            qsizetype sj = j;
            while (sj < ej - 1 && b.at(sj) == QLatin1Char('0'))
                ++sj;
            if (ei - si != ej - sj)
                return ei - si < ej - sj ? -1 : 1;
            for (qsizetype k = 0; k < ei - si; ++k) {
                const int da = digitOf(a.at(si + k));
                const int db = digitOf(b.at(sj + k));
                if (da != db)
                    return da < db ? -1 : 1;
            }
            i = ei;
            j = ej;
            continue;
        }
        const char32_t fa = fold(ca);
        const char32_t fb = fold(cb);
        if (fa != fb)
            return fa < fb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

// Folding maps no unit to or from a digit, so comparing folded texts without
// folding again gives the natural order of the texts themselves.
int naturalCompareFolded(QStringView a, QStringView b)
{
    return naturalCompareWith(a, b, [](QChar unit) { return char32_t(unit.unicode()); });
}

qint64 msecs(const QDateTime &date)
{
    return date.isValid() ? date.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

// Which keys a sort reads; only those are read (a local date costs a zone conversion).
enum KeyNeed : unsigned {
    NeedName = 1,
    NeedSize = 2,
    // The shown name of folders (the size order's second key).
    NeedDisplayName = 4,
    NeedCreated = 8,
    NeedModified = 16,
    // The shown name of every entry (the list's name column).
    NeedDisplayNameOfAll = 32,
    NeedExtension = 64,
};

// folded: the buffer the folded names go to (see Keys::foldedName); the
// caller points each entry's view into it once every name is in.
Keys keysOf(const ZVViewModelPtr &item, unsigned need, QString &folded)
{
    Keys keys;
    if (!item)
        return keys;
    const ZVFile *file = item->zvfile().get();
    keys.isDir = item->isDir();
    if (need & (NeedName | NeedExtension)) {
        const QString path = file ? file->path() : item->path();
        const QStringView name = lastComponent(path);
        if (need & NeedName) {
            keys.foldedAt = appendFolded(folded, name);
            keys.extensionAt = extensionStart(name);
        }
        if (need & NeedExtension)
            keys.extension = extensionOf(name);
    }
    if (need & NeedSize)
        keys.size = item->filesize();
    if (file && (need & NeedCreated))
        keys.created = msecs(file->createdDate());
    if (file && (need & NeedModified))
        keys.modified = msecs(file->modifiedDate());
    if (((need & NeedDisplayName) && keys.isDir) || (need & NeedDisplayNameOfAll))
        keys.displayname = item->displayname();
    return keys;
}

int localizedCaseInsensitive(const QString &a, const QString &b)
{
    return QString::localeAwareCompare(a.toLower(), b.toLower());
}

// Files first, larger first; then folders by their shown name.
bool sizeLess(const Keys &a, const Keys &b)
{
    if (a.isDir != b.isDir)
        return !a.isDir;
    if (!a.isDir)
        return a.size > b.size;
    return localizedCaseInsensitive(a.displayname, b.displayname) < 0;
}

template <class Less>
ZVViewModelList sortedBy(const ZVViewModelList &items, unsigned need, Less less)
{
    std::vector<Keys> keys;
    keys.reserve(size_t(items.size()));
    QString folded;
    std::vector<qsizetype> foldedSizes;
    if (need & NeedName) {
        folded.reserve(items.size() * 16);
        foldedSizes.reserve(size_t(items.size()));
    }
    for (const ZVViewModelPtr &item : items) {
        const qsizetype before = folded.size();
        keys.push_back(keysOf(item, need, folded));
        if (need & NeedName)
            foldedSizes.push_back(folded.size() - before);
    }
    // The buffer stays as it is from here on: the views into it hold.
    for (size_t i = 0; i < foldedSizes.size(); ++i)
        keys[i].foldedName = QStringView(folded).mid(keys[i].foldedAt, foldedSizes[i]);
    std::vector<qsizetype> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return less(keys[size_t(a)], keys[size_t(b)]); });
    ZVViewModelList sorted;
    sorted.reserve(items.size());
    for (qsizetype index : order)
        sorted.append(items.at(index));
    return sorted;
}

// The queue that writes the grid's flag; made on the first write, and at
// exit it waits for the last one.
platform::Dispatch::SerialQueue &sortFlagQueue()
{
    static platform::Dispatch::SerialQueue queue(QStringLiteral("file sort setting"));
    return queue;
}

} // namespace

qint64 ZVFileSort::storedSortFlag()
{
    waitForStoredSortFlag();
    return platform::UserDefaults::standard().integerForKey(TDSettingsKeys::DefaultFileSortBy);
}

void ZVFileSort::storeSortFlag(qint64 flag)
{
    // Quick changes need one write: a write waiting in the queue stores the
    // latest flag, and those after it find nothing new.
    static std::atomic<qint64> latest{0};
    static std::atomic<bool> waiting{false};
    latest.store(flag);
    if (waiting.exchange(true))
        return;
    sortFlagQueue().async([] {
        waiting.store(false);
        platform::UserDefaults::standard().setIntegerForKey(latest.load(), TDSettingsKeys::DefaultFileSortBy);
    });
}

void ZVFileSort::waitForStoredSortFlag()
{
    sortFlagQueue().waitUntilIdle();
}

int ZVFileSort::naturalCompare(const QString &a, const QString &b)
{
    return naturalCompareWith(a, b, [](QChar unit) { return char32_t(unit.toCaseFolded().unicode()); });
}

QString ZVFileSort::pathExtension(const QString &path)
{
    return extensionOf(lastComponent(path));
}

std::optional<ZVViewModelList> ZVFileSort::sortArrayByFlag(const ZVViewModelList &items, qint64 flag)
{
    switch (flag) {
    case ByName:
        return sortedBy(items, NeedName, [](const Keys &a, const Keys &b) {
            return naturalCompareFolded(a.foldedName, b.foldedName) < 0;
        });
    case ByKind:
        return sortedBy(items, NeedName, [](const Keys &a, const Keys &b) {
            if (a.isDir != b.isDir)
                return a.isDir;
            if (!a.isDir) {
                const int byExtension = naturalCompareFolded(a.foldedExtension(), b.foldedExtension());
                if (byExtension != 0)
                    return byExtension < 0;
            }
            return naturalCompareFolded(a.foldedName, b.foldedName) < 0;
        });
    case BySize:
        return sortedBy(items, NeedSize | NeedDisplayName, sizeLess);
    case ByCreated:
        return sortedBy(items, NeedCreated, [](const Keys &a, const Keys &b) { return a.created > b.created; });
    case ByModified:
        return sortedBy(items, NeedModified, [](const Keys &a, const Keys &b) { return a.modified > b.modified; });
    default:
        return std::nullopt;
    }
}

QString ZVFileSort::columnIdentifierForFlag(qint64 flag)
{
    switch (flag) {
    case ByName:
        return QStringLiteral("filename");
    case ByKind:
        return QStringLiteral("filetype");
    case BySize:
        return QStringLiteral("filesize");
    case ByCreated:
        return QStringLiteral("createddate");
    case ByModified:
        return QStringLiteral("lastmodifieddate");
    default:
        return QString();
    }
}

qint64 ZVFileSort::flagForColumnIdentifier(const QString &identifier)
{
    if (identifier == QLatin1String("filename"))
        return ByName;
    if (identifier == QLatin1String("filetype"))
        return ByKind;
    if (identifier == QLatin1String("filesize"))
        return BySize;
    if (identifier == QLatin1String("lastmodifieddate"))
        return ByModified;
    return 0;
}

bool ZVFileSort::sortByColumnIdentifier(ZVViewModelList &items, const QString &identifier)
{
    switch (flagForColumnIdentifier(identifier)) {
    case ByName:
        items = sortedBy(items, NeedDisplayNameOfAll, [](const Keys &a, const Keys &b) {
            const int natural = naturalCompare(a.displayname, b.displayname);
            // Names equal but for case or leading zeros still get one order.
            return natural != 0 ? natural < 0 : a.displayname < b.displayname;
        });
        return true;
    case ByKind:
        // Plain comparison, the later extension first: "zip" before "avi", no extension last.
        items = sortedBy(items, NeedExtension, [](const Keys &a, const Keys &b) { return a.extension > b.extension; });
        return true;
    case BySize:
        items = sortedBy(items, NeedSize | NeedDisplayName, sizeLess);
        return true;
    case ByModified:
        items = sortedBy(items, NeedModified, [](const Keys &a, const Keys &b) { return a.modified > b.modified; });
        return true;
    default:
        return false;
    }
}
