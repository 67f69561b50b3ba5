/*
 * Turns a JSON array into answers queued in a ScriptedPrompter, in file order, and attaches a
 * handler that reports the questions without answering them.
 */
#include "dialogs/TDScriptedAnswers.h"

#include "Utils/ZVLogger.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

namespace TDScriptedAnswers {

std::unique_ptr<platform::ScriptedPrompter> prompterFromEnvironment()
{
    const QString path = qEnvironmentVariable("TANDEMO_PROMPTER_SCRIPT");
    if (path.isEmpty())
        return nullptr;
    return prompterFromFile(path);
}

std::unique_ptr<platform::ScriptedPrompter> prompterFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ZVLogger::error(QStringLiteral("Could not read the prompter script %1").arg(path));
        return nullptr;
    }
    // Text that is not JSON, or whose top level is not an array, yields an empty array here: the
    // caller gets a prompter with nothing queued, not null. Only a file that cannot be opened
    // gives null.
    const QJsonArray answers = QJsonDocument::fromJson(file.readAll()).array();
    auto prompter = std::make_unique<platform::ScriptedPrompter>();
    for (const QJsonValue &value : answers) {
        if (value.isDouble()) {
            prompter->queueAlertAnswer(value.toInt());
        } else if (value.isObject() && value.toObject().contains(QStringLiteral("paths"))) {
            QStringList paths;
            for (const QJsonValue &p : value.toObject().value(QStringLiteral("paths")).toArray())
                paths << p.toString();
            prompter->queueFilePanelAnswer(paths);
        } else if (value.isObject()) {
            // A missing button reads as 0 and a missing check box as false, so {"checkbox": true}
            // means the first button with the box ticked.
            const QJsonObject object = value.toObject();
            prompter->queueAlertAnswer(object.value(QStringLiteral("button")).toInt(),
                                       object.value(QStringLiteral("checkbox")).toBool());
        }
    }
    prompter->alertHandler = [](const platform::AlertRequest &request) -> std::optional<platform::AlertAnswer> {
        const QString line = QStringLiteral("Prompter asked: %1 | %2").arg(request.title, request.informative);
        ZVLogger::information(line);
        // Also on standard error: some questions come before the log is set up.
        std::fprintf(stderr, "%s\n", line.toUtf8().constData());
        std::fflush(stderr);
        // No answer from the handler leaves the choice to the queue.
        return std::nullopt;
    };
    return prompter;
}

} // namespace TDScriptedAnswers
