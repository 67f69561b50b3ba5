#pragma once
// An error object with a domain, a numeric code and a user-info map. It is
// handed back beside a result (optional, out-parameter or callback argument);
// exceptions are kept for programming errors only.

#include <QString>
#include <QVariantMap>

namespace platform {

class Error
{
public:
    static inline const QString LocalizedDescriptionKey = QStringLiteral("NSLocalizedDescription");
    static inline const QString LocalizedFailureReasonKey = QStringLiteral("NSLocalizedFailureReason");
    static inline const QString UnderlyingErrorKey = QStringLiteral("NSUnderlyingError");
    static inline const QString FilePathKey = QStringLiteral("NSFilePath");

    Error() = default;
    Error(QString domain, qint64 code, QVariantMap userInfo = {});
    // Convenience: user info holding only a localized description.
    static Error withDescription(const QString &domain, qint64 code, const QString &description);

    bool isNull() const { return m_domain.isEmpty() && m_code == 0; }
    explicit operator bool() const { return !isNull(); }

    const QString &domain() const { return m_domain; }
    qint64 code() const { return m_code; }
    const QVariantMap &userInfo() const { return m_userInfo; }

    // The description from the user info, or a generic text naming domain and code.
    QString localizedDescription() const;
    QString localizedFailureReason() const;
    // One-line text for logs: Error Domain=… Code=… "description".
    QString description() const;

    bool operator==(const Error &other) const;

private:
    QString m_domain;
    qint64 m_code = 0;
    QVariantMap m_userInfo;
};

} // namespace platform

Q_DECLARE_METATYPE(platform::Error)
