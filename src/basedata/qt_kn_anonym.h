#pragma once
// The developers' window `TAnonym_form`, "Anonymisieren": on a private copy of the plan the
// chosen teachers get random pseudonyms, exchange files are converted to them, and the table of
// old and new names can be written after a warning (exchange_pseudonyms). "Daten übernehmen"
// replaces the open plan by the copy. It is reached only through the developer menu.

#include "exchange_admin/exchange_pseudonyms.h"

#include <QDialog>

#include <filesystem>
#include <memory>
#include <random>
#include <vector>

class QListWidget;
class QPushButton;

namespace korva {

struct tdaten2;

class TAnonym_form : public QDialog {
    Q_OBJECT
public:
    TAnonym_form(QWidget* owner, tdaten2& plan);
    ~TAnonym_form() override;

    bool hasWorkingCopy() const { return m_copy != nullptr; }
    const tdaten2* workingCopy() const { return m_copy.get(); }
    QListWidget* LehrerCLB() const { return m_teachers; }
    const std::vector<exchange::Pseudonym>& pseudonyms() const { return m_pseudonyms; }

    void tickAll(bool on);
    // "Zufällige Kürzel vergeben" for the ticked teachers.
    void assignPseudonyms();
    // Converts one exchange file into another; false with a message when it cannot be read or
    // written.
    bool convertFile(const std::filesystem::path& from, const std::filesystem::path& to);
    // "Daten übernehmen".
    void adopt();

private:
    void fillTeachers();
    QString chooseFile(bool save, const QString& caption);

    tdaten2& m_plan;
    std::unique_ptr<tdaten2> m_copy;
    std::vector<exchange::Pseudonym> m_pseudonyms;
    std::mt19937 m_random;
    QListWidget* m_teachers = nullptr;
};

void ShowDeveloperAnonymisation(QWidget* owner, tdaten2& plan);

} // namespace korva
