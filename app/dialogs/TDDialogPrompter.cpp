/*
 * Shows alerts and file panels as modal dialogs and plays named sounds. File panels tie three
 * steps together: startFolder() picks where to open, the dialog runs, and rememberChoice() stores
 * the folder under a key made from the front page's kind, where the next startFolder() for that
 * kind finds it. The page is known only through the provider function, held in one static shared
 * by the whole process. The sound sink works on the main thread and keeps one player for its
 * sounds.
 */
#include "dialogs/TDDialogPrompter.h"

#include "dialogs/TDAlertDialog.h"

#include "Utils/ZVLogger.h"
#include "Views/ZVQuickLookPanel/ZVMediaPlayback.h"
#include "common/ZVSidebarRows.h"
#include "platform/AppInfo.h"
#include "platform/Dispatch.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QTreeView>
#include <algorithm>

platform::AlertAnswer TDDialogPrompter::runAlert(const platform::AlertRequest &request)
{
    if (!request.checkboxTitle.isEmpty()) {
        // The check box stands in the row of the buttons, not on a row of its own.
        TDAlertDialog dialog(request, QApplication::activeWindow());
        ZVLogger::information(QStringLiteral("Question shown: %1").arg(request.title));
        dialog.exec();
        return dialog.answer();
    }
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
    // Kept in the order asked, because the message box arranges its buttons by role and platform,
    // and clickedButton() gives a pointer that has to be turned back into an index.
    QList<QAbstractButton *> buttons;
    for (qsizetype i = 0; i < titles.size(); ++i) {
        QPushButton *button = box.addButton(titles.at(i), i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
        buttons.append(button);
        if (i == 0)
            box.setDefaultButton(button);
    }
    ZVLogger::information(QStringLiteral("Question shown: %1").arg(request.title));
    box.exec();
    platform::AlertAnswer answer;
    const qsizetype index = buttons.indexOf(box.clickedButton());
    // Closing the box without a button is the last (cancelling) button.
    answer.buttonIndex = int(index >= 0 ? index : buttons.size() - 1);
    return answer;
}

namespace {

std::function<QString()> &pageRowProvider()
{
    static std::function<QString()> provider;
    return provider;
}

QString lastFolderKey(const QString &kind)
{
    return QStringLiteral("TDFilePanelLastFolder_") + kind;
}

QString currentFolderKind()
{
    const std::function<QString()> &provider = pageRowProvider();
    return TDDialogPrompter::folderKindForRow(provider ? provider() : QString());
}

// Checked on each use, since a remembered folder may have been deleted or its drive removed.
bool isFolder(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// Sample texts as wide as the longest a column shows in practice.
QString widestDate()
{
    const QDateTime sample(QDate(2026, 12, 28), QTime(23, 58, 58));
    return QLocale().toString(sample, QLocale::ShortFormat);
}

} // namespace

void TDDialogPrompter::setPageRowProvider(std::function<QString()> provider)
{
    pageRowProvider() = std::move(provider);
}

QString TDDialogPrompter::folderKindForRow(const QString &row)
{
    if (row == ZVSidebarRows::SidebarLocalPicture || row == ZVSidebarRows::SidebarPhonePicture)
        return QStringLiteral("Pictures");
    if (row == ZVSidebarRows::SidebarAudio)
        return QStringLiteral("Music");
    if (row == ZVSidebarRows::SidebarVideo)
        return QStringLiteral("Videos");
    return QStringLiteral("Home");
}

// Tries the request's folder, then the one remembered for the page's kind, then the standard media
// folder, and falls back to home. On an audio page with nothing remembered, the music folder is
// used if it exists.
QString TDDialogPrompter::startFolder(const platform::FilePanelRequest &request)
{
    if (isFolder(request.directory))
        return request.directory;
    const QString kind = currentFolderKind();
    const QString last = platform::UserDefaults::standard().stringForKey(lastFolderKey(kind));
    if (isFolder(last))
        return last;
    QStandardPaths::StandardLocation location = QStandardPaths::HomeLocation;
    if (kind == QStringLiteral("Pictures"))
        location = QStandardPaths::PicturesLocation;
    else if (kind == QStringLiteral("Music"))
        location = QStandardPaths::MusicLocation;
    else if (kind == QStringLiteral("Videos"))
        location = QStandardPaths::MoviesLocation;
    const QString media = QStandardPaths::writableLocation(location);
    // writableLocation() can return an empty path or a folder that was never created; home takes
    // over then.
    return isFolder(media) ? media : QDir::homePath();
}

void TDDialogPrompter::prepareFileDialog(QFileDialog &dialog, const platform::FilePanelRequest &request)
{
    if (!request.title.isEmpty())
        dialog.setWindowTitle(request.title);
    dialog.setDirectory(startFolder(request));
    if (!request.prompt.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, request.prompt);
    if (request.kind == platform::FilePanelRequest::Kind::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.selectFile(request.suggestedName);
    } else if (request.canChooseDirectories && !request.canChooseFiles) {
        // Folder mode needs files to be excluded; a request that allows both is given a file mode
        // below.
        dialog.setFileMode(QFileDialog::Directory);
    } else {
        dialog.setFileMode(request.allowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    if (!request.allowedSuffixes.isEmpty()) {
        // Suffixes come without a dot: jpg and png become the single filter "*.jpg *.png".
        QStringList patterns;
        for (const QString &suffix : request.allowedSuffixes)
            patterns << QStringLiteral("*.") + suffix;
        dialog.setNameFilter(patterns.join(QLatin1Char(' ')));
    }
    // The dialog's own list: names take the room that is left once size,
    // kind and date are wide enough to read whole.
    dialog.setViewMode(QFileDialog::Detail);
}

void TDDialogPrompter::makeColumnsReadable(QFileDialog &dialog)
{
    // Only the dialog's own widgets have columns to size; a desktop's native
    // dialog sizes its own.
    auto *list = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!list)
        return;
    QHeaderView *header = list->header();
    const QFontMetrics text(list->font());
    const QFontMetrics title(header->font());
    const int padding = 3 * text.averageCharWidth() + list->indentation();
    // Indexed by column. Entry 0 is empty because the name column is stretched instead of
    // measured, so the loop starts at 1; it stops at whichever runs out first, the header's
    // columns or these samples.
    const QStringList widest{QString(), QStringLiteral("1,023.9 MiB"), QStringLiteral("Plain text document"),
                             widestDate()};
    int total = 0;
    // Otherwise the last column would swallow the spare width meant for the names.
    header->setStretchLastSection(false);
    for (int column = 1; column < header->count() && column < widest.size(); ++column) {
        const QString label = list->model() ? list->model()->headerData(column, Qt::Horizontal).toString() : QString();
        // The title is measured in the header's font as well, since a translated title can be
        // wider than the sample.
        const int width = std::max(text.horizontalAdvance(widest.at(column)), title.horizontalAdvance(label)) + padding;
        header->resizeSection(column, width);
        total += width;
    }
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    const int nameRoom = 32 * text.averageCharWidth();
    const int sidebar = 180;
    // Only enlarges the dialog. With an average character width of 7 and columns totalling 400,
    // the width needed is 400 + 224 + 180 + 40 = 844: a dialog 640 wide grows to that, one 1000
    // wide stays.
    dialog.resize(std::max(dialog.width(), total + nameRoom + sidebar + 40),
                  std::max(dialog.height(), 28 * text.height()));
}

// A chosen folder is remembered itself, a chosen file by its parent: /music/a.mp3 stores /music,
// even if a save has not created the file yet. With several files the first decides; with none,
// the dialog's folder.
void TDDialogPrompter::rememberChoice(const QStringList &chosen, const QString &dialogFolder)
{
    QString folder = dialogFolder;
    if (!chosen.isEmpty()) {
        const QFileInfo first(chosen.first());
        folder = first.isDir() ? first.absoluteFilePath() : first.absolutePath();
    }
    if (isFolder(folder))
        platform::UserDefaults::standard().setObjectForKey(folder, lastFolderKey(currentFolderKind()));
}

// A cancelled panel returns an empty list and leaves the remembered folder as it was. The timer
// captures the dialog by reference, which holds because the dialog is also its context object:
// once that is destroyed, the lambda is not called.
QStringList TDDialogPrompter::runFilePanel(const platform::FilePanelRequest &request)
{
    QFileDialog dialog(QApplication::activeWindow());
    prepareFileDialog(dialog, request);
    // The dialog's widgets exist once it is shown, which exec() does first.
    QTimer::singleShot(0, &dialog, [&dialog] { makeColumnsReadable(dialog); });
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.selectedFiles();
    rememberChoice(chosen, dialog.directory().absolutePath());
    return chosen;
}

// Defined here because the header only declares ZVMediaPlayback, and deleting the object in the
// unique_ptr needs the complete type.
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
        // The name is copied, but the sink is held by plain pointer, so it has to outlive the
        // dispatched call.
        platform::Dispatch::main([this, name] { play(name); });
        return;
    }
    const QString path = soundFilePath(name);
    if (path.isEmpty()) {
        QApplication::beep();
        return;
    }
    // m_playerTried keeps a failed creation from being repeated, and its warning from being
    // logged, on each sound; later calls go straight to the bell.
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
