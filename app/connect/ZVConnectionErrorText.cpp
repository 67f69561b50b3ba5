/*
 * Chooses the wording for a device error by trying candidates in order: the error's own
 * description, the text for its code, a general text and a built-in English sentence. isSentence
 * filters the first three, so a raw key or log line falls through to the next. The code number
 * takes a separate path: detailForError formats it and addDetailLine puts it on the page.
 */
#include "connect/ZVConnectionErrorText.h"

#include "platform/Localization.h"
#include "zorviacore/ZVDeviceError.h"

#include <QBoxLayout>
#include <QHash>
#include <QLabel>
#include <QRegularExpression>
#include <QWidget>

namespace {

// Texts of the codes a phone that cannot be opened answers with.
QString keyForCode(qint64 code)
{
    static const QHash<qint64, QString> keys{
        {ZVDeviceError::PermissionDenied, QStringLiteral("DeviceErrorPage.PermissionDenied")},
        {ZVDeviceError::IOFailure, QStringLiteral("DeviceErrorPage.IOFailure")},
        {ZVDeviceError::SendFailure, QStringLiteral("DeviceErrorPage.SendFailure")},
        {ZVDeviceError::TimeOut, QStringLiteral("DeviceErrorPage.TimeOut")},
        {ZVDeviceError::NotConnected, QStringLiteral("DeviceErrorPage.NotConnected")},
        {ZVDeviceError::StorageUnavailable, QStringLiteral("DeviceErrorPage.StorageUnavailable")},
        {ZVDeviceError::Unsupported, QStringLiteral("DeviceErrorPage.Unsupported")}};
    // An unlisted code gives an empty string, which messageForError takes as having no text of its
    // own.
    return keys.value(code);
}

} // namespace

bool ZVConnectionErrorText::isSentence(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    // The log form ("Error Domain=… Code=…") and the stand-in that names a
    // domain and code when an error has no description.
    static const QRegularExpression logForm(QStringLiteral("Domain=|Code=|error -?\\d+\\.\\)"));
    // Keys and constants: "ZVDeviceError.TimeOut", "FILE_IO_TARGET_ALREADY_EXIST".
    static const QRegularExpression dottedKey(QStringLiteral("^\\w+(\\.\\w+)+$"));
    // This one matches anywhere in the text but needs an underscore: "USB" gets past it, "FILE_IO"
    // does not.
    static const QRegularExpression constant(QStringLiteral("\\b[A-Z0-9]+(_[A-Z0-9]+)+\\b"));
    if (trimmed.contains(logForm) || trimmed.contains(dottedKey) || trimmed.contains(constant))
        return false;
    // Digits and scripts without case pass here. "Done." passes this test and the next but fails
    // the last, having no space.
    const QChar first = trimmed.front();
    if (first.isLower())
        return false;
    static const QString endings = QStringLiteral(".!?\u3002\uFF01\uFF1F");
    if (!endings.contains(trimmed.back()))
        return false;
    // Latin prose has words; scripts without spaces count as written out.
    return trimmed.contains(QLatin1Char(' ')) || first.unicode() > 0x2E80;
}

QString ZVConnectionErrorText::messageForError(const platform::Error &error)
{
    const QString own = error.userInfo().value(platform::Error::LocalizedDescriptionKey).toString();
    if (isSentence(own))
        return own.trimmed();
    // Code numbers mean something only within their domain, so the table is left alone for errors
    // from elsewhere.
    if (error.domain() == ZVDeviceError::Domain) {
        const QString key = keyForCode(error.code());
        if (!key.isEmpty() && isSentence(platform::L(key)))
            return platform::L(key);
    }
    const QString general = platform::L(QStringLiteral("DeviceErrorPage.General"));
    return isSentence(general) ? general
                               : QStringLiteral("The phone could not be reached. Check the cable and try again.");
}

QString ZVConnectionErrorText::detailForError(const platform::Error &error)
{
    // Code 0 yields no detail, and addDetailLine adds nothing for an empty one.
    if (error.code() == 0)
        return {};
    return platform::L(QStringLiteral("DeviceErrorPage.Detail"))
        .replace(QStringLiteral("%1"), QString::number(error.code()));
}

void ZVConnectionErrorText::addDetailLine(QWidget *page, const QString &detail)
{
    if (!page || detail.isEmpty())
        return;
    auto *layout = qobject_cast<QBoxLayout *>(page->layout());
    if (!layout)
        return;
    auto *label = new QLabel(detail, page);
    label->setObjectName(QStringLiteral("authDetail"));
    // Keeps Qt from reading markup into the text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    const QLabel *explanation = page->findChild<QLabel *>(QStringLiteral("authInfoText"));
    // insertWidget needs an index in this very layout; findChild also searches nested widgets, so
    // indexOf can give -1, and the line then goes to the end. An explanation at index 2 puts it at
    // 3.
    const int below = explanation ? layout->indexOf(explanation) : -1;
    layout->insertWidget(below < 0 ? layout->count() : below + 1, label);
}
