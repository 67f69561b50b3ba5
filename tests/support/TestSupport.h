#pragma once
// Shared test helpers. Every test program runs each test in its own process
// with a fresh temporary HOME (XDG folders and TMPDIR inside it) and a
// QApplication on the offscreen platform.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <functional>

namespace testsupport {

// The temporary home of this test process.
QString homeDir();

// A fresh folder below the temporary home; removed with the object.
class TempDir
{
public:
    TempDir();
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    // Writes a file (creating parent folders) and answers its path.
    QString writeFile(const QString &relativePath, const QByteArray &content) const;

private:
    QTemporaryDir m_dir;
};

// Sets environment variables for the scope and puts the old values back.
class EnvironmentOverride
{
public:
    EnvironmentOverride() = default;
    EnvironmentOverride(const EnvironmentOverride &) = delete;
    EnvironmentOverride &operator=(const EnvironmentOverride &) = delete;
    ~EnvironmentOverride();
    void set(const char *name, const QString &value);

private:
    struct Saved
    {
        const char *name;
        QByteArray value;
        bool wasSet;
    };
    QList<Saved> m_saved;
};

// Processes events until the condition holds or the time runs out.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 5000);

QByteArray readFile(const QString &path);

// Folder of the built programs (build/bin).
QString binaryDir();
QString sourceDir();

} // namespace testsupport
