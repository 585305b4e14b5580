/*
 * Lays out the form for one teacher's obligation values and keeps it in step with
 * ObligationDialogModel, which holds the rules and the figures. An edit goes to the model first,
 * and showTeacher then writes the model's state back into the widgets with their signals blocked,
 * so that a refresh is not taken for an edit. The target hours field and the subject label are
 * exceptions: they store their value without a full refresh. Values are stored as they are
 * entered, so closing the window has nothing left to commit.
 */
#include "distribution/qt_obligation_dialog.h"

#include "distribution/qt_teacher_remarks_dialog.h"
#include "plandata/entity_kinds.h"
#include "plandata/plain_message.h"
#include "plandata/tdaten2.h"
#include "planviews/qt_selection_window.h"

#include "platform/dialog_service.h"
#include "platform/qt_colors.h"
#include "platform/qt_text.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace korva {

namespace {

QString obligationQ(const std::string& text) { return platform::toQString(text); }

const char* const kHintText =
    "UPZ bzw. TZ-Ma\xDF:    Unterrichtspflichtzeit f\xFCr VZ-Kr\xE4" "fte (z.B. 27) bzw. das Stundenma\xDF einer TZ-Lehrkraft\n"
    "\n"
    "UPZ redzuierbar:        Wird die UPZ durch wiss. Unterricht reduziert? Nicht bei  TZ-Kr\xE4" "ften\n"
    "                        VZ-Kr\xE4" "fte: die h\xF6" "chste Regel-UPZ (z.B. 27) eintragen und \"UPZ ist reduzierbar\" w\xE4hlen.\n"
    "                        Nur wissenschaftlicher Unterricht: statt dessen die niedrigste Regel-UPZ (z.B. 23)\n"
    "                        eintragen, ohne diese Option.\n"
    "                        TZ-Kr\xE4" "fte: das feste Stundenma\xDF eintragen, ohne diese Option.\n"
    "\n"
    "Erm\xE4\xDFigungen:           Summe  der (anteiligen) Alters- bzw. Schwerbehind.erm\xE4\xDFigungen\n"
    "\n"
    "Anrechnungen:          Summe der Anrechnugnen (z\xE4hlen wiss.)\n"
    "\n"
    "Arbeitszeitkonto:        WS des AZK , bei R\xFC" "ckgabe negativer Wert\n"
    "\n"
    "Mehrung/Mind.:        Mehrungen und Minderungen zum Ausgleich aus anderen (Halb)Jahren\n"
    "\n"
    "Soll-Unterrichtsstd:    Soll-Unterrichtsstunden   (=  UPZind. + Mehr. + AZK - Anr - Erm.)\n"
    "                        entspricht dem Eintrag in der Grunddatenliste der Lehrkr\xE4" "fte\n"
    "\n"
    "Diese Werte k\xF6nnen aus der Schulverwaltung exportiert und \xFC" "ber den Import der Grunddaten eingelesen werden;\n"
    "die Sollwochenstunden sind auch Teil des Exports der Stundenplandaten.";

// A label that opens the subject choice on a click.
class ObligationClickLabel : public QLabel {
public:
    // Takes a callback instead of declaring a signal, so the class needs no Q_OBJECT in this
    // source file. The release of any mouse button triggers it, and an empty callback is skipped.
    ObligationClickLabel(QWidget* parent, std::function<void()> onClick) : QLabel(parent), m_onClick(std::move(onClick))
    {
        setWordWrap(true);
        setFrameShape(QFrame::StyledPanel);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent*) override
    {
        if (m_onClick)
            m_onClick();
    }

private:
    std::function<void()> m_onClick;
};

// One row of the form: the field, its single-byte caption and the Qt object name of its spin box.
struct SpinSpec {
    ObligationField field;
    const char* caption;
    const char* name;
};
// The order here is only the order on screen, since the boxes are stored by enum value. SollWS is
// left out because its box is built separately and stores its value by another route than
// TakeSpin.
const SpinSpec kSpins[] = {
    {ObligationField::UPZ, "UPZ bzw. TZ-Ma\xDF", "UPZ"},
    {ObligationField::Ermaessigungen, "Erm\xE4\xDFigungen", "Ermaessigungen"},
    {ObligationField::Anrechnungen, "Anrechnungen", "Anrechnungen"},
    {ObligationField::Arbeitszeitkonto, "Arbeitszeikonto", "Arbeitszeitkonto"},
    {ObligationField::Mehrung, "Mehrung", "Mehrung"},
    {ObligationField::Minderung, "Minderung", "Minderung"},
};

} // namespace

// Builds the widgets, connects them, fills them from the model and only then fixes the sizes.
// m_created stays false until the end, so the handlers for the flags and the target hours store
// nothing during construction.
Tupz_form::Tupz_form(QWidget* owner, tdaten2& plan, std::size_t teacher)
    : FormWindow(owner), m_plan(plan), m_model(plan, teacher)
{
    setObjectName(QString::fromLatin1(kObligationWindowName));
    setWindowTitle(obligationQ("UPZ, Anrechnungen usw. bearbeiten"));
    auto* outer = new QHBoxLayout(this);
    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    outer->addWidget(panel);
    NameLabel = new QLabel(panel);
    QFont bold = NameLabel->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() + 2);
    NameLabel->setFont(bold);
    layout->addWidget(NameLabel);
    auto* subjects = new QHBoxLayout;
    subjects->addWidget(new QLabel(QStringLiteral("Unterrichtsf\u00E4cher:"), panel));
    SubjectsLabel = new ObligationClickLabel(panel, [this] {
        TAuswahlMenge set = m_model.QualifiedSubjectSet();
        // The set goes in with the current subjects and is stored only if the selection returns
        // true. The label is then reread from the model, and the figures are not recalculated.
        if (SelectEntitySet(m_plan, EntityKind::Subjects, set)) {
            m_model.SetQualifiedSubjects(set);
            SubjectsLabel->setText(obligationQ(m_model.QualifiedSubjects()));
        }
    });
    SubjectsLabel->setObjectName(QStringLiteral("SubjectsLabel"));
    subjects->addWidget(SubjectsLabel, 1);
    layout->addLayout(subjects);

    auto* middle = new QHBoxLayout;
    auto* form = new QFormLayout;
    for (const SpinSpec& spin : kSpins) {
        auto* s = new QSpinBox(panel);
        s->setObjectName(QString::fromLatin1(spin.name));
        const ObligationFieldRange r = RangeOfObligationField(spin.field);
        s->setRange(r.low, r.high);
        // Indexing by enum value lets spin() and showTeacher find the box without searching.
        m_spins[static_cast<std::size_t>(spin.field)] = s;
        form->addRow(obligationQ(spin.caption), s);
        const ObligationField field = spin.field;
        // editingFinished hands over the complete entry. With valueChanged, typing 27 could first
        // store and check a 2.
        connect(s, &QSpinBox::editingFinished, this, [this, field] { TakeSpin(field); });
    }
    ReducibleBox = new QCheckBox(QStringLiteral("UPZ ist reduzierbar"), panel);
    PartTimeBox = new QCheckBox(QStringLiteral("Teilzeit"), panel);
    form->addRow(ReducibleBox);
    form->addRow(PartTimeBox);
    auto* soll = new QSpinBox(panel);
    soll->setObjectName(QStringLiteral("SollWS"));
    const ObligationFieldRange sr = RangeOfObligationField(ObligationField::SollWS);
    soll->setRange(sr.low, sr.high);
    // showTeacher uses every slot of m_spins without a null check, so this one must be filled
    // before its first call.
    m_spins[static_cast<std::size_t>(ObligationField::SollWS)] = soll;
    SollCaption = new QLabel(QStringLiteral("Soll-Unterrichtsstunden:"), panel);
    form->addRow(SollCaption, soll);
    middle->addLayout(form);

    auto* computed = new QGroupBox(QStringLiteral("Aktuell berechnete Werte"), panel);
    auto* cl = new QVBoxLayout(computed);
    TargetLine = new QLabel(computed);
    TargetLine->setObjectName(QStringLiteral("TargetLine"));
    UpperLevelLine = new QLabel(computed);
    IndividualLine = new QLabel(computed);
    cl->addWidget(TargetLine);
    cl->addWidget(UpperLevelLine);
    cl->addWidget(IndividualLine);
    cl->addStretch();
    middle->addWidget(computed);
    layout->addLayout(middle);

    StoreTargetButton = new QPushButton(QStringLiteral("Soll-Unterrichtsstunden neu berechnen u. speichern"), panel);
    layout->addWidget(StoreTargetButton);
    auto* note = new QLabel(QStringLiteral("Das Speichern entspricht dem Bearbeiten des Feldes Sollwochenst. in der "
                                           "Grunddatenliste"),
                            panel);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* buttons = new QHBoxLayout;
    HintsButton = new QPushButton(QStringLiteral("Hinweise >>"), panel);
    RemarksButton = new QPushButton(QStringLiteral("Bemerkungen bearbeiten"), panel);
    CloseButton = new QPushButton(QStringLiteral("Schlie\u00DFen"), panel);
    buttons->addWidget(HintsButton);
    buttons->addWidget(RemarksButton);
    buttons->addStretch();
    buttons->addWidget(CloseButton);
    layout->addLayout(buttons);
    Hints = new QPlainTextEdit(this);
    Hints->setReadOnly(true);
    Hints->setPlainText(obligationQ(kHintText));
    Hints->setLineWrapMode(QPlainTextEdit::NoWrap);
    Hints->hide();
    outer->addWidget(Hints);

    // Each change is stored at once, with no message and no refresh of the figures. Code that sets
    // this box itself blocks its signals, so only the user's changes arrive here.
    connect(soll, &QSpinBox::valueChanged, this, [this](int v) {
        if (m_created)
            m_model.SetValue(ObligationField::SollWS, v);
    });
    connect(ReducibleBox, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_created)
            return;
        m_model.SetReducible(on);
        flagsChanged();
    });
    connect(PartTimeBox, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_created)
            return;
        m_model.SetPartTime(on);
        flagsChanged();
    });
    connect(StoreTargetButton, &QPushButton::clicked, this, [this] {
        const int target = m_model.StoreComputedTarget();
        // The model has already stored the target, so the box only has to show it. Without the
        // blocker, setValue would send the number through the valueChanged handler and store it
        // again.
        const QSignalBlocker block(spin(ObligationField::SollWS));
        spin(ObligationField::SollWS)->setValue(target);
    });
    connect(HintsButton, &QPushButton::clicked, this, [this] {
        const bool show = !Hints->isVisible();
        Hints->setVisible(show);
        HintsButton->setText(show ? QStringLiteral("<< Hinweise") : QStringLiteral("Hinweise >>"));
    });
    connect(RemarksButton, &QPushButton::clicked, this,
            [this] { ShowTeacherRemarks(this, m_plan, m_model.Teacher()); });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);

    // The lines need their texts before adjustSize measures the window, and true makes sure the
    // upper-level line is filled too.
    showTeacher(true);
    // Room for three-digit figures, so that the lines never get cut when the values change.
    TargetLine->setMinimumWidth(TargetLine->fontMetrics().horizontalAdvance(QStringLiteral("Zu unterricht. Sollstunden: 000")) + 8);
    UpperLevelLine->setMinimumWidth(UpperLevelLine->fontMetrics().horizontalAdvance(QStringLiteral("wiss.Unt.+Anrechn: 000(000/000)")) + 8);
    IndividualLine->setMinimumWidth(IndividualLine->fontMetrics().horizontalAdvance(QStringLiteral("reduzierte indiv. UPZ: 000")) + 8);
    adjustSize();
    // Enlarges the fitted size to at least 380 by 480 and never shrinks it: 350 by 500 becomes 380
    // by 500. Centring has to wait until this size is final.
    resize(std::max(width(), 380), std::max(height(), 480));
    platform::centreBelowStrip(*this);
    m_created = true;
}

// Offers the box's value to the model, which may refuse it. The user then sees the model's
// message, the box returns to the value still stored, and the figures stay untouched.
void Tupz_form::TakeSpin(ObligationField field)
{
    QSpinBox* s = spin(field);
    std::string message;
    if (!m_model.SetValue(field, s->value(), &message)) {
        ShowPlainMessage(message);
        const QSignalBlocker block(s);
        s->setValue(m_model.Value(field));
        return;
    }
    // After a change of UPZ the upper-level line keeps its text, while the target and individual
    // lines are renewed. Any other field renews all three.
    showTeacher(field != ObligationField::UPZ);
}

// Refreshes before the message, so both boxes are already red when it appears. The conflict is
// only reported: both flags stay as the user set them.
void Tupz_form::flagsChanged()
{
    showTeacher(true);
    if (m_model.FlagsConflict())
        ShowPlainMessage("Die UPZ einer TZ-Kraft ist nicht reduzierbar");
}

// Copies the model's state into the widgets and reads nothing back from them. upperLevel says
// whether the text of the upper-level line is renewed as well.
void Tupz_form::showTeacher(bool upperLevel)
{
    NameLabel->setText(obligationQ(m_model.FamilyName()));
    SubjectsLabel->setText(obligationQ(m_model.QualifiedSubjects()));
    for (std::size_t i = 0; i < m_spins.size(); ++i) {
        // setValue would otherwise emit valueChanged, and the target hours box would write the
        // displayed number back to the model. The cast below relies on slot number and enum value
        // being the same.
        const QSignalBlocker block(m_spins[i]);
        m_spins[i]->setValue(m_model.Value(static_cast<ObligationField>(i)));
    }
    {
        // Without these blockers setChecked could emit toggled, which leads through flagsChanged
        // back into this method.
        const QSignalBlocker a(ReducibleBox), b(PartTimeBox);
        ReducibleBox->setChecked(m_model.Reducible());
        PartTimeBox->setChecked(m_model.PartTime());
    }
    const bool conflict = m_model.FlagsConflict();
    // The empty style sheet matters as much as the red one, because it removes the colour once the
    // conflict is resolved.
    const QString red = conflict ? QStringLiteral("color: red") : QString();
    ReducibleBox->setStyleSheet(red);
    PartTimeBox->setStyleSheet(red);
    const ObligationFigures f = m_model.Figures();
    if (upperLevel)
        UpperLevelLine->setText(obligationQ(f.upperLevelLine));
    TargetLine->setText(obligationQ(f.targetLine));
    IndividualLine->setText(obligationQ(f.individualLine));
    // Both lines are shown only while the obligation is reducible. Their texts are set even when
    // hidden, so they are ready when the flag is switched on.
    UpperLevelLine->setVisible(m_model.Reducible());
    IndividualLine->setVisible(m_model.Reducible());
    // The warning colour stays until the dialog closes.
    if (f.warn)
        m_warned = true;
    if (m_warned) {
        // The caption of the target hours box takes the same colour as the computed line, so the
        // warning shows at both places.
        const QString style = QStringLiteral("color: %1").arg(platform::toQColor(kObligationWarningColour).name());
        TargetLine->setStyleSheet(style);
        SollCaption->setStyleSheet(style);
    }
}

// The check comes before the window is built, because the constructor reads the teacher's values
// straight away. The exec result is not used, as the edits are already stored when the dialog
// closes.
void ShowObligationForm(QWidget* owner, tdaten2& plan, std::size_t teacher)
{
    if (teacher == 0 || !plan.teacher(teacher))
        return;
    Tupz_form window(owner, plan, teacher);
    platform::ModalRequest request;
    request.name = kObligationWindowName;
    request.window = &window;
    request.run = [&window] { return window.exec(); };
    platform::dialogs().modal(request);
}

} // namespace korva
