#pragma once
// The program entry of the timetable planner and the services it installs at start.

#include <QImage>
#include <QString>
#include <QStringList>

#include <string>

namespace korva {

class TForm1;

struct KorvaArguments {
    // The first argument (Windows-1252), made absolute when it can name a plan file, because
    // the main window changes the current folder before it looks at the file.
    std::string planArgument;
    // --screenshot FILE: write a picture of the started program to FILE and end.
    QString screenshotFile;
    // --walk-windows: the self-test that opens one window of each kind and quits.
    bool walkWindows = false;
    // --entwickler: the developer menu and its tools.
    bool developerTools = false;
};

// The program's arguments without the program name.
KorvaArguments ParseKorvaArguments(const QStringList& arguments);

// German texts of Qt's own dialogs (qtbase_de.qm of the Qt installation); false when they
// could not be loaded.
bool LoadGermanQtTranslations();

// Connects the plan views to the slot test of lesson placement.
void InstallPlacingHooks();
// Connects the placement windows to the selection window, printing, the manual and the check of
// the plan data.
void InstallPlacementWindowHooks();

// The German texts of Qt's dialogs, the placing hooks, the dialog service, waiting with event handling, German
// formats, posted form messages, the clipboard and the undo dialog. Call once after the
// QApplication exists.
void InstallKorvaServices();

// The screen as the program shows it: the background window and the main window strip at
// their places.
QImage ComposeScreenImage(TForm1& form);

// Creates the main window and runs the event loop; returns the program's exit code.
int RunKorva2(int argc, char** argv);

} // namespace korva
