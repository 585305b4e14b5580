#pragma once
// The dialog `Tm01dialog` ("Einstellungen für Export nach MARB oder M01-Export"): the export
// file (chosen by a double click), the automatic export with every save of all data, and the
// export at once. The export itself is m01_export.

#include "substui/m01_export.h"

#include "platform/qt_form_window.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace korva {

struct TMehrarbeitsstatistik;

class Tm01dialog : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    // `timetable` gives the teachers' names; it may be null.
    Tm01dialog(QWidget* owner, SubstContext& ctx, const TMehrarbeitsstatistik& stat, const tdaten2* timetable,
               tnewinifile& settings);
    ~Tm01dialog() override;

    QLineEdit* pathEdit() const { return m_path; }
    QCheckBox* autoBox() const { return m_auto; }
    const M01ExportSettings& values() const { return m_values; }
    // "Exportieren": writes the file, tells the user how it went and closes with OK.
    bool exportNow();
    // The double click on the path: a save dialog ("M01Datei" to a scripted test).
    void choosePath();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SubstContext& m_ctx;
    const TMehrarbeitsstatistik& m_stat;
    const tdaten2* m_timetable;
    tnewinifile& m_settings;
    M01ExportSettings m_values;
    QLineEdit* m_path = nullptr;
    QCheckBox* m_auto = nullptr;
};

} // namespace korva
