#pragma once
// The application's way of asking the user: real modal dialogs (message boxes
// and file dialogs) for every question the system asks through the prompter,
// and the application's own short sounds for named sounds ("Funk", "Tink",
// "empty_trash": resources/sounds/<name>.wav), the desktop's bell for a name
// without a file or where nothing can be played.

#include "platform/Prompter.h"

#include <QString>
#include <memory>

class ZVMediaPlayback;

class TDDialogPrompter : public platform::Prompter
{
public:
    platform::AlertAnswer runAlert(const platform::AlertRequest &request) override;
    QStringList runFilePanel(const platform::FilePanelRequest &request) override;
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
