#pragma once
// The program entry of the substitution planner.

#include <QImage>
#include <QString>
#include <QStringList>

#include <filesystem>

namespace korva {

struct Dremola2Arguments {
    // --programmordner DIR: the folder with vertret0.ini instead of the program's own (the
    // example data, a test's folder).
    std::filesystem::path programFolder;
    // --screenshot FILE: write a picture of the started program to FILE and end.
    QString screenshotFile;
    // --help (-h): print the usage and end.
    bool help = false;
    // Why the call is refused (an unknown argument, a missing value); empty when it is not.
    QString error;
};

Dremola2Arguments ParseDremola2Arguments(const QStringList& arguments);
// The usage text printed for --help and for a refused call.
QString Dremola2Usage();

class TDremola2Haupt;
// A picture of the main window under a title strip with its caption, as the desktop shows it.
QImage ComposeDremola2Screenshot(TDremola2Haupt& form);

// Creates the main window and runs the event loop; returns the program's exit code.
int RunDremola2(int argc, char** argv);

} // namespace korva
