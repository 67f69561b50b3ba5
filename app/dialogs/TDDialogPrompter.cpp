#include "dialogs/TDDialogPrompter.h"

#include "Utils/ZVLogger.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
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

void TDAudibleSoundSink::play(const QString &name)
{
    Q_UNUSED(name);
    QApplication::beep();
}
