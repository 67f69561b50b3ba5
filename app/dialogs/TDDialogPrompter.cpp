#include "dialogs/TDDialogPrompter.h"

#include "Utils/ZVLogger.h"
#include "Views/ZVQuickLookPanel/ZVMediaPlayback.h"
#include "platform/AppInfo.h"
#include "platform/Dispatch.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

platform::AlertAnswer TDDialogPrompter::runAlert(const platform::AlertRequest &request)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(QApplication::applicationName());
    box.setText(request.title);
    box.setInformativeText(request.informative);
    if (request.style == QStringLiteral("critical"))
        box.setIcon(QMessageBox::Critical);
    else if (request.style == QStringLiteral("warning"))
        box.setIcon(QMessageBox::Warning);
    else
        box.setIcon(QMessageBox::Information);
    QStringList titles = request.buttons;
    if (titles.isEmpty())
        titles << QStringLiteral("OK");
    QList<QAbstractButton *> buttons;
    for (qsizetype i = 0; i < titles.size(); ++i) {
        QPushButton *button = box.addButton(titles.at(i), i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
        buttons.append(button);
        if (i == 0)
            box.setDefaultButton(button);
    }
    QCheckBox *checkbox = nullptr;
    if (!request.checkboxTitle.isEmpty()) {
        checkbox = new QCheckBox(request.checkboxTitle, &box);
        checkbox->setChecked(request.checkboxState);
        box.setCheckBox(checkbox);
    }
    ZVLogger::information(QStringLiteral("Question shown: %1").arg(request.title));
    box.exec();
    platform::AlertAnswer answer;
    const qsizetype index = buttons.indexOf(box.clickedButton());
    // Closing the box without a button is the last (cancelling) button.
    answer.buttonIndex = int(index >= 0 ? index : buttons.size() - 1);
    answer.checkboxState = checkbox && checkbox->isChecked();
    return answer;
}

QStringList TDDialogPrompter::runFilePanel(const platform::FilePanelRequest &request)
{
    QFileDialog dialog(QApplication::activeWindow(), request.title, request.directory);
    if (!request.prompt.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, request.prompt);
    if (request.kind == platform::FilePanelRequest::Kind::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.selectFile(request.suggestedName);
    } else if (request.canChooseDirectories && !request.canChooseFiles) {
        dialog.setFileMode(QFileDialog::Directory);
    } else {
        dialog.setFileMode(request.allowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    if (!request.allowedSuffixes.isEmpty()) {
        QStringList patterns;
        for (const QString &suffix : request.allowedSuffixes)
            patterns << QStringLiteral("*.") + suffix;
        dialog.setNameFilter(patterns.join(QLatin1Char(' ')));
    }
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

TDAudibleSoundSink::TDAudibleSoundSink() = default;

TDAudibleSoundSink::~TDAudibleSoundSink() = default;

QString TDAudibleSoundSink::soundFilePath(const QString &name)
{
    // Names come from the code, but a name is never a path.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.startsWith(QLatin1Char('.')))
        return {};
    const QString path = platform::AppInfo::resourcePath(QStringLiteral("sounds/%1.wav").arg(name));
    return QFileInfo(path).isFile() ? path : QString();
}

void TDAudibleSoundSink::play(const QString &name)
{
    // The player is a main-thread object.
    if (!platform::Dispatch::isMainThread()) {
        platform::Dispatch::main([this, name] { play(name); });
        return;
    }
    const QString path = soundFilePath(name);
    if (path.isEmpty()) {
        QApplication::beep();
        return;
    }
    if (!m_player && !m_playerTried) {
        // Loaded on the first sound: starting the program loads no sound system.
        m_playerTried = true;
        m_player = ZVMediaPlayback::create();
        if (!m_player)
            ZVLogger::warning(QStringLiteral("sounds: no player here, the bell stands in"));
    }
    if (!m_player) {
        QApplication::beep();
        return;
    }
    m_player->stop();
    m_player->setSourceFile(path);
    m_player->play();
}
