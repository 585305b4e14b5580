#pragma once
// The dialog `TFormLStatExport` ("Export der Lehrerstatistik"): a date range whose days each get
// their file of teacher absences and extra or cancelled lessons. The export itself is
// teacher_statistics_export.

#include "platform/qt_form_window.h"

#include <QDialog>

#include <cstdint>

class QLineEdit;

namespace korva {

class SubstContext;
class tnewinifile;

class TFormLStatExport : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    TFormLStatExport(QWidget* owner, SubstContext& ctx, const tnewinifile& statistics, tnewinifile& settings,
                     std::int32_t date);
    ~TFormLStatExport() override;

    QLineEdit* fromEdit() const { return m_from; }
    QLineEdit* toEdit() const { return m_to; }
    // "Exportdateien erzeugen"; the number of files written.
    std::size_t exportFiles();

private:
    SubstContext& m_ctx;
    const tnewinifile& m_statistics;
    tnewinifile& m_settings;
    QLineEdit* m_from = nullptr;
    QLineEdit* m_to = nullptr;
};

} // namespace korva
