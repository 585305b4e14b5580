#pragma once
// The statistics window `Tmehr_edit` ("Statistik"): the pages "Mehrarbeit" (billing of every
// teacher's months), "Ausfallstatistik" (class losses) and "KM-Statistik" (the ministry's
// lesson-loss statistics), with the month editor, the deletion dialog, the M01 export and the
// grid exports. What it shows and decides is extra_work_statistics_model and
// km_statistics_page_model; changes stay in memory until the next save of all data.

#include "substui/extra_work_statistics_model.h"
#include "substui/km_statistics_page_model.h"

#include "platform/grid_snapshot.h"
#include "platform/qt_form_window.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;

namespace korva {

struct TTagesplan;

class Tmehr_edit : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    Tmehr_edit(QWidget* owner, SubstContext& ctx, TMehrarbeitsstatistik& stat, tnewinifile& statisticsFile,
               tnewinifile& settings, TTagesplan& day);
    ~Tmehr_edit() override;

    ExtraWorkStatisticsModel& model() { return *m_model; }
    KMStatisticsPageModel& kmModel() { return *m_km; }
    QTabWidget* pages() const { return m_pages; }
    QTableWidget* billingGrid() const { return m_billing; }
    QTableWidget* classGrid() const { return m_classes; }
    QTableWidget* kmGrid() const { return m_kmGrid; }
    QPlainTextEdit* memo() const { return m_memo; }
    QLabel* classLabel() const { return m_classLabel; }
    QPlainTextEdit* kmHint() const { return m_kmHint; }
    QLineEdit* kmFromEdit() const { return m_kmFrom; }
    QLineEdit* kmToEdit() const { return m_kmTo; }

    void setBillingMode(int mode);
    // A click into the billing grid: the cell's details in the memo.
    void showBillingInfo(int column, int row);
    // "Bearbeiten" of the popup: the month editor for the teacher row.
    void editTeacher(int row);
    // "Letzte Mehrarb." for the current row.
    void showLastExtraWork();
    // "&Löschen": the deletion dialog, then every grid anew.
    void openDeletion();
    // "nach MARB oder M.01 Modul W".
    void openM01Export();
    // "als CSV-Datei" for the active page; the file name chosen through "CSVDatei".
    bool saveCsv();
    // The grid of a page as the exports see it.
    platform::GridSnapshot snapshotOf(const QTableWidget& grid) const;
    // Takes a pending edit of the billing (threshold) and KM grids.
    void commitEdits();
    void fillBilling();
    void fillClasses();
    void fillKM();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chooseYearLevels();
    void chooseLayoutFile();
    void buildBillingPage();
    void buildClassPage();
    void buildKMPage();
    void billingPopup(const QPoint& at);
    void helpForPage();

    SubstContext& m_ctx;
    TMehrarbeitsstatistik& m_stat;
    tnewinifile& m_statisticsFile;
    tnewinifile& m_settings;
    TTagesplan& m_day;
    std::unique_ptr<ExtraWorkStatisticsModel> m_model;
    std::unique_ptr<KMStatisticsPageModel> m_km;
    QTabWidget* m_pages = nullptr;
    QTableWidget* m_billing = nullptr;
    QTableWidget* m_classes = nullptr;
    QTableWidget* m_kmGrid = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    QPlainTextEdit* m_kmHint = nullptr;
    QLineEdit* m_range = nullptr;
    QLineEdit* m_kmFrom = nullptr;
    QLineEdit* m_kmTo = nullptr;
    QLineEdit* m_levels = nullptr;
    QLineEdit* m_layoutFile = nullptr;
    QCheckBox* m_supervisions = nullptr;
    QLabel* m_classLabel = nullptr;
    QPushButton* m_previousMonth = nullptr;
    QPushButton* m_nextMonth = nullptr;
    QPushButton* m_sumButton = nullptr;
    bool m_filling = false;
    int m_editedColumn = -1, m_editedRow = -1;
    int m_kmEditedColumn = -1, m_kmEditedRow = -1;
};

} // namespace korva
