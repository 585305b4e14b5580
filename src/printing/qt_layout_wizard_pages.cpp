// The layout wizard's five pages: building their controls and filling them from the layout;
// also the length field and the font dialog the assistants share.
#include "printing/qt_layout_wizard.h"
#include "printing/qt_layout_wizard_parts.h"

#include "planviews/qt_colour_controls.h"
#include "planviews/qt_real_spin_edit.h"
#include "printing/field_codes.h"
#include "printing/qt_line_style_box.h"
#include "printing/selection_types.h"
#include "platform/dialog_service.h"
#include "platform/qt_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace korva {

using namespace layout_wizard_ui;

namespace {

// Shared factory for the decimal fields. The range of 0 to 1000 is only a starting value: callers
// narrow or widen it afterwards, for example 0 to 5 for the line width and -100 to 100 for a
// field's position.
QDoubleSpinBox* CmEdit(QWidget* parent, const char* name, int decimals = 2, double step = 0.1)
{
    auto* e = new QDoubleSpinBox(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setDecimals(decimals);
    e->setSingleStep(step);
    e->setRange(0, 1000);
    e->setKeyboardTracking(false); // typed values count when the edit is left or Enter pressed
    return e;
}

// The centimetre edits of "Maße": real-number spin edits, stepped by a millimetre.
TSpinrEdit* CmSpinrEdit(QWidget* parent, const char* name)
{
    // No minimum is set here, and the maximum of 1000 is provisional. fillSizes puts the limits of
    // the chosen tab on the edit before it writes a value.
    auto* e = new TSpinrEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->SetDezimalen(2);
    e->SetIncrement(0.1);
    e->SetMaxValue(1000);
    return e;
}

// Steps count at once, typed values when the edit is left.
template <typename Apply>
void OnCmEditChange(QObject* owner, TSpinrEdit* e, Apply apply)
{
    // The two handlers test Modified() in opposite senses. A step arrives here unmodified and is
    // applied at once, while typed digits leave the edit modified and are held back, so a
    // half-typed "1" of "12.5" never reaches the layout.
    QObject::connect(e, &TSpinrEdit::changed, owner, [e, apply] {
        if (!e->Modified())
            apply(e->Value());
    });
    // Leaving the edit without having typed applies nothing, because Modified() is then false and
    // a step has already been handled above.
    QObject::connect(e, &QAbstractSpinBox::editingFinished, owner, [e, apply] {
        if (e->Modified())
            apply(e->Value());
    });
}

QTabBar* Tabs(QWidget* parent, const char* name)
{
    auto* t = new QTabBar(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setExpanding(false);
    t->setShape(QTabBar::RoundedNorth);
    return t;
}

// Replaces the tab titles but keeps the chosen position, not the chosen title. With tab 5 current
// and four new names the choice becomes tab 3, and a bar without a current tab (-1) goes to tab 0.
// An empty list leaves the bar empty, and the clamp is skipped because its upper bound would be
// below its lower one.
void SetTabs(QTabBar* bar, const std::vector<std::string>& names)
{
    // Removing and adding tabs changes the current index several times. Unblocked, each change
    // would run the page's currentChanged handler on a half-built bar. The price is that callers
    // get no signal either and must refill the page themselves when the choice may have moved.
    const QSignalBlocker block(bar);
    const int current = bar->currentIndex();
    while (bar->count() > 0)
        bar->removeTab(0);
    for (const std::string& n : names)
        bar->addTab(q(n));
    if (bar->count() > 0)
        bar->setCurrentIndex(std::clamp(current, 0, bar->count() - 1));
}

} // namespace

// The handlers on this page share one pattern: hand the input to m_logic, then call fillPage so
// that the controls show what the logic made of it. The controls therefore hold no state of their
// own, apart from the cell counts, which wait for their OK button.
QWidget* Tdassi::buildSizePage()
{
    auto* page = new QWidget;
    auto* box = new QVBoxLayout(page);
    masseauswahl = Tabs(page, "masseauswahl");
    box->addWidget(masseauswahl);
    masseTitle = new QLabel(page);
    box->addWidget(masseTitle);
    auto* form = new QFormLayout;
    hoeheedit = CmSpinrEdit(page, "hoeheedit");
    breiteedit = CmSpinrEdit(page, "breiteedit");
    linksedit = CmSpinrEdit(page, "linksedit");
    obenedit = CmSpinrEdit(page, "obenedit");
    auto* heightRow = new QHBoxLayout;
    heightRow->addWidget(hoeheedit);
    const char* const hints[] = {"1 Plan pro Seite", "2 Pl\xE4ne pro Seite", "3 Pl\xE4ne pro Seite"};
    for (int i = 0; i < 3; ++i) {
        auto* b = Button(page, "h1", QString::number(i + 1));
        // Replaces the name "h1" that each of the three buttons was created with, giving h1, h2
        // and h3.
        b->setObjectName(QStringLiteral("h%1").arg(i + 1));
        b->setToolTip(q(hints[i]));
        b->setMaximumWidth(28);
        heightRow->addWidget(b);
        PlansButtons[static_cast<std::size_t>(i)] = b;
        // The index is captured by value because the loop variable is gone when the button is
        // clicked. Button 0 stands for one plan per page, hence the + 1.
        connect(b, &QPushButton::clicked, this, [this, i] {
            m_logic.setPlansPerPage(i + 1);
            fillPage();
        });
    }
    form->addRow(QStringLiteral("H\u00F6he (cm)"), heightRow);
    form->addRow(QStringLiteral("Breite (cm)"), breiteedit);
    form->addRow(QStringLiteral("Links (cm)"), linksedit);
    form->addRow(QStringLiteral("Oben (cm)"), obenedit);
    box->addLayout(form);
    Ausblenden = new QCheckBox(QStringLiteral("Ausblenden"), page);
    Ausblenden->setObjectName(QStringLiteral("Ausblenden"));
    box->addWidget(Ausblenden);
    zezspzbutton = Button(page, "zezspzbutton", QStringLiteral("Mehrfach ..."));
    zezspzbutton->setMaximumWidth(100);
    box->addWidget(zezspzbutton);
    zezspzpanel = new QWidget(page);
    zezspzpanel->setObjectName(QStringLiteral("zezspzpanel"));
    auto* counts = new QFormLayout(zezspzpanel);
    counts->addRow(new QLabel(QStringLiteral("Zeilen und Spalten pro Tabellenfeld"), zezspzpanel));
    const char* const countNames[] = {"Minimale Zeilenzahl", "Maximale Zeilenzahl", "Minimale Spaltenzahl", "Maximale Spaltenzahl"};
    for (int i = 0; i < 4; ++i) {
        auto* s = new QSpinBox(zezspzpanel);
        s->setRange(0, 200);
        // The order in this array is fixed: rows minimum, rows maximum, columns minimum, columns
        // maximum. Loading the values and passing them to setCellCounts both rely on it.
        CellCounts[static_cast<std::size_t>(i)] = s;
        counts->addRow(q(countNames[i]), s);
    }
    auto* ok = Button(zezspzpanel, "zezspzokbutton", QStringLiteral("OK"));
    counts->addRow(ok);
    box->addWidget(zezspzpanel);
    zezspzpanel->hide();
    box->addStretch(1);

    connect(masseauswahl, &QTabBar::currentChanged, this, [this] { fillPage(); });
    OnCmEditChange(this, hoeheedit, [this](double v) {
        // fillSizes writes into this edit, which may raise the same signal as a user's step.
        // Without the check, merely showing a tab would write its value back to the layout as if
        // it had been entered. The other edits of the page are guarded for the same reason.
        if (m_filling)
            return;
        m_logic.applyHeight(masseauswahl->currentIndex(), v);
        fillPage();
    });
    OnCmEditChange(this, breiteedit, [this](double v) {
        if (m_filling)
            return;
        m_logic.applyWidth(masseauswahl->currentIndex(), v);
        fillPage();
    });
    // Unlike height and width, the two margins are passed without the tab index, so the logic
    // receives them independently of the chosen area.
    OnCmEditChange(this, linksedit, [this](double v) {
        if (m_filling)
            return;
        m_logic.applyLeftMargin(v);
        fillPage();
    });
    OnCmEditChange(this, obenedit, [this](double v) {
        if (m_filling)
            return;
        m_logic.applyTopMargin(v);
        fillPage();
    });
    connect(Ausblenden, &QCheckBox::toggled, this, [this](bool on) {
        if (m_filling)
            return;
        m_logic.setAreaHidden(masseauswahl->currentIndex(), on);
        fillPage();
    });
    connect(zezspzbutton, &QPushButton::clicked, this, [this] {
        const WizardRoles& r = m_logic.roles();
        m_filling = true;
        const std::array<int, 4> values = {r.rowsMin, r.rowsMax, r.columnsMin, r.columnsMax};
        for (std::size_t i = 0; i < 4; ++i)
            CellCounts[i]->setValue(values[i]);
        m_filling = false;
        // The tabs stay locked while the panel is open, so the user cannot move to an area without
        // cell counts in the middle of an entry. The OK handler unlocks them, and so does
        // fillSizes if it has to close the panel itself.
        masseauswahl->setEnabled(false);
        zezspzpanel->show();
    });
    connect(ok, &QPushButton::clicked, this, [this] {
        // The counts reach the layout here in one call. Changing a spin box beforehand has no
        // effect on the layout.
        m_logic.setCellCounts(CellCounts[0]->value(), CellCounts[1]->value(), CellCounts[2]->value(), CellCounts[3]->value());
        zezspzpanel->hide();
        masseauswahl->setEnabled(true);
        fillPage();
    });
    return page;
}

// Builds the border page, which edits either the normal line of a tab or, once a separator is
// chosen, that separator. The separator panel is shown or hidden by fillLines according to
// m_logic.separator().
QWidget* Tdassi::buildLinePage()
{
    auto* page = new QWidget;
    auto* box = new QVBoxLayout(page);
    rahmenauswahl = Tabs(page, "rahmenauswahl");
    // The tab index is cast straight to WizardLineTab, so the titles must stay in the order of
    // that enum. They are added before currentChanged is connected, because adding the first tab
    // selects it and would otherwise run the handler while most of the page's controls do not
    // exist yet.
    for (const char* t : {"Gesamt", "Tabelle", "Zeilen", "Spalten", "Eintr\xE4ge"})
        rahmenauswahl->addTab(q(t));
    box->addWidget(rahmenauswahl);
    keineLinie = new QCheckBox(QStringLiteral("Keine Linie"), page);
    keineLinie->setObjectName(QStringLiteral("keineLinie"));
    box->addWidget(keineLinie);
    auto* form = new QFormLayout;
    linienart = new TLTypComboBox(page);
    linienart->setObjectName(QStringLiteral("linienart"));
    linienfarbe = new TColorComboBox(page);
    linienfarbe->setObjectName(QStringLiteral("linienfarbe"));
    linienstaerke = CmEdit(page, "linienstaerke", 1, 0.1);
    // The width is shown in millimetres with one decimal and stored in tenths, so the largest
    // entry of 5.0 becomes 50 in currentLine.
    linienstaerke->setRange(0, 5.0);
    form->addRow(QStringLiteral("Linienart"), linienart);
    form->addRow(QStringLiteral("Linienfarbe"), linienfarbe);
    form->addRow(QStringLiteral("Linienst\u00E4rke (mm)"), linienstaerke);
    box->addLayout(form);
    auto* sep = new QHBoxLayout;
    zusatz = Button(page, "zusatz", QStringLiteral("Zus\u00E4tzlich ..."));
    zurueck = Button(page, "zurueck", QStringLiteral("Zur\u00FCck zur Normaltrennlinie"));
    sep->addWidget(zusatz);
    sep->addWidget(zurueck);
    box->addLayout(sep);
    separatorPanel = new QWidget(page);
    auto* sform = new QFormLayout(separatorPanel);
    abstandedit = CmEdit(separatorPanel, "abstandedit", 1, 0.1);
    abstandedit->setRange(0, 100.0);
    sform->addRow(QStringLiteral("Abstand (mm):"), abstandedit);
    linfilt = new QLineEdit(separatorPanel);
    linfilt->setObjectName(QStringLiteral("linfilt"));
    linfilt->setReadOnly(true);
    // The field is read-only and gets its text from fillLines. Its events pass through
    // Tdassi::eventFilter first, which is where the wizard can react to input on it.
    linfilt->installEventFilter(this);
    sform->addRow(QStringLiteral("Trennlinie nur vor:"), linfilt);
    const char* const specials[] = {"Filter: Klassenstufe", "Filter: Pause", "Filter: Mittagspause", "Filter: Tageswechsel"};
    specialGroup = new QGroupBox(QStringLiteral("Spezialfilter"), separatorPanel);
    specialGroup->setObjectName(QStringLiteral("Spezialfilter"));
    auto* specialBox = new QVBoxLayout(specialGroup);
    sform->addRow(specialGroup);
    for (int i = 0; i < 4; ++i) {
        auto* c = new QCheckBox(q(specials[i]), specialGroup);
        SpecialFilters[static_cast<std::size_t>(i)] = c;
        specialBox->addWidget(c);
        // Box i stands for bit 1 << i, giving 1, 2, 4 and 8 in the order of the captions.
        // fillLines tests the same bits in YNach, so reordering the captions alone would attach
        // them to the wrong filters.
        const auto bit = static_cast<std::int16_t>(1 << i);
        connect(c, &QCheckBox::toggled, this, [this, bit](bool on) {
            if (m_filling)
                return;
            m_logic.setSeparatorSpecialFilter(bit, on);
            fillPage();
        });
    }
    hintercbl = new QCheckBox(QStringLiteral("keine Hintergrundfarbe"), separatorPanel);
    hintercbl->setObjectName(QStringLiteral("hintercbl"));
    hintercomboxl = new TColorComboBox(separatorPanel);
    hintercomboxl->setObjectName(QStringLiteral("hintercomboxl"));
    sform->addRow(hintercbl, hintercomboxl);
    // One handler serves both controls, since the checkbox and the colour are stored together. The
    // guard matters for the checkbox: toggled also fires when fillLines sets it, whereas activated
    // comes from the user only.
    const auto separatorBackground = [this] {
        if (m_filling)
            return;
        m_logic.setFieldBackground(m_logic.separator(), hintercbl->isChecked(), static_cast<std::uint32_t>(hintercomboxl->SelectedColor()));
        fillPage();
    };
    connect(hintercbl, &QCheckBox::toggled, this, separatorBackground);
    connect(hintercomboxl, &QComboBox::activated, this, separatorBackground);
    box->addWidget(separatorPanel);
    box->addStretch(1);

    // The separator belongs to the tab being left, so it is dropped before the new index is
    // stored. If it survived, fillLines could show the separator panel for a separator of the old
    // tab.
    connect(rahmenauswahl, &QTabBar::currentChanged, this, [this](int tab) {
        // What was set on the old tab stays there.
        m_logic.clearSeparator();
        m_lineTab = tab;
        fillPage();
    });
    // applyLine reads style, colour and width together from the controls, so a change to one of
    // them stores the whole line again with the other two as they are shown.
    const auto changed = [this] {
        if (m_filling)
            return;
        applyLine();
        fillPage();
    };
    connect(linienart, &TLTypComboBox::lineStyleChosen, this, changed);
    connect(linienfarbe, &QComboBox::activated, this, changed);
    connect(linienstaerke, &QDoubleSpinBox::valueChanged, this, changed);
    connect(keineLinie, &QCheckBox::toggled, this, [this](bool on) {
        if (m_filling)
            return;
        m_filling = true;
        linienstaerke->setValue(on ? 0.0 : 0.1);
        m_filling = false;
        applyLine();
        fillPage();
    });
    connect(zusatz, &QPushButton::clicked, this, &Tdassi::NextSeparator);
    connect(zurueck, &QPushButton::clicked, this, &Tdassi::BackToNormalLine);
    // The gap is passed with the tab, because it is kept in a different dimension for rows than
    // for columns, as fillLines shows when it reads the value back.
    connect(abstandedit, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (m_filling)
            return;
        m_logic.setSeparatorGap(static_cast<WizardLineTab>(m_lineTab), v);
        fillPage();
    });
    return page;
}

// Builds the content page. Its handlers work on m_field, the current text field, and on
// Inhalteauswahl, the current area; fillContents sets m_field whenever the page is filled, and 0
// there means that the area has no text field.
QWidget* Tdassi::buildContentPage()
{
    auto* page = new QWidget;
    auto* box = new QVBoxLayout(page);
    Inhalteauswahl = Tabs(page, "Inhalteauswahl");
    box->addWidget(Inhalteauswahl);
    auto* buttons = new QGridLayout;
    nextbutton1 = Button(page, "nextbutton1", QStringLiteral("N\u00E4chstes Textfeld"));
    vorbutton1 = Button(page, "vorbutton1", QStringLiteral("Vorhergehendes Textfeld"));
    neubutton1 = Button(page, "neubutton1", QStringLiteral("Neues Textfeld einf\u00FCgen"));
    loeschbutton1 = Button(page, "loeschbutton1", QStringLiteral("Textfeld l\u00F6schen"));
    neuespalte = Button(page, "neuespalte", QStringLiteral("Neue Spalte einf\u00FCgen"));
    spalteloeschen = Button(page, "spalteloeschen", QStringLiteral("Spalte l\u00F6schen"));
    buttons->addWidget(vorbutton1, 0, 0);
    buttons->addWidget(nextbutton1, 0, 1);
    buttons->addWidget(neubutton1, 1, 0);
    buttons->addWidget(loeschbutton1, 1, 1);
    buttons->addWidget(neuespalte, 2, 0);
    buttons->addWidget(spalteloeschen, 2, 1);
    box->addLayout(buttons);
    editpanel = new QWidget(page);
    auto* edit = new QVBoxLayout(editpanel);
    edit->setContentsMargins(0, 0, 0, 0);
    Label14 = new QLabel(editpanel);
    edit->addWidget(Label14);
    inhaltedit = new QLineEdit(editpanel);
    inhaltedit->setObjectName(QStringLiteral("inhaltedit"));
    edit->addWidget(inhaltedit);
    auto* tools = new QGridLayout;
    // Align takes the horizontal choice first and the vertical one second, and each entry passes
    // -1 for the axis it does not concern. The literals hold single-byte character codes and go
    // through q. One of them is split after \xFC because a hexadecimal escape takes in as many hex
    // digits as follow, and the "be" of the next word would count as such.
    const std::pair<const char*, std::function<void()>> actions[] = {
        {"Infofeld einf\xFCgen", [this] { InsertField(false); }},
        {"Bedingungsfeld einf\xFCgen", [this] { InsertField(true); }},
        {"Schrift \xE4ndern", [this] { ChangeFont(); }},
        {"Textfeld f\xFCllt gesamte Breite aus", [this] { Arrange(1); }},
        {"2 Textfelder nebeneinander", [this] { Arrange(2); }},
        {"3 Textfelder nebeneinander", [this] { Arrange(3); }},
        {"2 Textfelder \xFC" "bereinander", [this] { Arrange(-2); }},
        {"2 mal 2 Textfelder", [this] { Arrange(4); }},
        {"linksb\xFCndig", [this] { Align(0, -1); }},
        {"rechtsb\xFCndig", [this] { Align(1, -1); }},
        {"x-zentriert", [this] { Align(2, -1); }},
        {"obenb\xFCndig", [this] { Align(-1, 0); }},
        {"untenb\xFCndig", [this] { Align(-1, 1); }},
        {"y-zentriert", [this] { Align(-1, 2); }},
    };
    int n = 0;
    for (const auto& [text, action] : actions) {
        auto* b = new QPushButton(q(text), editpanel);
        b->setToolTip(q(text));
        // The connection keeps its own copy of the action, so the local table may go out of scope
        // when the page has been built.
        connect(b, &QPushButton::clicked, this, action);
        // Fills the grid three to a row: entry 6 goes to row 2, column 0, and the last one, entry
        // 13, to row 4, column 1.
        tools->addWidget(b, n / 3, n % 3);
        ++n;
    }
    edit->addLayout(tools);
    // The literal is split because the "e" after \xDF is a hexadecimal digit and would otherwise
    // become part of the escape.
    posibutton1 = new QPushButton(q("Position und -gr\xF6\xDF" "e des Textfelds ver\xE4ndern"), editpanel);
    posibutton1->setObjectName(QStringLiteral("posibutton1"));
    edit->addWidget(posibutton1);
    posipanel = new QWidget(editpanel);
    posipanel->setObjectName(QStringLiteral("posipanel"));
    auto* position = new QFormLayout(posipanel);
    position->setContentsMargins(0, 0, 0, 0);
    Label15 = new QLabel(posipanel);
    Label15->setObjectName(QStringLiteral("Label15"));
    position->addRow(Label15);
    Label22 = new QLabel(posipanel);
    Label22->setObjectName(QStringLiteral("Label22"));
    Label23 = new QLabel(posipanel);
    Label23->setObjectName(QStringLiteral("Label23"));
    const char* const labels[] = {"von links (cm)", "von oben (cm)", "Breite (cm)", "H\xF6he (cm)"};
    for (int i = 0; i < 4; ++i) {
        auto* e = CmEdit(editpanel, "posi");
        // Negative positions are allowed for a field that may leave its area. The range is
        // provisional, as narrowPosition replaces it for the current field.
        e->setRange(-100, 100);
        Position[static_cast<std::size_t>(i)] = e;
        if (i < 2) {
            position->addRow(q(labels[i]), e);
        } else {
            // The area's whole width and height beside the field's.
            auto* row = new QHBoxLayout;
            row->addWidget(e, 1);
            row->addWidget(i == 2 ? Label22 : Label23);
            position->addRow(q(labels[i]), row);
        }
        // A full fillPage is not needed here: narrowPosition adjusts the four edits and stores the
        // result in the field, so only the drawing has to catch up. Without a current field there
        // is nothing to move.
        connect(e, &QDoubleSpinBox::valueChanged, this, [this] {
            if (m_filling || m_field <= 0)
                return;
            narrowPosition();
            RedrawPreview();
        });
    }
    xauscombo = new QComboBox(editpanel);
    xauscombo->setObjectName(QStringLiteral("xauscombo"));
    // The entry order is the stored code: 0 left, 1 right, 2 centred, and likewise top, bottom,
    // centred for y. The index goes unchanged to Align and commitFieldPosition, and fillContents
    // takes it back out of PosBezug.
    xauscombo->addItems({QStringLiteral("linksb\u00FCndig"), QStringLiteral("rechtsb\u00FCndig"), QStringLiteral("zentriert")});
    yauscombo = new QComboBox(editpanel);
    yauscombo->setObjectName(QStringLiteral("yauscombo"));
    yauscombo->addItems({QStringLiteral("obenb\u00FCndig"), QStringLiteral("untenb\u00FCndig"), QStringLiteral("zentriert")});
    position->addRow(QStringLiteral("x-Ausrichtung"), xauscombo);
    position->addRow(QStringLiteral("y-Ausrichtung"), yauscombo);
    grenzcb = new QCheckBox(QStringLiteral("\u00DCberschreiten der Feldgrenzen erlaubt"), editpanel);
    grenzcb->setObjectName(QStringLiteral("grenzcb"));
    position->addRow(grenzcb);
    hintercb2 = new QCheckBox(QStringLiteral("keine Hintergrundfarbe"), editpanel);
    hintercb2->setObjectName(QStringLiteral("hintercb2"));
    hintercombox2 = new TColorComboBox(editpanel);
    hintercombox2->setObjectName(QStringLiteral("hintercombox2"));
    position->addRow(hintercb2, hintercombox2);
    posiokbutton = new QPushButton(QStringLiteral("OK"), posipanel);
    posiokbutton->setObjectName(QStringLiteral("posiokbutton"));
    position->addRow(posiokbutton);
    posipanel->hide();
    edit->addWidget(posipanel);
    // The page is filled before the panel appears, so the panel opens with the values of the
    // current field.
    connect(posibutton1, &QPushButton::clicked, this, [this] {
        fillPage();
        posipanel->show();
        posipanel->raise();
    });
    connect(posiokbutton, &QPushButton::clicked, this, [this] {
        const WizardFieldPosition v{Position[0]->value(), Position[1]->value(), Position[2]->value(),
                                    Position[3]->value()};
        // The values are committed while m_field and the tab still name the field they were
        // entered for. The refill comes last and shows what the logic stored.
        m_logic.commitFieldPosition(m_field, Inhalteauswahl->currentIndex(), v, xauscombo->currentIndex(),
                                    yauscombo->currentIndex());
        posipanel->hide();
        fillPage();
    });
    box->addWidget(editpanel);
    // The activated signal is used because it comes from the user only. When fillContents selects
    // the stored alignment, Align is not called.
    connect(xauscombo, &QComboBox::activated, this, [this](int i) { Align(i, -1); });
    connect(yauscombo, &QComboBox::activated, this, [this](int i) { Align(-1, i); });
    // The limits widen or narrow the ranges of the position edits; they act while filling too.
    connect(grenzcb, &QCheckBox::toggled, this, [this](bool on) {
        // During a fill this writes back the flag just read. That is harmless only because
        // fillContents sets m_field to the new field before it touches the checkbox; in the other
        // order the previous field would receive the new field's flag.
        m_logic.setFieldMayLeaveArea(m_field, on);
        if (m_filling)
            return;
        narrowPosition();
        RedrawPreview();
    });
    // Stores the "no background" choice and the colour together for the current field. The refill
    // then shows or hides the colour box to match.
    const auto fieldBackground = [this] {
        if (m_filling)
            return;
        m_logic.setFieldBackground(m_field, hintercb2->isChecked(), static_cast<std::uint32_t>(hintercombox2->SelectedColor()));
        fillPage();
    };
    connect(hintercb2, &QCheckBox::toggled, this, fieldBackground);
    connect(hintercombox2, &QComboBox::activated, this, fieldBackground);
    box->addStretch(1);

    // The text must be committed first. Until fillPage runs, m_field still names the field of the
    // old tab; afterwards both m_field and the text belong to the new one, and the typed text
    // would be lost.
    connect(Inhalteauswahl, &QTabBar::currentChanged, this, [this] {
        commitText();
        fillPage();
    });
    connect(nextbutton1, &QPushButton::clicked, this, [this] { StepTextField(1); });
    connect(vorbutton1, &QPushButton::clicked, this, [this] { StepTextField(-1); });
    connect(neubutton1, &QPushButton::clicked, this, &Tdassi::NewTextField);
    connect(loeschbutton1, &QPushButton::clicked, this, &Tdassi::DeleteTextField);
    connect(neuespalte, &QPushButton::clicked, this, [this] { NewColumn(false); });
    connect(spalteloeschen, &QPushButton::clicked, this, &Tdassi::DeleteColumn);
    // Clicking a tab while typing can bring this handler and the tab handler into play one after
    // the other. The second commit does nothing, because commitText clears the modified flag.
    connect(inhaltedit, &QLineEdit::editingFinished, this, [this] {
        commitText();
        RedrawPreview();
    });
    return page;
}

QWidget* Tdassi::buildFilterPage()
{
    auto* page = new QWidget;
    auto* box = new QVBoxLayout(page);
    filterauswahl = Tabs(page, "filterauswahl");
    box->addWidget(filterauswahl);
    auto* form = new QFormLayout;
    fartbox = new QComboBox(page);
    fartbox->setObjectName(QStringLiteral("fartbox"));
    form->addRow(QStringLiteral("Filterart"), fartbox);
    filtedit = new QLineEdit(page);
    filtedit->setObjectName(QStringLiteral("filtedit"));
    filtedit->setReadOnly(true);
    // As with the separator's filter, the text is for display only, and the wizard sees the
    // field's events before the field does.
    filtedit->installEventFilter(this);
    form->addRow(filtedit);
    box->addLayout(form);
    auto* buttons = new QHBoxLayout;
    auto* edit = Button(page, "filteraendern", QStringLiteral("Filter &Bearbeiten"));
    auto* add = Button(page, "neuerfilter", QStringLiteral("&Neuer Filter"));
    filterloeschen = Button(page, "filterloeschen", QStringLiteral("Filter &L\u00F6schen"));
    buttons->addWidget(edit);
    buttons->addWidget(add);
    buttons->addWidget(filterloeschen);
    box->addLayout(buttons);
    box->addStretch(1);
    // Filters are numbered from 1 and tabs from 0. The guard is needed because fillFilters itself
    // sets the current tab from m_filterNo.
    connect(filterauswahl, &QTabBar::currentChanged, this, [this](int tab) {
        if (m_filling)
            return;
        m_filterNo = tab + 1;
        fillPage();
    });
    connect(fartbox, &QComboBox::activated, this, [this] {
        // The lookup returns a position counted from 1, so position 3 reads table entry 2. A name
        // that is not found gives no positive position, and the filter stays as it is.
        const int position = FindSelectionTypeByName(SelectionTypeTable(), platform::fromQString(fartbox->currentText()));
        if (position > 0) {
            m_logic.setFilterLetter(m_filterNo, SelectionTypeTable()[position - 1].letter);
            fillPage();
        }
    });
    connect(edit, &QPushButton::clicked, this, &Tdassi::EditFilter);
    connect(add, &QPushButton::clicked, this, &Tdassi::NewFilter);
    connect(filterloeschen, &QPushButton::clicked, this, &Tdassi::DeleteFilter);
    return page;
}

QWidget* Tdassi::buildBackgroundPage()
{
    auto* page = new QWidget;
    auto* box = new QVBoxLayout(page);
    hinterauswahl = Tabs(page, "hinterauswahl");
    // The order must match WizardBackTab, since the tab index is cast to it. As on the border
    // page, the tabs are added before the signal is connected.
    for (const char* t : {"Plan", "Kopfbereich", "Fu\xDF" "bereich", "Tabellenkopf", "Zeilenkopf", "Spaltenkopf", "Tabellenfeld"})
        hinterauswahl->addTab(q(t));
    box->addWidget(hinterauswahl);
    hintertitel = new QLabel(page);
    hintertitel->setObjectName(QStringLiteral("hintertitel"));
    box->addWidget(hintertitel);
    hintercb = new QCheckBox(QStringLiteral("keine Hintergrundfarbe"), page);
    hintercb->setObjectName(QStringLiteral("hintercb"));
    box->addWidget(hintercb);
    hintercombox = new TColorComboBox(page);
    hintercombox->setObjectName(QStringLiteral("hintercombox"));
    box->addWidget(hintercombox);
    box->addStretch(1);
    connect(hinterauswahl, &QTabBar::currentChanged, this, [this] { fillPage(); });
    // Serves both the checkbox and the colour box, as a background is stored as one pair of values
    // for the chosen tab.
    const auto apply = [this] {
        if (m_filling)
            return;
        m_logic.setBackground(static_cast<WizardBackTab>(hinterauswahl->currentIndex()), hintercb->isChecked(),
                              static_cast<std::uint32_t>(hintercombox->SelectedColor()));
        fillPage();
    };
    connect(hintercb, &QCheckBox::toggled, this, apply);
    connect(hintercombox, &QComboBox::activated, this, apply);
    return page;
}

// Call this when the layout's areas or columns may have changed. SetTabs keeps the bars silent, so
// the page shown is not refilled from here.
void Tdassi::updateTabLists()
{
    SetTabs(Inhalteauswahl, m_logic.contentTabs());
    SetTabs(masseauswahl, m_logic.sizeTabs());
    const std::size_t columns = m_logic.roles().listColumns.size();
    // A list keeps at least one column and takes no more than kWizardColumnCapacity. This only
    // enables the buttons; whether they are visible at all depends on the tab and is decided in
    // fillContents.
    spalteloeschen->setEnabled(columns > 1);
    neuespalte->setEnabled(columns < static_cast<std::size_t>(kWizardColumnCapacity));
}

// ---------------------------------------------------------------- pages

void Tdassi::fillPage()
{
    // The refresh that the edit handlers end in. It does nothing until the wizard has reached
    // state 2, and nothing when called during a fill, so a signal raised by a control being filled
    // cannot start a second pass.
    if (m_logic.state() != 2 || m_filling)
        return;
    // From here until the flag is cleared, the guarded handlers take changes to the controls as
    // display and not as input. A return added in between would leave the flag set and make the
    // page ignore the user.
    m_filling = true;
    const WizardPage p = page();
    const char* const help[] = {"k_druckformatassistent_ueberblick.html#mass", "k_druckformatassistent_ueberblick.html#rahmen",
                                "k_druckformatassistent_ueberblick.html#inhalt", "k_druckformatassistent_ueberblick.html#filter",
                                "k_druckformatassistent_ueberblick.html#hintergrund"};
    // The page number indexes the table, so its entries must follow the order of WizardPage, from
    // Sizes at 0 to Backgrounds at 4.
    m_helpPage = help[static_cast<int>(p)];
    Detail->setVisible(p == WizardPage::Contents || p == WizardPage::Backgrounds || p == WizardPage::Lines);
    switch (p) {
    case WizardPage::Sizes: fillSizes(); break;
    case WizardPage::Lines: fillLines(); break;
    case WizardPage::Contents: fillContents(); break;
    case WizardPage::Filters: fillFilters(); break;
    case WizardPage::Backgrounds: fillBackground(); break;
    }
    Standardfelder->menuAction()->setVisible(p == WizardPage::Contents);
    m_filling = false;
    // Drawing comes last, when the fill method has brought the members it works on, such as m_area
    // and m_field, up to date for the page.
    RedrawPreview();
}

void Tdassi::fillSizes()
{
    const WizardSizePage s = m_logic.sizePage(masseauswahl->currentIndex());
    masseTitle->setText(q(s.title));
    // Limits are set before the value, so the new value is not measured against those of the
    // previous tab. The maximum is lifted to the minimum when it lies below it: a minimum of 2.0
    // with a maximum of 1.5 gives 2.0 for both. A row that does not apply is disabled and keeps
    // its old number.
    const auto row = [](TSpinrEdit* e, const WizardSizeRow& r) {
        e->setEnabled(r.shown);
        if (r.shown) {
            e->SetMinValue(r.minimum);
            e->SetMaxValue(std::max(r.minimum, r.maximum));
            e->SetValue(r.value);
        }
    };
    row(hoeheedit, s.height);
    row(breiteedit, s.width);
    row(linksedit, s.left);
    row(obenedit, s.top);
    for (QPushButton* b : PlansButtons)
        b->setVisible(s.plansButtons);
    Ausblenden->setVisible(s.hideBox);
    Ausblenden->setChecked(s.hidden);
    zezspzbutton->setVisible(s.multiple);
    // The panel may still be open when the area no longer offers cell counts. Its OK button would
    // then be hidden with it, so the tabs have to be unlocked here or they would stay locked.
    if (!s.multiple && zezspzpanel->isVisible()) {
        zezspzpanel->hide();
        masseauswahl->setEnabled(true);
    }
}

Rahmenlinie Tdassi::currentLine() const
{
    Rahmenlinie line;
    // Millimetres become tenths: 1.2 is stored as 12. Rounding is needed because the product of a
    // binary fraction may fall just short of the whole number, and a plain cast would cut it down
    // by one.
    line.Width = static_cast<std::int16_t>(std::lround(linienstaerke->value() * 10));
    line.Color = static_cast<std::uint32_t>(linienfarbe->SelectedColor());
    // A negative selection, meaning that no style is chosen, is stored as style 0; the cast to an
    // unsigned byte would otherwise turn -1 into 255.
    line.Style = static_cast<std::uint8_t>(std::max(0, linienart->SelectedLTyp()));
    return line;
}

void Tdassi::applyLine() { m_logic.applyLine(static_cast<WizardLineTab>(m_lineTab), currentLine()); }

void Tdassi::fillLines()
{
    const auto tab = static_cast<WizardLineTab>(m_lineTab);
    // Extra separators exist between rows for all kinds of layout, but between columns only when
    // the layout is not a list.
    const bool separators = tab == WizardLineTab::Rows || (tab == WizardLineTab::Columns && m_logic.kind() != WizardKind::List);
    // This has to come before hasSeparator is read, so that a tab without separators cannot show
    // the panel of one chosen earlier.
    if (!separators)
        m_logic.clearSeparator();
    const bool hasSeparator = m_logic.separator() > 0;
    zusatz->setVisible(separators);
    zusatz->setText(hasSeparator ? QStringLiteral("Weitere ...") : QStringLiteral("Zus\u00E4tzlich ..."));
    zurueck->setVisible(hasSeparator);
    separatorPanel->setVisible(hasSeparator);
    const Rahmenlinie line = m_logic.readLine(tab);
    keineLinie->setChecked(line.Width == 0);
    for (QWidget* w : std::initializer_list<QWidget*>{linienstaerke, linienfarbe, linienart})
        w->setEnabled(line.Width != 0);
    linienstaerke->setMinimum(line.Width == 0 ? 0.0 : 0.1);
    // The reverse of currentLine: a stored width of 12 is shown as 1.2 mm.
    linienstaerke->setValue(line.Width / 10.0);
    linienfarbe->SetSelectedColor(static_cast<Color>(line.Color));
    linienart->SetSelectedLTyp(line.Style);
    if (hasSeparator) {
        // The element is used without a check, relying on a separator number above 0 naming an
        // element of the layout.
        const tvformatelement2& s = *m_logic.layout().element(m_logic.separator());
        linfilt->setText(q(DescribeSelection(m_plan, s.Filter, s.Sort)));
        // A row separator keeps its gap as a height and a column separator as a width, both in
        // tenths of a millimetre: 25 is shown as 2.5.
        abstandedit->setValue((tab == WizardLineTab::Rows ? s.YSizeMin : s.XSizeMin) / 10.0);
        const std::vector<std::int16_t> offered = m_logic.separatorSpecialFilters();
        for (int i = 0; i < 4; ++i) {
            const auto bit = static_cast<std::int16_t>(1 << i);
            QCheckBox* c = SpecialFilters[static_cast<std::size_t>(i)];
            // Boxes that are not offered for this separator are hidden, yet their check mark is
            // still set from YNach, so none keeps the state of the separator shown before.
            c->setVisible(std::find(offered.begin(), offered.end(), bit) != offered.end());
            c->setChecked((s.YNach & bit) != 0);
        }
        // A separator whose rows or columns have no such filter shows no group.
        specialGroup->setVisible(!offered.empty());
        hintercbl->setChecked(s.BackStyle == kBackNone);
        hintercomboxl->setVisible(s.BackStyle != kBackNone);
        hintercomboxl->SetSelectedColor(static_cast<Color>(s.BackColor));
    }
    // The sample line.
    QImage sample(std::max(60, Detail->parentWidget() ? Detail->parentWidget()->width() - 4 : 200), 40, QImage::Format_RGB32);
    // The sample takes the place of the detail view on this page. Its width follows the
    // surrounding widget less 4 pixels but never drops below 60, so a parent 50 pixels wide still
    // gives a 60 pixel sample.
    DrawBorderSample(sample, line, logicalDpiX());
    m_detail = sample;
    Detail->setPixmap(QPixmap::fromImage(m_detail));
    Detail->resize(m_detail.size());
}

void Tdassi::fillContents()
{
    const int tab = Inhalteauswahl->currentIndex();
    const bool list = m_logic.kind() == WizardKind::List;
    // In a list, the column buttons appear on the even tabs from 4 on: tabs 4, 6 and 8 have them,
    // tabs 3 and 5 do not.
    neuespalte->setVisible(list && tab >= 4 && tab % 2 == 0);
    spalteloeschen->setVisible(list && tab >= 4 && tab % 2 == 0);
    m_area = m_logic.contentArea(tab);
    const std::vector<int> fields = m_logic.textFields(m_area);
    nextbutton1->setEnabled(fields.size() >= 2);
    vorbutton1->setEnabled(fields.size() >= 2);
    // The place among the fields is carried over from the last area and cut to what this one has:
    // place 5 with three fields becomes 3. With no fields it becomes 1, because the inner max
    // keeps the upper bound from falling below the lower one.
    m_fieldNo = std::clamp(m_fieldNo, 1, std::max<int>(1, static_cast<int>(fields.size())));
    std::string suffix;
    if (!fields.empty()) {
        m_field = fields[static_cast<std::size_t>(m_fieldNo - 1)];
        suffix = " des " + std::to_string(m_fieldNo) + ". Textes im " + m_logic.contentAreaWord(tab);
        const tvformatelement2& f = *m_logic.layout().element(m_field);
        // The stored codes are translated for display here, and commitText translates them back
        // with the opposite flag. The modified flag is cleared so that only real typing leads to a
        // commit.
        inhaltedit->setText(q(TranslateFieldCodes(f.Inhalt, true)));
        inhaltedit->setModified(false);
        grenzcb->setChecked(m_logic.fieldMayLeaveArea(m_field));
        // Must follow the checkbox, because narrowPosition reads from it whether the field may
        // leave its area.
        narrowPosition();
        // PosBezug packs both alignments: bits 0 and 1 for x, bits 2 and 3 for y. A value of 9
        // gives x = 1, right, and y = 2, centred. The two bits could also hold 3, which has no
        // entry and is shown as centred.
        xauscombo->setCurrentIndex(std::min(2, f.PosBezug & 3));
        yauscombo->setCurrentIndex(std::min(2, (f.PosBezug >> 2) & 3));
        hintercb2->setChecked(f.BackStyle == kBackNone);
        hintercombox2->setVisible(f.BackStyle != kBackNone);
        hintercombox2->SetSelectedColor(static_cast<Color>(f.BackColor));
    } else {
        // With 0 the edit panel is hidden, and commitText and the position handlers leave the
        // layout alone.
        m_field = 0;
    }
    editpanel->setVisible(m_field > 0);
    loeschbutton1->setEnabled(m_field > 0);
    Label14->setText(q("Inhalt" + suffix));
    Label15->setText(q("Textposition" + suffix));
    const tvformatelement2* area = m_logic.layout().element(m_area);
    // Sizes are stored in hundredths of a centimetre, so 1250 appears as "12,50". An area without
    // an element is shown as zero.
    Label22->setText(QStringLiteral("Gesamt ") + QLocale(QLocale::German).toString(area ? area->XSizeMax / 100.0 : 0.0, 'f', 2));
    Label23->setText(QStringLiteral("Gesamt ") + QLocale(QLocale::German).toString(area ? area->YSizeMax / 100.0 : 0.0, 'f', 2));
    // The standard fields the current field may take.
    Standardfelder->clear();
    for (const std::string& name : m_logic.standardFields(m_field))
        Standardfelder->addAction(q(name), this, [this, name] {
            if (m_logic.applyStandardField(m_field, name))
                fillPage();
        });
    // The entries depend on the current field and are rebuilt with each fill. When the field can
    // take none of them, the menu stays visible but disabled.
    Standardfelder->setEnabled(!Standardfelder->isEmpty());
}

// Fits the four position edits to the area and carries the result to the field. It serves the fill
// as well as the user's edits. During a fill the field is still written when it has to stay inside
// its area; one that may leave it is only displayed.
void Tdassi::narrowPosition()
{
    const tvformatelement2* f = m_logic.layout().element(m_field);
    const tvformatelement2* a = m_logic.layout().element(m_area);
    if (m_field <= 0 || f == nullptr || a == nullptr)
        return;
    // The values come from the field while the page is filled, else from the edits.
    WizardFieldPosition v{f->XPos / 100.0, f->YPos / 100.0, f->XSizeMax / 100.0, f->YSizeMax / 100.0};
    // While filling, the edits still show the previous field, so the values come from the layout,
    // where 250 means 2.50 cm. Otherwise the edits hold what the user has just entered and take
    // precedence.
    if (!m_filling)
        v = {Position[0]->value(), Position[1]->value(), Position[2]->value(), Position[3]->value()};
    const WizardPositionRanges r = NarrowFieldPosition(a->XSizeMax / 100.0, a->YSizeMax / 100.0, grenzcb->isChecked(), v);
    // Changing a range or a value makes an edit report valueChanged, and its handler calls this
    // method again. Blocking the four edits prevents that recursion and keeps half-updated values
    // from being read.
    const QSignalBlocker b0(Position[0]), b1(Position[1]), b2(Position[2]), b3(Position[3]);
    // The ranges go first, since setValue cuts a value to the range in force, which may still be
    // that of another field.
    Position[0]->setRange(r.xMin, r.xMax);
    Position[1]->setRange(r.yMin, r.yMax);
    Position[2]->setRange(0.0, r.widthMax);
    Position[3]->setRange(0.0, r.heightMax);
    const std::array<double, 4> values = {v.x, v.y, v.width, v.height};
    for (std::size_t i = 0; i < 4; ++i)
        Position[i]->setValue(values[i]);
    // A field that was narrowed follows its edits; merely filling the page changes nothing.
    if (!m_filling || !grenzcb->isChecked())
        m_logic.setFieldPosition(m_field, v);
}

void Tdassi::fillFilters()
{
    const std::vector<int> filters = m_logic.filters();
    std::vector<std::string> names;
    for (std::size_t k = 1; k <= filters.size(); ++k)
        names.push_back(std::to_string(k) + ". Filter");
    SetTabs(filterauswahl, names);
    // After the last of three filters is deleted, filter 3 becomes filter 2. With no filters the
    // number stays at 1, ready for the first new one.
    m_filterNo = std::clamp(m_filterNo, 1, std::max<int>(1, static_cast<int>(filters.size())));
    filterloeschen->setEnabled(!filters.empty());
    fartbox->setVisible(!filters.empty());
    filtedit->setVisible(!filters.empty());
    if (!filters.empty()) {
        // SetTabs kept the old tab position, but m_filterNo decides which filter is current.
        // Setting the tab raises currentChanged, which is ignored because the page is being
        // filled.
        filterauswahl->setCurrentIndex(m_filterNo - 1);
        const tvformatelement2& f = *m_logic.layout().element(filters[static_cast<std::size_t>(m_filterNo - 1)]);
        filtedit->setText(q(DescribeSelection(m_plan, f.Filter, f.Sort)));
        // A type name missing from the box gives -1, which leaves the box without a selection.
        // Setting the index does not raise activated, so the filter's letter is not written back.
        fartbox->setCurrentIndex(fartbox->findText(q(SelectionTypeName(SelectionTypeTable(), f.Sort)), Qt::MatchExactly));
    }
}

void Tdassi::fillBackground()
{
    const auto tab = static_cast<WizardBackTab>(hinterauswahl->currentIndex());
    hintertitel->setText(q(m_logic.backgroundTitle(tab)));
    const int element = m_logic.backgroundElement(tab);
    // The detail view follows the element of the chosen background tab. Where the tab has no
    // element, the controls below are left as they were.
    m_area = element;
    if (const tvformatelement2* e = m_logic.layout().element(element); e != nullptr && element > 0) {
        hintercb->setChecked(e->BackStyle == kBackNone);
        hintercombox->setVisible(e->BackStyle != kBackNone);
        hintercombox->SetSelectedColor(static_cast<Color>(e->BackColor));
    }
}

void Tdassi::commitText()
{
    // Text is written only when the user has typed since the field was loaded or last committed.
    // Repeated calls are therefore cheap, and text that was merely displayed is not sent through
    // the translation and back.
    if (m_field > 0 && inhaltedit->isModified()) {
        m_logic.setText(m_field, TranslateFieldCodes(platform::fromQString(inhaltedit->text()), false));
        inhaltedit->setModified(false);
    }
}

QDoubleSpinBox* WizardLengthEdit(QWidget* parent, const char* name) { return CmEdit(parent, name); }

ElementFontDialog::ElementFontDialog(const tvformatelement2& element, QWidget* owner)
    : QFontDialog(FontOf(element, 1.0), owner)
{
    setObjectName(QStringLiteral("FontDialog1"));
    // The colour row is placed by searching the dialog's own child widgets and layouts, which a
    // native font dialog would not offer.
    setOption(QFontDialog::DontUseNativeDialog);
    m_colour = new TColorComboBox(this);
    m_colour->setObjectName(QStringLiteral("FontColorBox"));
    m_colour->SetSelectedColor(static_cast<Color>(element.FontColor));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Farbe:"), this));
    row->addWidget(m_colour, 1);
    // The colour sits with the other effects (strike-out, underline) when the dialog has them.
    QGroupBox* effects = nullptr;
    // Takes the first group box that contains a checkbox and is arranged by a box layout, which
    // identifies the effects group without depending on its translated title.
    for (QGroupBox* box : findChildren<QGroupBox*>())
        if (!effects && box->findChild<QCheckBox*>() && qobject_cast<QBoxLayout*>(box->layout()))
            effects = box;
    if (effects) {
        qobject_cast<QBoxLayout*>(effects->layout())->addLayout(row);
    } else if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        // Without such a group the colour goes below everything else in the grid, across all its
        // columns.
        grid->addLayout(row, grid->rowCount(), 0, 1, grid->columnCount());
    } else if (auto* box = qobject_cast<QBoxLayout*>(layout())) {
        box->addLayout(row);
    }
}

std::uint32_t ElementFontDialog::chosenColour() const { return static_cast<std::uint32_t>(m_colour->SelectedColor()); }

// Lets the user pick the font and writes it to the element only after OK. On any other ending the
// element is untouched and the result is false, so callers can tell whether anything needs
// redrawing.
bool ChooseElementFont(QWidget* owner, tvformatelement2& element)
{
    ElementFontDialog dialog(element, owner);
    if (platform::dialogs().modal({"FontDialog1", &dialog, [&dialog] { return dialog.exec(); }}) != QDialog::Accepted)
        return false;
    const QFont f = dialog.currentFont();
    // The family name is cut to its first 32 characters as converted, so a longer name is stored
    // shortened.
    element.FontName = platform::fromQString(f.family()).substr(0, 32);
    // The element stores whole points, so a size of 10.5 is rounded to 11.
    element.FontSize = static_cast<std::int16_t>(std::lround(f.pointSizeF()));
    // The four style properties are combined into one byte, one flag for each, and a plain font
    // gives 0.
    element.FontStyle = static_cast<std::uint8_t>((f.bold() ? kFontBold : 0) | (f.italic() ? kFontItalic : 0)
                                                  | (f.underline() ? kFontUnderline : 0) | (f.strikeOut() ? kFontStrikeOut : 0));
    element.FontColor = dialog.chosenColour();
    return true;
}

} // namespace korva
