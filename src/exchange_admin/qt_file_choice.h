#pragma once
// The file choice of the exchange windows: an open or save dialog through the dialog service,
// so that tests answer it by name.

#include <QString>
#include <QStringList>

#include <string>

class QLineEdit;
class QWidget;

namespace korva::exchange {

// `start` names the file (settings text) the dialog starts with, its folder included; empty
// when the user cancelled.
QString ChooseExchangeFile(QWidget* owner, const char* name, const char* caption, const QStringList& filters,
                           const std::string& start, bool save, const char* suffix);

// The file a settings text names exists as a regular file.
bool ExchangeFileExists(const std::string& settingsText);

// The read-only field that shows a chosen file; a double click on it chooses another.
QLineEdit* MakeExchangeFileField(QWidget* parent, const char* name);

} // namespace korva::exchange
