/*
 * Builds the lesson unit dialog on three editable combo boxes and runs it modally in either of two
 * modes. The numbers in m_class, m_teacher and m_subject hold the selection, with 0 for none, and
 * refillLists rebuilds all three boxes from them. When creating, the command reads the typed
 * texts, makes a unit and leaves the window open for the next one. When choosing, each changed box
 * goes through takeChoice, which updates its number and narrows the lists, until chooseCommand
 * looks up a unit and closes. Callers get the unit from m_result, not from the dialog's return
 * code.
 */
#include "distribution/qt_new_unit_dialog.h"

#include "distribution/new_unit_logic.h"

#include "plandata/entity_kinds.h"
#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"

#include "platform/dialog_service.h"
#include "platform/qt_text.h"
#include "platform/qt_window_title.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace korva {

namespace {

constexpr const char* kNewUnitSection = "Neue_UE";

QString newUnitQ(const std::string& text) { return platform::toQString(text); }

} // namespace

// The mode fixes captions, visible controls and connections for the life of the window.
// refillLists comes last because it needs all three boxes and the preselected numbers.
TDepuform::TDepuform(QWidget* owner, tdaten2& plan, int mode, std::size_t klasse, std::size_t teacher, std::size_t subject)
    : FormWindow(owner), m_plan(plan), m_mode(mode), m_class(klasse), m_teacher(teacher), m_subject(subject)
{
    setObjectName(QString::fromLatin1(kNewUnitDialogName));
    setWindowTitle(mode == 1 ? newUnitQ("Unterrichtseinheit ausw\xE4hlen") : QStringLiteral("Neue Unterrichtseinheit"));
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(this);
    auto* grid = new QGridLayout(box);
    // NoInsert keeps a typed text from becoming a list entry, which would carry no entity number.
    const auto combo = [&](const char* name, const char* caption, int column) {
        auto* c = new QComboBox(box);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        grid->addWidget(new QLabel(newUnitQ(caption), box), 0, column);
        grid->addWidget(c, 1, column);
        grid->setColumnStretch(column, 1);
        return c;
    };
    ClassBox = combo("KlasseBox", "Klasse:", 0);
    TeacherBox = combo("LehrerBox", "Lehrkraft:", 1);
    SubjectBox = combo("FachBox", "Fach:", 2);
    layout->addWidget(box);
    auto* line = new QHBoxLayout;
    auto* hoursLabel = new QLabel(QStringLiteral("Stundenzahl:"), this);
    HoursSpin = new QSpinBox(this);
    HoursSpin->setObjectName(QStringLiteral("StundenSpin"));
    HoursSpin->setRange(1, 255);
    HoursSpin->setValue(2);
    // The literal is split because a hex escape takes in every following hex digit: without the
    // gap, the b and e of "bernehmen" would join \xFC.
    ActionButton = new QPushButton(mode == 1 ? newUnitQ("Einheit \xFC" "bernehmen") : QStringLiteral("Unterrichtseinheit anlegen"), this);
    ActionButton->setObjectName(QStringLiteral("AnlegenButton"));
    line->addWidget(hoursLabel);
    line->addWidget(HoursSpin);
    line->addWidget(ActionButton, 1);
    layout->addLayout(line);
    hoursLabel->setVisible(mode != 1);
    HoursSpin->setVisible(mode != 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    CloseButton = new QPushButton(mode == 1 ? QStringLiteral("Abbrechen") : newUnitQ("Schlie\xDF" "en"), this);
    CloseButton->setObjectName(QStringLiteral("SchliessenButton"));
    bottom->addWidget(CloseButton);
    layout->addLayout(bottom);
    // Otherwise Enter in a combo box's edit line could press one of these buttons, as QDialog does
    // with auto-default buttons.
    for (QPushButton* b : {ActionButton, CloseButton})
        b->setAutoDefault(false);

    connect(ActionButton, &QPushButton::clicked, this, [this] { m_mode == 1 ? chooseCommand() : createCommand(); });
    connect(CloseButton, &QPushButton::clicked, this, [this] {
        // When creating, m_result stays, so closing the window still reports the unit made last.
        if (m_mode == 1)
            m_result = 0;
        reject();
    });
    if (mode == 1)
        for (QComboBox* c : {ClassBox, TeacherBox, SubjectBox}) {
            // A pick from the list raises activated, typed text raises editingFinished, so both
            // are needed to catch a change.
            connect(c, &QComboBox::activated, this, [this, c] { takeChoice(c); });
            connect(c->lineEdit(), &QLineEdit::editingFinished, this, [this, c] { takeChoice(c); });
        }
    // Its title in choosing mode is longer than the three boxes need.
    platform::KeepTitleWhole(*this);
    if (programState().MainIniFile)
        RestoreFormPlacement(*programState().MainIniFile, *this, kNewUnitSection);
    refillLists();
}

void TDepuform::refillLists()
{
    m_filling = true;
    OfferedEntities offered;
    if (m_mode == 1) {
        offered = OfferedForChoice(m_plan, m_class, m_teacher, m_subject);
    } else {
        FillSet(offered.classes);
        FillSet(offered.teachers);
        FillSet(offered.subjects);
    }
    // The position in the box differs from the entity number, which travels as item data. With 2,
    // 5 and 7 offered and 5 chosen, 5 is added when the box holds one entry, so selected becomes
    // 1.
    const auto fill = [&](QComboBox* box, TKLRArt kind, const TAuswahlMenge& set, std::size_t chosen) {
        box->clear();
        int selected = -1;
        const std::size_t count = CountEntitiesOfKind(m_plan, kind);
        for (std::size_t n = 1; n <= count; ++n)
            if (IsSetMember(n, set)) {
                if (n == chosen)
                    selected = box->count();
                box->addItem(newUnitQ(GetEntityShortName(m_plan, kind, n)), static_cast<qulonglong>(n));
            }
        // Needed even for -1, since Qt makes the first item added to an empty combo box current,
        // and that would look like a choice.
        box->setCurrentIndex(selected);
        if (selected < 0)
            box->setEditText({});
    };
    fill(ClassBox, EntityKind::Classes, offered.classes, m_class);
    fill(TeacherBox, EntityKind::Teachers, offered.teachers, m_teacher);
    fill(SubjectBox, EntityKind::Subjects, offered.subjects, m_subject);
    m_filling = false;
}

// Turns the box's text into an entity number, or 0 for an empty text, and refills all lists. Calls
// that arrive while refillLists is changing the boxes are ignored.
void TDepuform::takeChoice(QComboBox* box)
{
    if (m_filling)
        return;
    const TKLRArt kind = box == ClassBox ? EntityKind::Classes : box == TeacherBox ? EntityKind::Teachers : EntityKind::Subjects;
    const std::string name = ChoiceName(platform::fromQString(box->currentText()));
    // A listed entry names its entity even where two share a short name.
    const int index = box->currentIndex();
    // An editable box keeps its index while other text is typed, so the index counts only if its
    // entry still matches. With "5b" current and "6a" typed, the texts differ and the name is
    // searched instead.
    const std::size_t n = index >= 0 && box->itemText(index) == box->currentText()
                              ? static_cast<std::size_t>(box->itemData(index).toULongLong())
                          : name.empty() ? 0
                                         : FindEntityByShortName(m_plan, kind, name);
    (box == ClassBox ? m_class : box == TeacherBox ? m_teacher : m_subject) = n;
    refillLists();
}

void TDepuform::createCommand()
{
    NewUnitRequest request;
    request.klasse = platform::fromQString(ClassBox->currentText());
    request.teacher = platform::fromQString(TeacherBox->currentText());
    request.subject = platform::fromQString(SubjectBox->currentText());
    request.hours = HoursSpin->value();
    const std::uint16_t u = CreateLessonUnitFromRequest(m_plan, request);
    if (u != 0) {
        // Only a success replaces m_result and the remembered selection. After a 0, the refill
        // below puts the previous selection back into the boxes.
        m_result = u;
        const TEinheit& e = *m_plan.unit(u);
        m_class = e.Klasse;
        m_teacher = e.Lehrer;
        m_subject = e.Fach;
    }
    refillLists();
}

void TDepuform::chooseCommand()
{
    // Takes over the boxes' current texts before the search, whether or not a signal has already
    // done so.
    for (QComboBox* c : {ClassBox, TeacherBox, SubjectBox})
        takeChoice(c);
    // FindNextLessonUnit expects the teacher before the class. If one of the three is missing the
    // result is 0, and the dialog closes all the same.
    m_result = m_class && m_teacher && m_subject ? FindNextLessonUnit(m_plan, m_teacher, m_class, m_subject, 1) : 0;
    accept();
}

// Accepting and rejecting both end here, so this is the one place that stores the window
// placement, guarded to do it once.
void TDepuform::done(int result)
{
    if (!m_saved) {
        m_saved = true;
        if (programState().MainIniFile)
            SaveFormPlacement(*programState().MainIniFile, *this, kNewUnitSection);
    }
    FormWindow::done(result);
}

namespace {

// The exec code is no use to the callers, because the creating mode is closed by reject even after
// units were made.
std::uint16_t runDialog(TDepuform& window)
{
    platform::ModalRequest request;
    request.name = kNewUnitDialogName;
    request.window = &window;
    request.run = [&window] { return window.exec(); };
    platform::dialogs().modal(request);
    return window.unitResult();
}

} // namespace

bool ShowNewLessonUnit(QWidget* owner, tdaten2& plan, std::size_t klasse, std::size_t teacher, std::uint16_t& unit,
                       std::size_t subject)
{
    TDepuform window(owner, plan, 0, klasse, teacher, subject);
    unit = runDialog(window);
    return unit != 0;
}

// Starts without a selection: entity numbers begin at 1, so 0 matches no entry and the boxes open
// empty.
bool ChooseExistingLessonUnit(QWidget* owner, tdaten2& plan, std::uint16_t& unit)
{
    TDepuform window(owner, plan, 1, 0, 0, 0);
    unit = runDialog(window);
    return unit != 0;
}

} // namespace korva
