#pragma once
// The application's way of asking the user: real modal dialogs (message boxes
// and file dialogs) for every question the system asks through the prompter,
// and the terminal bell for named sounds.

#include "platform/Prompter.h"

class TDDialogPrompter : public platform::Prompter
{
public:
    platform::AlertAnswer runAlert(const platform::AlertRequest &request) override;
    QStringList runFilePanel(const platform::FilePanelRequest &request) override;
};

class TDAudibleSoundSink : public platform::SoundSink
{
public:
    void play(const QString &name) override;
};
