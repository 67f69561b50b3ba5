#pragma once
// The application object. Its event hook ends an in-place rename: a mouse
// press in any window other than the rename editor, or the application losing
// the focus, while `zvRenaming` is on posts "ZVEndRenaming" and turns it off.
// `hasSheeting` is on while a sheet begun through the application is up; the
// sidebar offers no drop meanwhile. There is one application per process, so
// the sheet state is the process's (it holds under any QApplication, as in
// the tests).
//
// runTandemoApplication() is the whole program: it makes the application
// object, installs the dialog prompter (or the scripted one that
// TANDEMO_PROMPTER_SCRIPT names), runs the start-up sequence, the event loop
// and the quit steps, and answers the exit code. TANDEMO_QUIT_AFTER_START
// quits as soon as start-up is done. "--help" and "--version" print their
// text and answer 0 before the application object exists.

#include <QApplication>
#include <functional>

class ZVApplication : public QApplication
{
    Q_OBJECT
public:
    ZVApplication(int &argc, char **argv);

    bool zvRenaming() const { return m_zvRenaming; }
    void setZvRenaming(bool renaming) { m_zvRenaming = renaming; }
    static bool hasSheeting();
    static void setHasSheeting(bool sheeting);

    // Shows the dialog as a window-modal sheet of the window and returns at
    // once; hasSheeting is on until the sheet ends, through endSheet() or by
    // the dialog finishing on its own. didEnd, when given, is called once with
    // the return code when it ends. While an application-modal question is
    // up the sheet shows only once the question has gone, so the sheet never
    // blocks it.
    static void beginSheetModalForWindow(QDialog *sheet, QWidget *window, std::function<void(int)> didEnd = {});
    static void endSheet(QDialog *sheet, int returnCode = 0);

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
};

int runTandemoApplication(int argc, char **argv);
