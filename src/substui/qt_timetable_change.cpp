/*
 * Collects the new plan file and the date of a timetable change and hands both to the session,
 * which carries it out. The old plan is the one valid on the working date when the dialog opens. A
 * change to the file name or the date runs the same check, which alone enables OK. Whether the
 * timetable really changed is kept in a flag, because the dialog is also accepted when the session
 * reports a failure.
 */
#include "substui/qt_timetable_change.h"

#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/message_boxes.h"
#include "planviews/qt_manual_key.h"
#include "planviews/qt_manual_window.h"
#include "platform/dialog_service.h"
#include "platform/qt_text.h"
#include "substdata/day_lessons.h"
#include "substdata/timetables.h"
#include "substui/dremola2_session.h"
#include "substui/qt_subst_file_choice.h"
#include "substui/timetable_change_logic.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korva {

namespace {
constexpr const char* kPlanwechselSection = "Planwechsel";
constexpr const char* kHelpPage = "v_planwechsel.html";
} // namespace

TStpwechsel::TStpwechsel(QWidget* owner, Dremola2Session& session)
    : platform::FormWindow<QDialog>(owner)
    , m_session(session)
{
    setObjectName(QStringLiteral("TStpwechsel"));
    setWindowTitle(QStringLiteral("Stundenplanwechsel"));
    resize(560, 260);
    RestoreFormPlacement(session.settingsFile(), *this, kPlanwechselSection);
    SubstContext& ctx = session.context();
    // The index stays fixed while the dialog is open, and updateOk checks against the same plan
    // whose file and validity are displayed.
    m_oldIndex = GetPlanIndexForDate(ctx, ctx.Arbeitsdatum);
    const tstundenplaninfo& old = ctx.Stundenplaene[m_oldIndex];

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Bisheriger Stundenplan:"), this), 0, 0);
    m_old = new QLineEdit(platform::toQString(old.Dateiname), this);
    m_old->setObjectName(QStringLiteral("altedit"));
    m_old->setReadOnly(true);
    grid->addWidget(m_old, 0, 1, 1, 2);
    m_validity = new QLabel(platform::toQString(DescribeValidity(old)), this);
    grid->addWidget(m_validity, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Neuer Stundenplan:"), this), 2, 0);
    m_new = new QLineEdit(this);
    m_new->setObjectName(QStringLiteral("neuedit"));
    m_new->setToolTip(QString::fromUtf8("Doppelklick zur Auswahl des neuen Plans"));
    m_new->installEventFilter(this);
    grid->addWidget(m_new, 2, 1, 1, 2);
    grid->addWidget(new QLabel(QString::fromUtf8("g\xC3\xBCltig ab"), this), 3, 0);
    m_date = new QLineEdit(this);
    m_date->setObjectName(QStringLiteral("abedit"));
    m_date->installEventFilter(this);
    grid->addWidget(m_date, 3, 1);
    m_end = new QLabel(platform::toQString(DescribeOldEnd(old)), this);
    grid->addWidget(m_end, 3, 2);
    layout->addLayout(grid);
    m_backup = new QCheckBox(
        platform::toQString("Vor Planwechsel Sicherung erstellen: " + TimetableChangeBackupName(ctx.Tagesdatum())), this);
    m_backup->setObjectName(QStringLiteral("cbsicherung"));
    // The box is ticked and locked: it shows the name of the backup but cannot be switched off.
    m_backup->setChecked(true);
    m_backup->setEnabled(false);
    layout->addWidget(m_backup);
    layout->addStretch(1);
    auto* buttons = new QHBoxLayout;
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    // Neither file nor date is given yet, so OK waits for updateOk.
    m_ok->setEnabled(false);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    auto* help = new QPushButton(QStringLiteral("&Hilfe"), this);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, [this] { confirm(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { ShowManualTopic(kHelpPage); });
    BindManualKey(*this, *help);
    // The file name is checked with each change of the text, but the date only once its input is
    // finished: takeDate rewrites the box, which would disturb half-typed dates.
    connect(m_new, &QLineEdit::textChanged, this, [this] { updateOk(); });
    connect(m_date, &QLineEdit::editingFinished, this, [this] { takeDate(); });
}

TStpwechsel::~TStpwechsel() { SaveFormPlacement(m_session.settingsFile(), *this, kPlanwechselSection); }

// A double click on the box for the new plan opens the file choice. Returning true consumes the
// event, so the box does not also select a word; other events go on to the base class.
bool TStpwechsel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_new && event->type() == QEvent::MouseButtonDblClick) {
        chooseNewFile();
        return true;
    }
    return platform::FormWindow<QDialog>::eventFilter(watched, event);
}

void TStpwechsel::takeDate()
{
    const std::int32_t date = ParseDateText(m_session.context(), platform::fromQString(m_date->text()));
    // Values up to 99 count as no date: 99 becomes 0, while 100 is kept. A change date of 0
    // empties the box.
    m_changeDate = date > 99 ? date : 0;
    {
        // The box is rewritten without raising its signals. When it is left again, its text is
        // parsed again, so the long date format must remain readable for ParseDateText.
        const QSignalBlocker block(m_date);
        m_date->setText(m_changeDate ? platform::toQString(FormatLongDate(m_changeDate)) : QString());
    }
    updateOk();
}

void TStpwechsel::chooseNewFile()
{
    const QString file = ChooseSubstFile(this, "Stundenplanwahl", QStringLiteral("Neuer Stundenplan"),
                                         QStringLiteral("Stundenplandateien (*.bal)"), m_old->text(), false, "bal", true);
    // An empty result means that no file was chosen; the name entered before then stays.
    if (!file.isEmpty())
        m_new->setText(file);
    updateOk();
}

void TStpwechsel::updateOk()
{
    const tstundenplaninfo& old = m_session.context().Stundenplaene[m_oldIndex];
    const bool ok = CanChangeTimetable(old, m_changeDate, platform::fromQString(m_new->text()));
    m_ok->setEnabled(ok);
}

void TStpwechsel::confirm()
{
    // The method is public and can be called without the button, so it checks the button's state
    // itself.
    if (!m_ok->isEnabled())
        return;
    SubstContext& ctx = m_session.context();
    // Only a date before today is questioned: with today at 45000, 44999 asks and 45000 does not.
    // Answering no closes the dialog without a change; it does not lead back to the input.
    if (m_changeDate < ctx.Tagesdatum() &&
        !ConfirmYesNo("Das angegebene Datum liegt in der Vergangenheit.\r\nSoll der Planwechsel wirklich vorgenommen "
                      "werden?")) {
        reject();
        return;
    }
    const TimetableChangeResult result = m_session.ChangeTimetable(m_changeDate, platform::fromQString(m_new->text()));
    // The dialog is accepted below whatever the result, so callers must go by changed() and not by
    // how the dialog was closed.
    m_changed = result.done;
    if (!result.message.empty())
        ShowWarning(result.message);
    accept();
}

bool ShowTimetableChange(QWidget* owner, Dremola2Session& session)
{
    TStpwechsel dialog(owner, session);
    platform::dialogs().modal({"TStpwechsel", &dialog, [&dialog] { return dialog.exec(); }});
    return dialog.changed();
}

} // namespace korva
