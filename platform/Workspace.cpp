/*
 * Starts programs detached from this process, either directly or inside a terminal emulator.
 * runInTerminal() finds a terminal, puts the command behind that terminal's own option and hands
 * the result to launchApplication(), which checks the file, silences its streams and starts it.
 * Failures are returned as false, with the details in an Error if the caller passed one.
 */
#include "platform/Workspace.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace platform::Workspace {

namespace {

Error launchError(const QString &program, const QString &reason)
{
    return Error(QStringLiteral("NSCocoaErrorDomain"), 4,
                 {{QStringLiteral("NSLocalizedDescription"),
                   QStringLiteral("The application \"%1\" could not be launched: %2").arg(program, reason)}});
}

} // namespace

bool launchApplication(const QString &programPath, const QStringList &arguments, qint64 *pid, Error *error)
{
    const QFileInfo info(programPath);
    // The path is used as given and not searched for in PATH, so a bare name is looked for in the
    // current folder. A folder fails the first test even though it may carry the execute
    // permission.
    if (!info.isFile() || !info.isExecutable()) {
        if (error)
            *error = launchError(programPath, QStringLiteral("not an executable file"));
        return false;
    }
    qint64 started = 0;
    // A launched program lives on its own: it must not hold this process's
    // terminal or output pipes open (whoever reads them would wait for it).
    QProcess process;
    process.setProgram(info.absoluteFilePath());
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // The member form of startDetached() is needed: the static one takes no stream settings. *pid
    // is written only after a successful start.
    if (!process.startDetached(&started)) {
        if (error)
            *error = launchError(programPath, QStringLiteral("the program did not start"));
        return false;
    }
    if (pid)
        *pid = started;
    return true;
}

bool runInTerminal(const QStringList &command, Error *error)
{
    // An empty command returns false and leaves *error as it was.
    if (command.isEmpty())
        return false;
    for (const QString &terminal : {QStringLiteral("x-terminal-emulator"), QStringLiteral("gnome-terminal"),
                                    QStringLiteral("konsole"), QStringLiteral("xterm")}) {
        const QString path = QStandardPaths::findExecutable(terminal);
        if (path.isEmpty())
            continue;
        QStringList arguments;
        // gnome-terminal takes the command after "--", the others after "-e". For top -d 5 this
        // gives "gnome-terminal -- top -d 5" or "xterm -e top -d 5".
        arguments << (terminal == QStringLiteral("gnome-terminal") ? QStringLiteral("--") : QStringLiteral("-e"));
        arguments << command;
        // The first terminal found decides the result; if it fails to start, the later ones are
        // not tried. Success means the terminal started and says nothing about the command inside
        // it.
        return launchApplication(path, arguments, nullptr, error);
    }
    if (error)
        *error = launchError(QStringLiteral("terminal"), QStringLiteral("no terminal emulator is installed"));
    return false;
}

} // namespace platform::Workspace
