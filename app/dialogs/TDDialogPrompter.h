#pragma once
// The application's way of asking the user: real modal dialogs (message boxes
// and file dialogs) for every question the system asks through the prompter,
// and the application's own short sounds for named sounds ("Funk", "Tink",
// "empty_trash": resources/sounds/<name>.wav), the desktop's bell for a name
// without a file or where nothing can be played.

#include "platform/Prompter.h"

#include <QString>
#include <functional>
#include <memory>

class QFileDialog;
class ZVMediaPlayback;

// A file dialog that names no folder opens where the user last chose one
// for the same kind of page, else in the folder of the page's kind of
// media: Pictures for the photo pages, Music, Videos, else the home folder;
// never in the program's working folder. Its columns are wide enough to read.
class TDDialogPrompter : public platform::Prompter
{
public:
    platform::AlertAnswer runAlert(const platform::AlertRequest &request) override;
    QStringList runFilePanel(const platform::FilePanelRequest &request) override;

    // The sidebar row of the page in front, which decides the kind of
    // folder a dialog opens in; the main window sets it. Unset: home.
    static void setPageRowProvider(std::function<QString()> provider);
    // The kind of folder for a page's row: "Pictures", "Music", "Videos" or "Home".
    static QString folderKindForRow(const QString &row);
    // Where a dialog for the request opens now.
    static QString startFolder(const platform::FilePanelRequest &request);
    // Sets up the dialog for the request: mode, filters, start folder and
    // the detail view.
    static void prepareFileDialog(QFileDialog &dialog, const platform::FilePanelRequest &request);
    // Once the dialog is shown: columns wide enough to read a size, a kind
    // and a date whole, the names taking the rest, in a dialog large enough.
    static void makeColumnsReadable(QFileDialog &dialog);
    // Remembers the folder of an accepted choice for the page's kind.
    static void rememberChoice(const QStringList &chosen, const QString &dialogFolder);
};

class TDAudibleSoundSink : public platform::SoundSink
{
public:
    TDAudibleSoundSink();
    ~TDAudibleSoundSink() override;

    // Starts the sound and returns at once; a new sound cuts the one playing.
    // A machine without a sound device plays nothing and says so in the log
    // once (the player reports it later, on its own).
    void play(const QString &name) override;

    // The shipped file of a named sound; empty when there is none.
    static QString soundFilePath(const QString &name);

private:
    std::unique_ptr<ZVMediaPlayback> m_player;
    bool m_playerTried = false;
};
