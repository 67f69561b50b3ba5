#pragma once
// The application object. Its event hook ends an in-place rename: a mouse
// press in any window other than the rename editor, or the application losing
// the focus, while `zvRenaming` is on posts "ZVEndRenaming" and turns it off.
// `hasSheeting` is on while a sheet begun through the application is up; the
// sidebar offers no drop meanwhile.
//
// runTandemoApplication() is the whole program: it makes the application
// object, installs the dialog prompter (or the scripted one that
// TANDEMO_PROMPTER_SCRIPT names), runs the start-up sequence, the event loop
// and the quit steps, and answers the exit code. TANDEMO_QUIT_AFTER_START
// quits as soon as start-up is done. "--help" and "--version" print their
// text and answer 0 before the application object exists.

#include <QApplication>

class ZVApplication : public QApplication
{
    Q_OBJECT
public:
    ZVApplication(int &argc, char **argv);

    bool zvRenaming() const { return m_zvRenaming; }
    void setZvRenaming(bool renaming) { m_zvRenaming = renaming; }
    bool hasSheeting() const { return m_hasSheeting; }
    void setHasSheeting(bool sheeting) { m_hasSheeting = sheeting; }

    // Shows the dialog as a sheet of the window; hasSheeting is on meanwhile.
    int beginSheetModalForWindow(QDialog *sheet, QWidget *window);
    void endSheet(QDialog *sheet, int returnCode = 0);

    // The names the desktop knows the program by: the application name is
    // the windows' class (the desktop entry's StartupWMClass) and the desktop
    // file name ties the windows to the installed entry.
    static void setIdentity();

    bool notify(QObject *receiver, QEvent *event) override;
    // Whether the event ends an open rename: a left press in a window other
    // than the rename editor, or the application losing the focus.
    static bool eventEndsRenaming(QObject *receiver, QEvent *event);

private:
    void endRenaming();

    bool m_zvRenaming = false;
    bool m_hasSheeting = false;
};

int runTandemoApplication(int argc, char **argv);
