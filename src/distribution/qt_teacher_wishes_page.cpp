#include "distribution/qt_teacher_wishes_page.h"

#include "distribution/teacher_wishes.h"
#include "plandata/entity_kinds.h"
#include "plandata/plain_message.h"
#include "plandata/tdaten2.h"
#include "planviews/qt_klr_ein.h"

#include "platform/qt_colors.h"
#include "platform/qt_text.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace korva {

namespace {

QString q(const std::string& text) { return platform::toQString(text); }

bool isYearKind(WishEntryKind kind)
{
    return kind == WishEntryKind::YearLevels || kind == WishEntryKind::LeadershipYears;
}

} // namespace

TeacherWishesPage::TeacherWishesPage(QWidget* parent, tdaten2& plan) : QWidget(parent), m_plan(plan)
{
    setObjectName(QStringLiteral("Lehrerwuensche"));
    auto* layout = new QVBoxLayout(this);
    auto* input = new QHBoxLayout;
    layout->addLayout(input);

    auto* kinds = new QGroupBox(QStringLiteral("Wunschart"), this);
    auto* kl = new QVBoxLayout(kinds);
    KindGroup = new QButtonGroup(this);
    const char* kindCaptions[] = {"Klassen", "Jgst.", "K.leitung", "K.leit. (Jg)"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QRadioButton(QString::fromLatin1(kindCaptions[i]), kinds);
        KindGroup->addButton(b, i);
        kl->addWidget(b);
    }
    KindGroup->button(0)->setChecked(true);
    input->addWidget(kinds);

    auto* sets = new QGroupBox(QStringLiteral("Auswahl"), this);
    auto* sl = new QGridLayout(sets);
    TeachersButton = new QPushButton(sets);
    SubjectsButton = new QPushButton(sets);
    ClassesButton = new QPushButton(sets);
    AllSubjectsBox = new QCheckBox(QStringLiteral("Alles"), sets);
    SchoolTypeBox = new QComboBox(sets);
    SchoolTypeBox->addItem(QStringLiteral("Alle"));
    for (std::size_t t = 1; t <= plan.SchultypenZahl; ++t)
        if (const TSchultyp* st = plan.schoolType(t))
            SchoolTypeBox->addItem(QString::number(t) + QStringLiteral("=") + q(st->Name.str()));
    SchoolTypeBox->setEnabled(false);
    sl->addWidget(new QLabel(QStringLiteral("Lehrer"), sets), 0, 0);
    sl->addWidget(TeachersButton, 0, 1);
    sl->addWidget(new QLabel(QStringLiteral("Fach"), sets), 1, 0);
    sl->addWidget(SubjectsButton, 1, 1);
    sl->addWidget(AllSubjectsBox, 1, 2);
    sl->addWidget(new QLabel(QStringLiteral("Klassen / Jahrg.stufen"), sets), 2, 0);
    sl->addWidget(ClassesButton, 2, 1);
    sl->addWidget(new QLabel(QStringLiteral("Schultyp"), sets), 3, 0);
    sl->addWidget(SchoolTypeBox, 3, 1);
    input->addWidget(sets, 1);

    auto* values = new QGroupBox(QStringLiteral("Wunschma\u00DF"), this);
    auto* vl = new QVBoxLayout(values);
    ValueGroup = new QButtonGroup(this);
    const char* valueCaptions[] = {"3  muss sein",        "2  starker Wunsch",    "1  Wunsch",
                                   "-1 nicht gew\xFCnscht", "-2 m\xF6glichst nicht", "-3 darf nicht sein"};
    for (int i = 0; i < 6; ++i) {
        auto* b = new QRadioButton(q(valueCaptions[i]), values);
        ValueGroup->addButton(b, i);
        vl->addWidget(b);
    }
    ValueGroup->button(2)->setChecked(true);
    auto* enter = new QPushButton(QStringLiteral("In die Wunschliste \u00FCbernehmen"), values);
    vl->addWidget(enter);
    input->addWidget(values);

    WishList = new QListWidget(this);
    layout->addWidget(WishList, 1);
    auto* edit = new QHBoxLayout;
    WishEdit = new QLineEdit(this);
    auto* apply = new QPushButton(QStringLiteral("\u00C4nderung \u00FCbernehmen"), this);
    auto* remove = new QPushButton(QStringLiteral("L\u00F6schen"), this);
    edit->addWidget(WishEdit, 1);
    edit->addWidget(apply);
    edit->addWidget(remove);
    layout->addLayout(edit);

    auto* typed = new QHBoxLayout;
    TypedLines = new QPlainTextEdit(this);
    auto* add = new QPushButton(QStringLiteral("Eingaben zur Wunschliste hinzuf\u00FCgen"), this);
    auto* help = new QPlainTextEdit(this);
    help->setReadOnly(true);
    help->setPlainText(q("Aufbau einer Zeile:\n#(J / K/ L),Wunschma\xDF,Lehrkraft,Fach, (Klasse / Jgst),\n[Schultyp]\n"
                         "z.B.:\n#K,-3,Lw,m,9a\n#J,-2,Lw,m,10,MNG\n#J,-1,Lw,m,9,-\n#L,2,Lw,5a oder #L,-2,Lw,5"));
    typed->addWidget(TypedLines, 2);
    typed->addWidget(add);
    typed->addWidget(help, 3);
    layout->addLayout(typed);

    connect(KindGroup, &QButtonGroup::idClicked, this, [this](int id) {
        Input.kind = static_cast<WishEntryKind>(id);
        SchoolTypeBox->setEnabled(isYearKind(Input.kind));
        updateLabels();
    });
    connect(TeachersButton, &QPushButton::clicked, this, [this] {
        SelectEntitySet(m_plan, EntityKind::Teachers, Input.teachers);
        updateLabels();
    });
    connect(SubjectsButton, &QPushButton::clicked, this, [this] {
        SelectEntitySet(m_plan, EntityKind::Subjects, Input.subjects);
        updateLabels();
    });
    connect(ClassesButton, &QPushButton::clicked, this, [this] {
        if (isYearKind(Input.kind))
            SelectEntitySet(m_plan, EntityKind::Numbers, Input.years);
        else
            SelectEntitySet(m_plan, EntityKind::Classes, Input.classes);
        updateLabels();
    });
    connect(enter, &QPushButton::clicked, this, [this] { EnterFromSets(); });
    connect(add, &QPushButton::clicked, this, [this] { AddTypedLines(); });
    connect(apply, &QPushButton::clicked, this, [this] { ApplyEditedLine(); });
    connect(remove, &QPushButton::clicked, this, [this] { DeleteSelected(); });
    connect(WishList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        WishEdit->setText(item->text());
        SelectedWish = FindWishByLine(platform::fromQString(item->text()));
    });
    updateLabels();
    RedrawList();
}

void TeacherWishesPage::updateLabels()
{
    TeachersButton->setText(q(DescribeSelectionSet(m_plan, EntityKind::Teachers, Input.teachers)));
    SubjectsButton->setText(q(DescribeSelectionSet(m_plan, EntityKind::Subjects, Input.subjects)));
    ClassesButton->setText(isYearKind(Input.kind) ? q(DescribeSelectionSet(m_plan, EntityKind::Numbers, Input.years))
                                                  : q(DescribeSelectionSet(m_plan, EntityKind::Classes, Input.classes)));
}

void TeacherWishesPage::RedrawList()
{
    WishList->clear();
    m_shown = ShownWishes(m_plan, WishDisplayFilter{});
    for (std::size_t i : m_shown) {
        auto* item = new QListWidgetItem(q(FormatWishLine(m_plan, i)), WishList);
        int outcome = 0;
        const std::uint32_t colour = GetWishStatusColour(m_plan, i, false, outcome);
        if (colour != 0xFFFFFFFFu)
            item->setBackground(platform::toQColor(colour));
    }
}

void TeacherWishesPage::EnterFromSets()
{
    Input.allSubjects = AllSubjectsBox->isChecked();
    Input.valueItem = ValueGroup->checkedId();
    Input.schoolType = std::max(0, SchoolTypeBox->currentIndex());
    EnterWishesFromFilters(m_plan, Input);
    RedrawList();
}

void TeacherWishesPage::AddTypedLines()
{
    std::vector<std::string> lines;
    for (const QString& line : TypedLines->toPlainText().split(QLatin1Char('\n')))
        lines.push_back(platform::fromQString(line));
    std::vector<std::string> errors;
    const std::vector<std::string> refused = AddTypedWishLines(m_plan, lines, errors);
    for (const std::string& error : errors)
        ShowPlainMessage(error);
    QStringList kept;
    for (const std::string& line : refused)
        kept << q(line);
    TypedLines->setPlainText(kept.join(QLatin1Char('\n')));
    RedrawList();
}

void TeacherWishesPage::ApplyEditedLine()
{
    if (SelectedWish < 1)
        return;
    const std::string error = ChangeWishLine(m_plan, static_cast<std::size_t>(SelectedWish),
                                             platform::fromQString(WishEdit->text()));
    if (!error.empty()) {
        ShowPlainMessage(error);
        return;
    }
    RedrawList();
}

void TeacherWishesPage::DeleteSelected()
{
    if (SelectedWish < 1)
        return;
    DeleteWish(static_cast<std::size_t>(SelectedWish));
    SelectedWish = -1;
    RedrawList();
}

} // namespace korva
