#pragma once
// The file choice of the substitution planner's windows: an open or save dialog shown through
// the dialog service under its name, so that tests answer it.

#include <QString>

class QWidget;

namespace korva {

// `start` is the file the dialog starts with (its folder included). Empty when cancelled.
QString ChooseSubstFile(QWidget* owner, const char* name, const QString& caption, const QString& filter,
                        const QString& start, bool save, const char* suffix = nullptr, bool mustExist = false);

} // namespace korva
