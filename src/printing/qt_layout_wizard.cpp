#include "printing/qt_layout_wizard.h"

#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/message_boxes.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"
#include "planviews/qt_colour_controls.h"
#include "planviews/qt_selection_window.h"
#include "planviews/qt_manual_window.h"
#include "printing/element_tree.h"
#include "printing/field_codes.h"
#include "printing/layout_editor_logic.h"
#include "printing/layout_file.h"
#include "printing/page_metrics.h"
#include "printing/print_preview_logic.h"
#include "printing/qt_field_dialog.h"
#include "printing/qt_print_preview.h"
#include "printing/qt_line_style_box.h"
#include "printing/qt_print.h"
#include "printing/qt_print_canvas.h"
#include "printing/qt_page_setup_dialog.h"
#include "printing/selection_types.h"
#include "platform/dialog_service.h"
#include "platform/qt_text.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace korva {

namespace {

QString q(const std::string& text) { return platform::toQString(text); }

QFont FontOf(const tvformatelement2& e, double zoom)
{
    QFont font(e.FontName.empty() ? QStringLiteral("Arial") : q(e.FontName.str()));
    font.setPointSizeF(std::max(1.0, e.FontSize / std::max(0.1, zoom)));
    font.setBold(e.FontStyle & kFontBold);
    font.setItalic(e.FontStyle & kFontItalic);
    font.setUnderline(e.FontStyle & kFontUnderline);
    font.setStrikeOut(e.FontStyle & kFontStrikeOut);
    return font;
}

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

QTabBar* Tabs(QWidget* parent, const char* name)
{
    auto* t = new QTabBar(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setExpanding(false);
    t->setShape(QTabBar::RoundedNorth);
    return t;
}

void SetTabs(QTabBar* bar, const std::vector<std::string>& names)
{
    const QSignalBlocker block(bar);
    const int current = bar->currentIndex();
    while (bar->count() > 0)
        bar->removeTab(0);
    for (const std::string& n : names)
        bar->addTab(q(n));
    if (bar->count() > 0)
        bar->setCurrentIndex(std::clamp(current, 0, bar->count() - 1));
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

const char* const kKindCaptions[] = {"Pl\xE4ne", "Liste", "Sammelplan", "Tabelle"};

} // namespace

// ---------------------------------------------------------------- images

WizardOverview::WizardOverview(Tdassi& wizard) : QLabel(nullptr), m_wizard(wizard)
{
    setObjectName(QStringLiteral("Image1"));
    setMouseTracking(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void WizardOverview::mouseMoveEvent(QMouseEvent* event)
{
    m_wizard.overviewMove(event->position().toPoint().x(), event->position().toPoint().y());
}

void WizardOverview::mouseDoubleClickEvent(QMouseEvent*) { m_wizard.overviewDoubleClick(); }

WizardDetail::WizardDetail(Tdassi& wizard) : QLabel(nullptr), m_wizard(wizard)
{
    setObjectName(QStringLiteral("Detail"));
    setMouseTracking(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void WizardDetail::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    m_wizard.detailMove(p.x(), p.y(), (event->buttons() & Qt::LeftButton) != 0);
}

void WizardDetail::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_wizard.detailPress(event->position().toPoint().x(), event->position().toPoint().y());
}

void WizardDetail::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_wizard.m_dragging = false;
}

// ---------------------------------------------------------------- window

Tdassi::Tdassi(QWidget* owner, tdaten2& plan, tdruckformat2* caller, int target)
    : FormWindow<QDialog>(owner), m_logic(plan), m_plan(plan), m_caller(caller), m_target(target)
{
    setObjectName(QString::fromLatin1(kWizardFormName));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(2, 2, 2, 2);
    buildMenus(this);
    box->setMenuBar(findChild<QMenuBar*>(QStringLiteral("MainMenu1")));

    Detail = new WizardDetail(*this);
    auto* detailScroll = new QScrollArea(this);
    detailScroll->setObjectName(QStringLiteral("DetailBox"));
    detailScroll->setWidget(Detail);
    detailScroll->setMinimumHeight(110);
    detailScroll->setMaximumHeight(220);
    box->addWidget(detailScroll);
    Detail->hide();

    auto* row = new QHBoxLayout;
    box->addLayout(row, 1);
    Image1 = new WizardOverview(*this);
    auto* overviewScroll = new QScrollArea(this);
    overviewScroll->setWidget(Image1);
    overviewScroll->setMinimumWidth(280);
    row->addWidget(overviewScroll, 2);
    Image1->hide();

    auto* right = new QWidget(this);
    auto* rightBox = new QVBoxLayout(right);
    rightBox->setContentsMargins(0, 0, 0, 0);
    row->addWidget(right, 3);

    // Step 1: the kind.
    m_step0 = new QWidget(right);
    auto* s0 = new QGridLayout(m_step0);
    auto* intro = new QLabel(QStringLiteral("W\u00E4hlen Sie eines der folgenden Standardformate aus oder \u00F6ffnen Sie ein "
                                            "vorhandenes Druckformat."),
                             m_step0);
    intro->setWordWrap(true);
    s0->addWidget(intro, 0, 0, 1, 2);
    for (int i = 0; i < 4; ++i) {
        auto* b = new QToolButton(m_step0);
        b->setObjectName(QStringLiteral("SpeedButton%1").arg(i + 1));
        b->setText(q(kKindCaptions[i]));
        b->setCheckable(true);
        b->setAutoExclusive(true);
        b->setMinimumSize(120, 60);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        s0->addWidget(b, 1 + i / 2, i % 2);
        KindButtons[static_cast<std::size_t>(i)] = b;
    }
    KindButtons[0]->setChecked(true);
    rightBox->addWidget(m_step0, 1);

    // Step 2: the axes.
    m_step1 = new QWidget(right);
    auto* s1 = new QGridLayout(m_step1);
    axisLabel = new QLabel(m_step1);
    s1->addWidget(axisLabel, 0, 0, 1, 2);
    planartbox = new QListWidget(m_step1);
    planartbox->setObjectName(QStringLiteral("planartbox"));
    spaltenartbox = new QListWidget(m_step1);
    spaltenartbox->setObjectName(QStringLiteral("spaltenartbox"));
    s1->addWidget(planartbox, 2, 0);
    s1->addWidget(spaltenartbox, 2, 1);
    s1->addWidget(new QLabel(QStringLiteral("nach unten"), m_step1), 1, 0);
    s1->addWidget(new QLabel(QStringLiteral("nach rechts"), m_step1), 1, 1);
    rightBox->addWidget(m_step1, 1);
    m_step1->hide();

    Seite3 = new QTabWidget(right);
    Seite3->setObjectName(QStringLiteral("Seite3"));
    Seite3->addTab(buildSizePage(), QStringLiteral("Ma\u00DFe"));
    Seite3->addTab(buildLinePage(), QStringLiteral("Rahmen"));
    Seite3->addTab(buildContentPage(), QStringLiteral("Inhalte"));
    Seite3->addTab(buildFilterPage(), QStringLiteral("Filter"));
    Seite3->addTab(buildBackgroundPage(), QStringLiteral("Hintergrund"));
    rightBox->addWidget(Seite3, 1);
    Seite3->hide();
    connect(Seite3, &QTabWidget::currentChanged, this, [this](int now) {
        commitText();
        // The pages "Maße" and "Inhalte" keep to the same part of the plan.
        if (m_lastPage == static_cast<int>(WizardPage::Sizes) && now == static_cast<int>(WizardPage::Contents)) {
            const int t = masseauswahl->currentIndex();
            if (t >= 1) {
                const QSignalBlocker block(Inhalteauswahl);
                Inhalteauswahl->setCurrentIndex(std::min(t > 3 ? 2 * t - 3 : t - 1, Inhalteauswahl->count() - 1));
            }
        } else if (m_lastPage == static_cast<int>(WizardPage::Contents) && now == static_cast<int>(WizardPage::Sizes)) {
            const int t = Inhalteauswahl->currentIndex();
            const int m = t <= 2 ? t + 1 : (t - 2) / 2 + 3;
            const QSignalBlocker block(masseauswahl);
            masseauswahl->setCurrentIndex(std::min(m, masseauswahl->count() - 1));
        }
        if (zezspzpanel->isVisible() && now != static_cast<int>(WizardPage::Sizes)) {
            // Leaving the page confirms the open panel.
            m_logic.setCellCounts(CellCounts[0]->value(), CellCounts[1]->value(), CellCounts[2]->value(), CellCounts[3]->value());
            zezspzpanel->hide();
            masseauswahl->setEnabled(true);
        }
        m_lastPage = now;
        fillPage();
    });

    auto* buttons = new QHBoxLayout;
    Button1 = Button(right, "Button1", QStringLiteral("Weiter"));
    Button2 = Button(right, "Button2", QStringLiteral("Abbruch"));
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addStretch(1);
    rightBox->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &Tdassi::Weiter);
    connect(Button2, &QPushButton::clicked, this, &Tdassi::Abbruch);

    if (MainIniFile)
        RestoreFormPlacement(*MainIniFile, *this, kWizardSection);
    else
        resize(980, 680);
    // The ending entries only when there is a layout to hand over to.
    for (QAction* a : Ende)
        a->setVisible(m_caller != nullptr && m_target >= 0);
    if (m_caller != nullptr && m_target >= 0 && m_caller->element(0) != nullptr)
        *m_logic.layout().element(0) = *m_caller->element(0);
    if (m_target == 0 && m_caller != nullptr && m_caller->Count >= 1)
        m_target = 1;
    // The target climbs to the nearest page, sorting or the root.
    while (m_caller != nullptr && m_target >= 1 && m_target <= m_caller->Count
           && m_caller->element(m_target)->Art >= kArtListe)
        m_target = m_caller->element(m_target)->Mutter;
    for (const std::string& name : OfferedSelectionTypes(false))
        fartbox->addItem(q(name));
    hintercombox->SetMitFachFarbe(true);
    updateTitle();
    updateMenus();
    m_logic.setModified(false);
}

Tdassi::~Tdassi() = default;

void Tdassi::buildMenus(QWidget* host)
{
    auto* bar = new QMenuBar(host);
    bar->setObjectName(QStringLiteral("MainMenu1"));
    QMenu* datei = bar->addMenu(QStringLiteral("&Datei"));
    Druckformatffnen1 = datei->addAction(QStringLiteral("Druckformat \u00F6&ffnen"), this, &Tdassi::Open);
    Druckformatspeichern1 = datei->addAction(QStringLiteral("Druckformat &speichern"), this, &Tdassi::Save);
    NeuesDruckformat1 = datei->addAction(QStringLiteral("&Neues Druckformat"), this, &Tdassi::NewLayout);
    datei->addSeparator();
    const char* const ends[] = {"Beenden und aktuelles Druckformat ersetzen", "Beenden und aktuelle Seite ersetzen",
                                "Beenden und vor aktueller Seite einf\xFCgen", "Beenden und nach aktueller Seite einf\xFCgen"};
    for (int i = 0; i < 4; ++i) {
        const auto how = static_cast<WizardHandover>(i + 1);
        Ende[static_cast<std::size_t>(i)] = datei->addAction(q(ends[i]), this, [this, how] { End(how); });
    }
    datei->addSeparator();
    Vorschau1 = datei->addAction(QStringLiteral("&Vorschau"), this, &Tdassi::Preview);
    Druckereinrichten1 = datei->addAction(QStringLiteral("Drucker &einrichten"), this, &Tdassi::PrinterSetup);
    Einrichten1 = datei->addAction(QStringLiteral("&Seite einrichten"), this, &Tdassi::PageSetup);
    datei->addSeparator();
    datei->addAction(QStringLiteral("&Beenden des Druckformatassistenten"), this, &Tdassi::reject);
    Ansicht = bar->addMenu(QStringLiteral("&Ansicht"));
    Ansicht->addAction(QStringLiteral("Gesamtbild &kleiner"), this, [this] { Zoom(1); });
    Ansicht->addAction(QStringLiteral("Gesamtbild &gr\u00F6\u00DFer"), this, [this] { Zoom(-1); });
    Ansicht->addSeparator();
    auto* group = new QActionGroup(this);
    m_detail11 = Ansicht->addAction(QStringLiteral("Detail &1:1"), this, [this] {
        m_detailMax = false;
        RedrawPreview();
    });
    m_detailMaxAction = Ansicht->addAction(QStringLiteral("Detail &maximal"), this, [this] {
        m_detailMax = true;
        RedrawPreview();
    });
    for (QAction* a : {m_detail11, m_detailMaxAction}) {
        a->setCheckable(true);
        group->addAction(a);
    }
    m_detail11->setChecked(true);
    Spalte = bar->addMenu(QStringLiteral("S&palte"));
    Spalte->addAction(QStringLiteral("&Einf\u00FCgen"), this, [this] { NewColumn(true); });
    Spalte->addAction(QStringLiteral("&L\u00F6schen"), this, &Tdassi::DeleteColumn);
    Standardfelder = bar->addMenu(QStringLiteral("S&tandardfelder"));
    QMenu* hilfe = bar->addMenu(QStringLiteral("Hilfe"));
    hilfe->addAction(QStringLiteral("Hilfe"), this, [this] { ShowManualTopic(m_helpPage); });
}

QWidget* Tdassi::buildSizePage()
{
    auto* page = new QWidget;
    auto* box = new QVBoxLayout(page);
    masseauswahl = Tabs(page, "masseauswahl");
    box->addWidget(masseauswahl);
    masseTitle = new QLabel(page);
    box->addWidget(masseTitle);
    auto* form = new QFormLayout;
    hoeheedit = CmEdit(page, "hoeheedit");
    breiteedit = CmEdit(page, "breiteedit");
    linksedit = CmEdit(page, "linksedit");
    obenedit = CmEdit(page, "obenedit");
    auto* heightRow = new QHBoxLayout;
    heightRow->addWidget(hoeheedit);
    const char* const hints[] = {"1 Plan pro Seite", "2 Pl\xE4ne pro Seite", "3 Pl\xE4ne pro Seite"};
    for (int i = 0; i < 3; ++i) {
        auto* b = Button(page, "h1", QString::number(i + 1));
        b->setObjectName(QStringLiteral("h%1").arg(i + 1));
        b->setToolTip(q(hints[i]));
        b->setMaximumWidth(28);
        heightRow->addWidget(b);
        PlansButtons[static_cast<std::size_t>(i)] = b;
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
        CellCounts[static_cast<std::size_t>(i)] = s;
        counts->addRow(q(countNames[i]), s);
    }
    auto* ok = Button(zezspzpanel, "zezspzokbutton", QStringLiteral("OK"));
    counts->addRow(ok);
    box->addWidget(zezspzpanel);
    zezspzpanel->hide();
    box->addStretch(1);

    connect(masseauswahl, &QTabBar::currentChanged, this, [this] { fillPage(); });
    connect(hoeheedit, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (m_filling)
            return;
        m_logic.applyHeight(masseauswahl->currentIndex(), v);
        fillPage();
    });
    connect(breiteedit, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (m_filling)
            return;
        m_logic.applyWidth(masseauswahl->currentIndex(), v);
        fillPage();
    });
    connect(linksedit, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (m_filling)
            return;
        m_logic.applyLeftMargin(v);
        fillPage();
    });
    connect(obenedit, &QDoubleSpinBox::valueChanged, this, [this](double v) {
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
        masseauswahl->setEnabled(false);
        zezspzpanel->show();
    });
    connect(ok, &QPushButton::clicked, this, [this] {
        m_logic.setCellCounts(CellCounts[0]->value(), CellCounts[1]->value(), CellCounts[2]->value(), CellCounts[3]->value());
        zezspzpanel->hide();
        masseauswahl->setEnabled(true);
        fillPage();
    });
    return page;
}

QWidget* Tdassi::buildLinePage()
{
    auto* page = new QWidget;
    auto* box = new QVBoxLayout(page);
    rahmenauswahl = Tabs(page, "rahmenauswahl");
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
    linfilt->installEventFilter(this);
    sform->addRow(QStringLiteral("Trennlinie nur vor:"), linfilt);
    const char* const specials[] = {"Filter: Klassenstufe", "Filter: Pause", "Filter: Mittagspause", "Filter: Tageswechsel"};
    for (int i = 0; i < 4; ++i) {
        auto* c = new QCheckBox(q(specials[i]), separatorPanel);
        SpecialFilters[static_cast<std::size_t>(i)] = c;
        sform->addRow(c);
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

    connect(rahmenauswahl, &QTabBar::currentChanged, this, [this](int tab) {
        // What was set on the old tab stays there.
        m_logic.clearSeparator();
        m_lineTab = tab;
        fillPage();
    });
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
    connect(abstandedit, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (m_filling)
            return;
        m_logic.setSeparatorGap(static_cast<WizardLineTab>(m_lineTab), v);
        fillPage();
    });
    return page;
}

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
        connect(b, &QPushButton::clicked, this, action);
        tools->addWidget(b, n / 3, n % 3);
        ++n;
    }
    edit->addLayout(tools);
    posibutton1 = new QPushButton(q("Position und -gr\xF6\xDF" "e des Textfelds ver\xE4ndern"), editpanel);
    posibutton1->setObjectName(QStringLiteral("posibutton1"));
    edit->addWidget(posibutton1);
    posipanel = new QWidget(editpanel);
    posipanel->setObjectName(QStringLiteral("posipanel"));
    auto* position = new QFormLayout(posipanel);
    position->setContentsMargins(0, 0, 0, 0);
    const char* const labels[] = {"von links (cm)", "von oben (cm)", "Breite (cm)", "H\xF6he (cm)"};
    for (int i = 0; i < 4; ++i) {
        auto* e = CmEdit(editpanel, "posi");
        e->setRange(-100, 100);
        Position[static_cast<std::size_t>(i)] = e;
        position->addRow(q(labels[i]), e);
        connect(e, &QDoubleSpinBox::valueChanged, this, [this, i](double v) {
            tvformatelement2* f = m_logic.layout().element(m_field);
            if (m_filling || m_field <= 0 || f == nullptr)
                return;
            const auto t = static_cast<std::int16_t>(std::lround(v * 100));
            switch (i) {
            case 0: f->XPos = t; break;
            case 1: f->YPos = t; break;
            case 2: f->XSizeMax = f->XSizeMin = t; break;
            default: f->YSizeMax = f->YSizeMin = t; break;
            }
            m_logic.setModified();
            RedrawPreview();
        });
    }
    xauscombo = new QComboBox(editpanel);
    xauscombo->setObjectName(QStringLiteral("xauscombo"));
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
    connect(posibutton1, &QPushButton::clicked, this, [this] {
        fillPage();
        posipanel->show();
        posipanel->raise();
    });
    connect(posiokbutton, &QPushButton::clicked, this, [this] {
        posipanel->hide();
        fillPage();
    });
    box->addWidget(editpanel);
    connect(xauscombo, &QComboBox::activated, this, [this](int i) { Align(i, -1); });
    connect(yauscombo, &QComboBox::activated, this, [this](int i) { Align(-1, i); });
    // The limits only widen or narrow the ranges of the position edits; they act while filling too.
    connect(grenzcb, &QCheckBox::toggled, this, [this](bool on) {
        m_logic.setFieldMayLeaveArea(m_field, on);
        const tvformatelement2* a = m_logic.layout().element(m_area);
        const double w = a != nullptr ? a->XSizeMax / 100.0 : 100.0, h = a != nullptr ? a->YSizeMax / 100.0 : 100.0;
        const QSignalBlocker b0(Position[0]), b1(Position[1]), b2(Position[2]), b3(Position[3]);
        Position[0]->setRange(on ? -100.0 : 0.0, on ? 100.0 : w);
        Position[1]->setRange(on ? -100.0 : 0.0, on ? 100.0 : h);
        Position[2]->setRange(0.0, on ? 100.0 : w);
        Position[3]->setRange(0.0, on ? 100.0 : h);
    });
    const auto fieldBackground = [this] {
        if (m_filling)
            return;
        m_logic.setFieldBackground(m_field, hintercb2->isChecked(), static_cast<std::uint32_t>(hintercombox2->SelectedColor()));
        fillPage();
    };
    connect(hintercb2, &QCheckBox::toggled, this, fieldBackground);
    connect(hintercombox2, &QComboBox::activated, this, fieldBackground);
    box->addStretch(1);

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
    connect(filterauswahl, &QTabBar::currentChanged, this, [this](int tab) {
        if (m_filling)
            return;
        m_filterNo = tab + 1;
        fillPage();
    });
    connect(fartbox, &QComboBox::activated, this, [this] {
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

// ---------------------------------------------------------------- steps

void Tdassi::Weiter()
{
    if (m_logic.state() == 0) {
        WizardKind kind = WizardKind::None;
        for (int i = 0; i < 4; ++i)
            if (KindButtons[static_cast<std::size_t>(i)]->isChecked())
                kind = static_cast<WizardKind>(i + 1);
        if (kind == WizardKind::None)
            return;
        if (!m_logic.chooseKind(kind)) {
            m_logic.newLayout();
            ShowWarning("Speichermangel");
            return;
        }
        m_step0->hide();
        axisLabel->setText(q(WizardAxisLabel(kind)));
        planartbox->clear();
        spaltenartbox->clear();
        for (const std::string& name : WizardAxisNames(kind)) {
            planartbox->addItem(q(name));
            spaltenartbox->addItem(q(name));
        }
        planartbox->setCurrentRow(0);
        spaltenartbox->setCurrentRow(0);
        spaltenartbox->setVisible(kind == WizardKind::Table);
        m_step1->show();
        Image1->show();
        RedrawPreview();
    } else if (m_logic.state() == 1) {
        const auto letterOf = [](QListWidget* list) {
            const int position = list->currentItem() == nullptr
                                     ? -1
                                     : FindSelectionTypeByName(SelectionTypeTable(), platform::fromQString(list->currentItem()->text()));
            return position > 0 ? SelectionTypeTable()[position - 1].letter : '-';
        };
        m_logic.chooseAxes(letterOf(planartbox), letterOf(spaltenartbox));
        m_step1->hide();
        enterState2();
    }
    updateMenus();
    m_logic.setModified();
}

void Tdassi::enterState2()
{
    m_step0->hide();
    m_step1->hide();
    Button1->hide();
    Button2->hide();
    Image1->show();
    updateTabLists();
    Seite3->show();
    fillPage();
}

void Tdassi::Abbruch()
{
    m_logic.newLayout();
    m_finished = true;
    done(QDialog::Rejected);
}

void Tdassi::updateTitle()
{
    const std::string name = m_logic.layout().Name.empty() ? CurrentLayoutFileName : m_logic.layout().Name;
    setWindowTitle(CurrentLayoutFileName.empty() ? q(kWizardCaption) : q(std::string(kWizardCaption) + "    " + name));
}

void Tdassi::updateMenus()
{
    const int state = m_logic.state();
    m_helpPage = state == 0   ? "k_druckformatassistent_ueberblick.html#art"
                 : state == 1 ? "k_druckformatassistent_ueberblick.html#grob"
                              : "k_druckformatassistent_ueberblick.html#details";
    Druckformatspeichern1->setEnabled(state == 2);
    Vorschau1->setEnabled(state == 2);
    for (QAction* a : Ende)
        a->setEnabled(state == 2);
    Ansicht->menuAction()->setVisible(state >= 1);
    Spalte->menuAction()->setVisible(state >= 1 && m_logic.kind() == WizardKind::List);
    Standardfelder->menuAction()->setVisible(state == 2 && page() == WizardPage::Contents);
}

void Tdassi::updateTabLists()
{
    SetTabs(Inhalteauswahl, m_logic.contentTabs());
    SetTabs(masseauswahl, m_logic.sizeTabs());
    const std::size_t columns = m_logic.roles().listColumns.size();
    spalteloeschen->setEnabled(columns > 1);
    neuespalte->setEnabled(columns < static_cast<std::size_t>(kWizardColumnCapacity));
}

WizardPage Tdassi::page() const { return static_cast<WizardPage>(std::max(0, Seite3->currentIndex())); }

void Tdassi::ShowPage(WizardPage p) { Seite3->setCurrentIndex(static_cast<int>(p)); }

// ---------------------------------------------------------------- pages

void Tdassi::fillPage()
{
    if (m_logic.state() != 2 || m_filling)
        return;
    m_filling = true;
    const WizardPage p = page();
    const char* const help[] = {"k_druckformatassistent_ueberblick.html#mass", "k_druckformatassistent_ueberblick.html#rahmen",
                                "k_druckformatassistent_ueberblick.html#inhalt", "k_druckformatassistent_ueberblick.html#filter",
                                "k_druckformatassistent_ueberblick.html#hintergrund"};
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
    RedrawPreview();
}

void Tdassi::fillSizes()
{
    const WizardSizePage s = m_logic.sizePage(masseauswahl->currentIndex());
    masseTitle->setText(q(s.title));
    const auto row = [](QDoubleSpinBox* e, const WizardSizeRow& r) {
        e->setEnabled(r.shown);
        if (r.shown) {
            e->setRange(r.minimum, std::max(r.minimum, r.maximum));
            e->setValue(r.value);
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
    if (!s.multiple && zezspzpanel->isVisible()) {
        zezspzpanel->hide();
        masseauswahl->setEnabled(true);
    }
}

Rahmenlinie Tdassi::currentLine() const
{
    Rahmenlinie line;
    line.Width = static_cast<std::int16_t>(std::lround(linienstaerke->value() * 10));
    line.Color = static_cast<std::uint32_t>(linienfarbe->SelectedColor());
    line.Style = static_cast<std::uint8_t>(std::max(0, linienart->SelectedLTyp()));
    return line;
}

void Tdassi::applyLine() { m_logic.applyLine(static_cast<WizardLineTab>(m_lineTab), currentLine()); }

void Tdassi::fillLines()
{
    const auto tab = static_cast<WizardLineTab>(m_lineTab);
    const bool separators = tab == WizardLineTab::Rows || (tab == WizardLineTab::Columns && m_logic.kind() != WizardKind::List);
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
    linienstaerke->setValue(line.Width / 10.0);
    linienfarbe->SetSelectedColor(static_cast<Color>(line.Color));
    linienart->SetSelectedLTyp(line.Style);
    if (hasSeparator) {
        const tvformatelement2& s = *m_logic.layout().element(m_logic.separator());
        linfilt->setText(q(DescribeSelection(m_plan, s.Filter, s.Sort)));
        abstandedit->setValue((tab == WizardLineTab::Rows ? s.YSizeMin : s.XSizeMin) / 10.0);
        const std::vector<std::int16_t> offered = m_logic.separatorSpecialFilters();
        for (int i = 0; i < 4; ++i) {
            const auto bit = static_cast<std::int16_t>(1 << i);
            QCheckBox* c = SpecialFilters[static_cast<std::size_t>(i)];
            c->setVisible(std::find(offered.begin(), offered.end(), bit) != offered.end());
            c->setChecked((s.YNach & bit) != 0);
        }
        hintercbl->setChecked(s.BackStyle == kBackNone);
        hintercomboxl->setVisible(s.BackStyle != kBackNone);
        hintercomboxl->SetSelectedColor(static_cast<Color>(s.BackColor));
    }
    // The sample line.
    QImage sample(std::max(60, Detail->parentWidget() ? Detail->parentWidget()->width() - 4 : 200), 40, QImage::Format_RGB32);
    DrawBorderSample(sample, line, logicalDpiX());
    m_detail = sample;
    Detail->setPixmap(QPixmap::fromImage(m_detail));
    Detail->resize(m_detail.size());
}

void Tdassi::fillContents()
{
    const int tab = Inhalteauswahl->currentIndex();
    const bool list = m_logic.kind() == WizardKind::List;
    neuespalte->setVisible(list && tab >= 4 && tab % 2 == 0);
    spalteloeschen->setVisible(list && tab >= 4 && tab % 2 == 0);
    m_area = m_logic.contentArea(tab);
    const std::vector<int> fields = m_logic.textFields(m_area);
    nextbutton1->setEnabled(fields.size() >= 2);
    vorbutton1->setEnabled(fields.size() >= 2);
    m_fieldNo = std::clamp(m_fieldNo, 1, std::max<int>(1, static_cast<int>(fields.size())));
    std::string suffix;
    if (!fields.empty()) {
        m_field = fields[static_cast<std::size_t>(m_fieldNo - 1)];
        suffix = " des " + std::to_string(m_fieldNo) + ". Textes im " + m_logic.contentAreaWord(tab);
        const tvformatelement2& f = *m_logic.layout().element(m_field);
        inhaltedit->setText(q(TranslateFieldCodes(f.Inhalt, true)));
        inhaltedit->setModified(false);
        const std::array<double, 4> values = {f.XPos / 100.0, f.YPos / 100.0, f.XSizeMax / 100.0, f.YSizeMax / 100.0};
        grenzcb->setChecked(m_logic.fieldMayLeaveArea(m_field));
        emit grenzcb->toggled(grenzcb->isChecked()); // the ranges first, then the values
        for (std::size_t i = 0; i < 4; ++i)
            Position[i]->setValue(values[i]);
        xauscombo->setCurrentIndex(std::min(2, f.PosBezug & 3));
        yauscombo->setCurrentIndex(std::min(2, (f.PosBezug >> 2) & 3));
        hintercb2->setChecked(f.BackStyle == kBackNone);
        hintercombox2->setVisible(f.BackStyle != kBackNone);
        hintercombox2->SetSelectedColor(static_cast<Color>(f.BackColor));
    } else {
        m_field = 0;
    }
    editpanel->setVisible(m_field > 0);
    loeschbutton1->setEnabled(m_field > 0);
    Label14->setText(q("Inhalt" + suffix));
    // The standard fields the current field may take.
    Standardfelder->clear();
    for (const std::string& name : m_logic.standardFields(m_field))
        Standardfelder->addAction(q(name), this, [this, name] {
            if (m_logic.applyStandardField(m_field, name))
                fillPage();
        });
    Standardfelder->setEnabled(!Standardfelder->isEmpty());
}

void Tdassi::fillFilters()
{
    const std::vector<int> filters = m_logic.filters();
    std::vector<std::string> names;
    for (std::size_t k = 1; k <= filters.size(); ++k)
        names.push_back(std::to_string(k) + ". Filter");
    SetTabs(filterauswahl, names);
    m_filterNo = std::clamp(m_filterNo, 1, std::max<int>(1, static_cast<int>(filters.size())));
    filterloeschen->setEnabled(!filters.empty());
    fartbox->setVisible(!filters.empty());
    filtedit->setVisible(!filters.empty());
    if (!filters.empty()) {
        filterauswahl->setCurrentIndex(m_filterNo - 1);
        const tvformatelement2& f = *m_logic.layout().element(filters[static_cast<std::size_t>(m_filterNo - 1)]);
        filtedit->setText(q(DescribeSelection(m_plan, f.Filter, f.Sort)));
        fartbox->setCurrentIndex(fartbox->findText(q(SelectionTypeName(SelectionTypeTable(), f.Sort)), Qt::MatchExactly));
    }
}

void Tdassi::fillBackground()
{
    const auto tab = static_cast<WizardBackTab>(hinterauswahl->currentIndex());
    hintertitel->setText(q(m_logic.backgroundTitle(tab)));
    const int element = m_logic.backgroundElement(tab);
    m_area = element;
    if (const tvformatelement2* e = m_logic.layout().element(element); e != nullptr && element > 0) {
        hintercb->setChecked(e->BackStyle == kBackNone);
        hintercombox->setVisible(e->BackStyle != kBackNone);
        hintercombox->SetSelectedColor(static_cast<Color>(e->BackColor));
    }
}

void Tdassi::commitText()
{
    if (m_field > 0 && inhaltedit->isModified()) {
        m_logic.setText(m_field, TranslateFieldCodes(platform::fromQString(inhaltedit->text()), false));
        inhaltedit->setModified(false);
    }
}

// ---------------------------------------------------------------- drawing

void Tdassi::RedrawPreview()
{
    if (m_logic.state() == 0) {
        Image1->hide();
        return;
    }
    m_boxes = m_logic.layoutPreview(m_scale);
    const QSize size(std::max(1, PageMetrics.PaperWidth / m_scale), std::max(1, PageMetrics.PaperHeight / m_scale));
    // The page as the printout shows it, from a copy so that the wizard's layout keeps its words.
    tdruckformat2 copy = m_logic.layout();
    PrintPreviewLogic preview;
    preview.Start(copy);
    PrintRun run{m_plan};
    QtPreviewOutput output(size, PageMetrics);
    bool oversized = false;
    RenderPreviewPage(run, output.canvas(), copy, oversized);
    m_overview = output.finish();
    if (m_overview.isNull())
        m_overview = QImage(size, QImage::Format_RGB32);
    QPainter p(&m_overview);
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(0, 0, size.width() - 1, size.height() - 1);
    const WizardPreviewBox root = m_boxes.empty() ? WizardPreviewBox{} : m_boxes[0];
    p.setPen(QPen(Qt::lightGray, 1));
    p.drawLine(0, root.top, size.width(), root.top);
    p.drawLine(0, root.bottom, size.width(), root.bottom);
    p.drawLine(root.left, 0, root.left, size.height());
    p.drawLine(root.right, 0, root.right, size.height());
    const auto box = [this](int i) {
        return i > 0 && static_cast<std::size_t>(i) < m_boxes.size() ? m_boxes[static_cast<std::size_t>(i)] : WizardPreviewBox{};
    };
    const auto frame = [&p](const QColor& colour, int l, int t, int r, int b) {
        p.setPen(QPen(colour, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(QPoint(l, t), QPoint(r, b)));
    };
    // The part the page edits.
    if (m_logic.state() == 2 && m_logic.hasSkeleton()) {
        const WizardRoles& r = m_logic.roles();
        if (page() == WizardPage::Sizes) {
            const int tab = masseauswahl->currentIndex();
            const int e = tab == 0 ? r.outer : tab == 1 ? r.head : tab == 2 ? r.tail : tab == 3 ? r.grid : m_logic.sizePage(tab).element;
            const WizardPreviewBox b = box(e);
            if (tab == 3)
                frame(Qt::green, b.left, b.top, b.splitX, b.splitY);
            else
                frame(Qt::green, b.left, b.top, b.right, b.bottom);
        } else if (page() == WizardPage::Lines) {
            const WizardPreviewBox b = box(m_logic.lineElement(static_cast<WizardLineTab>(m_lineTab)));
            frame(Qt::red, b.left, b.top, b.right, b.bottom);
        } else if (page() == WizardPage::Contents || page() == WizardPage::Backgrounds) {
            // A grid shows its head field, a column head its head cell, a row head its head column.
            const WizardPreviewBox b = box(m_area);
            const tvformatelement2* a = m_logic.layout().element(m_area);
            const std::uint8_t kind = a != nullptr ? a->Art : 0;
            const WizardPreviewBox g = box(r.grid);
            if (kind == kArtTabelle || kind == kArtListe)
                frame(Qt::red, b.left, b.top, b.splitX, b.splitY);
            else if (kind == kArtSpaltenkopf)
                frame(Qt::red, b.left, g.top, b.right, g.splitY);
            else if (kind == kArtZeilenkopf)
                frame(Qt::red, g.left, b.top, g.splitX, b.bottom);
            else if (m_area > 0)
                frame(Qt::red, b.left, b.top, b.right, b.bottom);
            drawDetail(m_area);
        }
    }
    p.end();
    Image1->setPixmap(QPixmap::fromImage(m_overview));
    Image1->resize(m_overview.size());
    Image1->show();
}

void Tdassi::drawDetail(int area)
{
    const tvformatelement2* a = m_logic.layout().element(area);
    if (a == nullptr || area <= 0)
        return;
    const double base = 254.0 / std::max(1, logicalDpiX());
    double zoom = 1.0;
    const QWidget* host = Detail->parentWidget();
    const int bw = std::max(40, host ? host->width() - 4 : 400), bh = std::max(40, host ? host->height() - 4 : 100);
    if (m_detailMax && a->XSizeMax > 0 && a->YSizeMax > 0)
        zoom = static_cast<double>(bh) * a->XSizeMax < static_cast<double>(bw) * a->YSizeMax ? a->YSizeMax / base / bh
                                                                                            : a->XSizeMax / base / bw;
    m_detailScale = base * zoom;
    const int w = std::max(1, static_cast<int>(std::lround(a->XSizeMax / m_detailScale)));
    const int h = std::max(1, static_cast<int>(std::lround(a->YSizeMax / m_detailScale)));
    m_detail = QImage(w + 1, h + 1, QImage::Format_RGB32);
    m_detail.fill(Qt::white);
    QPainter p(&m_detail);
    const auto fill = [&](const tvformatelement2& e, QRect r) {
        if (e.BackStyle != kBackNone && e.BackColor < kBackColorSubject)
            p.fillRect(r, QColorFromRgbValue(e.BackColor));
    };
    fill(*a, QRect(0, 0, w, h));
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(0, 0, w, h);
    std::vector<int> fields = m_logic.textFields(area);
    // The current field is drawn last, on top.
    std::stable_partition(fields.begin(), fields.end(), [this](int f) { return f != m_field; });
    for (int f : fields) {
        const tvformatelement2& e = *m_logic.layout().element(f);
        const QRect r(static_cast<int>(std::lround(e.XPos / m_detailScale)), static_cast<int>(std::lround(e.YPos / m_detailScale)),
                      static_cast<int>(std::lround(e.XSizeMax / m_detailScale)), static_cast<int>(std::lround(e.YSizeMax / m_detailScale)));
        fill(e, r);
        QFont font = FontOf(e, zoom);
        p.setFont(font);
        const QString text = q(TranslateFieldCodes(e.Inhalt, true));
        QRect need = p.fontMetrics().boundingRect(text);
        if ((e.W_art & kWartTextgroesseVerringern) && (need.width() > r.width() || need.height() > r.height()) && need.width() > 0
            && need.height() > 0) {
            const double f1 = static_cast<double>(r.height()) / need.height();
            const double f2 = static_cast<double>(r.width()) / need.width();
            font.setPointSizeF(std::max(1.0, font.pointSizeF() * std::min(f1, f2)));
            p.setFont(font);
        }
        int align = 0;
        align |= (e.PosBezug & 3) == 1 ? Qt::AlignRight : (e.PosBezug & 3) == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
        align |= ((e.PosBezug >> 2) & 3) == 1 ? Qt::AlignBottom : ((e.PosBezug >> 2) & 3) == 2 ? Qt::AlignVCenter : Qt::AlignTop;
        p.setPen(QColorFromRgbValue(e.FontColor & 0xFFFFFF));
        p.setClipRect(r);
        p.drawText(r, align, text);
        p.setClipping(false);
        p.setPen(QPen(f == m_field ? QColor(Qt::cyan) : QColor(Qt::lightGray), 1));
        p.drawRect(r);
    }
    // A millimetre ruler along the top and left.
    p.setPen(QPen(Qt::red, 1));
    for (int mm = 0; mm * 10 <= a->XSizeMax; ++mm) {
        const int x = static_cast<int>(std::lround(mm * 10 / m_detailScale));
        p.drawLine(x, 0, x, mm % 10 == 0 ? 8 : mm % 5 == 0 ? 6 : 3);
    }
    for (int mm = 0; mm * 10 <= a->YSizeMax; ++mm) {
        const int y = static_cast<int>(std::lround(mm * 10 / m_detailScale));
        p.drawLine(0, y, mm % 10 == 0 ? 8 : mm % 5 == 0 ? 6 : 3, y);
    }
    p.end();
    Detail->setPixmap(QPixmap::fromImage(m_detail));
    Detail->resize(m_detail.size());
}

// ---------------------------------------------------------------- mouse

void Tdassi::overviewMove(int x, int y)
{
    const auto [name, element] = m_logic.overviewHit(m_boxes, x, y);
    m_hover = element;
    Image1->setToolTip(q(name));
}

void Tdassi::overviewDoubleClick()
{
    if (m_hover < 1 || m_logic.state() != 2)
        return;
    const WizardRoles& r = m_logic.roles();
    const bool list = m_logic.kind() == WizardKind::List;
    int column = 0, columnCell = 0;
    for (std::size_t k = 0; k < r.listColumns.size(); ++k) {
        if (r.listColumns[k] == m_hover)
            column = static_cast<int>(k) + 1;
        if (FindChildElement(m_logic.layout(), r.listColumns[k], r.listColumns[k], kArtTabellenfeld) == m_hover)
            columnCell = static_cast<int>(k) + 1;
    }
    const int firstCell = FindChildElement(m_logic.layout(), r.grid, r.grid, kArtTabellenfeld);
    switch (page()) {
    case WizardPage::Contents: {
        commitText();
        int tab = -1;
        if (m_hover == r.head) tab = 0;
        else if (m_hover == r.tail) tab = 1;
        else if (m_hover == r.grid) tab = 2;
        else if (m_hover == r.rowHeader) tab = 3;
        else if (!list && m_hover == r.columnHeader) tab = 4;
        else if (!list && m_hover == firstCell) tab = 5;
        else if (list && column > 0) tab = 2 * column + 2;
        else if (list && columnCell > 0) tab = 2 * columnCell + 3;
        if (tab >= 0)
            Inhalteauswahl->setCurrentIndex(tab);
        break;
    }
    case WizardPage::Sizes: {
        int tab = -1;
        if (m_hover == r.head) tab = 1;
        else if (m_hover == r.tail) tab = 2;
        else if (m_hover == r.grid) tab = 3;
        else if (!list && m_hover == firstCell) tab = 4;
        else if (list && columnCell > 0) tab = columnCell + 3;
        if (tab >= 0)
            masseauswahl->setCurrentIndex(tab);
        break;
    }
    case WizardPage::Backgrounds: {
        int tab = -1;
        if (m_hover == r.head) tab = 1;
        else if (m_hover == r.tail) tab = 2;
        else if (m_hover == r.grid) tab = 3;
        else if (m_hover == r.rowHeader) tab = 4;
        else if ((!list && m_hover == r.columnHeader) || column > 0) tab = 5;
        else if ((!list && m_hover == firstCell) || columnCell > 0) tab = 6;
        if (tab >= 0)
            hinterauswahl->setCurrentIndex(tab);
        break;
    }
    default: break;
    }
    fillPage();
}

void Tdassi::detailMove(int x, int y, bool dragging)
{
    if (page() != WizardPage::Contents)
        return;
    if (m_dragging && dragging && m_grab > 0) {
        m_logic.dragEdge(m_grab, m_grabMode, m_detailScale, x, y, m_detail.width(), m_detail.height());
        fillPage();
        return;
    }
    const auto [field, mode] = m_logic.detailHit(m_logic.textFields(m_area), m_field, m_detailScale, x, y);
    m_grab = field;
    m_grabMode = mode;
    Detail->setCursor(mode == kGrabLeft || mode == kGrabRight ? Qt::SplitHCursor
                      : mode == kGrabTop || mode == kGrabBottom ? Qt::SplitVCursor
                                                                : Qt::ArrowCursor);
}

void Tdassi::detailPress(int x, int y)
{
    detailMove(x, y, false);
    if (m_grab <= 0)
        return;
    if (m_grabMode == kGrabInside && m_grab != m_field) {
        // A click inside another field chooses it rather than dragging it.
        commitText();
        const std::vector<int> fields = m_logic.textFields(m_area);
        const auto found = std::find(fields.begin(), fields.end(), m_grab);
        m_fieldNo = found == fields.end() ? 1 : static_cast<int>(found - fields.begin()) + 1;
        m_grabMode = 0;
        fillPage();
        return;
    }
    m_dragging = true;
}

// ---------------------------------------------------------------- page commands

void Tdassi::ChooseContentTab(int tab) { Inhalteauswahl->setCurrentIndex(tab); }

void Tdassi::StepTextField(int by)
{
    commitText();
    const int count = static_cast<int>(m_logic.textFields(m_area).size());
    if ((by > 0 && m_fieldNo < count) || (by < 0 && m_fieldNo >= 2))
        m_fieldNo += by;
    fillPage();
}

void Tdassi::NewTextField()
{
    commitText();
    const int area = m_logic.contentArea(Inhalteauswahl->currentIndex());
    const bool had = m_field > 0;
    if (m_logic.newTextField(area, had ? m_field : 0) > 0) {
        m_fieldNo = had ? m_fieldNo + 1 : static_cast<int>(m_logic.textFields(m_logic.contentArea(Inhalteauswahl->currentIndex())).size());
        updateTabLists();
    }
    fillPage();
    inhaltedit->setFocus();
}

void Tdassi::DeleteTextField()
{
    if (m_field <= 0)
        return;
    m_logic.deleteTextField(m_field);
    m_field = 0;
    updateTabLists();
    fillPage();
}

void Tdassi::InsertField(bool condition)
{
    if (m_field <= 0)
        return;
    std::string text;
    if (AskFieldText(this, GetAllowedFieldLetters(m_logic.layout(), m_field, false), condition ? 6 : 5, text))
        InsertAtCursor(*inhaltedit, text);
    inhaltedit->setModified(true);
    commitText();
    RedrawPreview();
    inhaltedit->setFocus();
}

void Tdassi::ChangeFont()
{
    tvformatelement2* e = m_logic.layout().element(m_field);
    if (m_field <= 0 || e == nullptr)
        return;
    commitText();
    if (!ChooseElementFont(this, *e))
        return;
    m_logic.setModified();
    fillPage();
}

QDoubleSpinBox* WizardLengthEdit(QWidget* parent, const char* name) { return CmEdit(parent, name); }

ElementFontDialog::ElementFontDialog(const tvformatelement2& element, QWidget* owner)
    : QFontDialog(FontOf(element, 1.0), owner)
{
    setObjectName(QStringLiteral("FontDialog1"));
    setOption(QFontDialog::DontUseNativeDialog);
    m_colour = new TColorComboBox(this);
    m_colour->setObjectName(QStringLiteral("FontColorBox"));
    m_colour->SetSelectedColor(static_cast<Color>(element.FontColor));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Farbe:"), this));
    row->addWidget(m_colour, 1);
    // The colour sits with the other effects (strike-out, underline) when the dialog has them.
    QGroupBox* effects = nullptr;
    for (QGroupBox* box : findChildren<QGroupBox*>())
        if (!effects && box->findChild<QCheckBox*>() && qobject_cast<QBoxLayout*>(box->layout()))
            effects = box;
    if (effects) {
        qobject_cast<QBoxLayout*>(effects->layout())->addLayout(row);
    } else if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        grid->addLayout(row, grid->rowCount(), 0, 1, grid->columnCount());
    } else if (auto* box = qobject_cast<QBoxLayout*>(layout())) {
        box->addLayout(row);
    }
}

std::uint32_t ElementFontDialog::chosenColour() const { return static_cast<std::uint32_t>(m_colour->SelectedColor()); }

bool ChooseElementFont(QWidget* owner, tvformatelement2& element)
{
    ElementFontDialog dialog(element, owner);
    if (platform::dialogs().modal({"FontDialog1", &dialog, [&dialog] { return dialog.exec(); }}) != QDialog::Accepted)
        return false;
    const QFont f = dialog.currentFont();
    element.FontName = platform::fromQString(f.family()).substr(0, 32);
    element.FontSize = static_cast<std::int16_t>(std::lround(f.pointSizeF()));
    element.FontStyle = static_cast<std::uint8_t>((f.bold() ? kFontBold : 0) | (f.italic() ? kFontItalic : 0)
                                                  | (f.underline() ? kFontUnderline : 0) | (f.strikeOut() ? kFontStrikeOut : 0));
    element.FontColor = dialog.chosenColour();
    return true;
}

void Tdassi::Arrange(int mode)
{
    commitText();
    if (mode == 1)
        m_logic.fillAreaWidth(m_field);
    else
        m_logic.arrangeTextFields(m_logic.contentArea(Inhalteauswahl->currentIndex()), mode);
    updateTabLists();
    fillPage();
}

void Tdassi::Align(int horizontal, int vertical)
{
    m_logic.setAlignment(m_field, horizontal, vertical);
    fillPage();
}

void Tdassi::NewColumn(bool atEnd)
{
    commitText();
    const int column = atEnd ? m_logic.appendColumn() : m_logic.insertColumnAfter(m_area);
    if (column <= 0)
        return;
    m_field = 0;
    updateTabLists();
    if (Seite3->isVisible() || m_logic.state() == 2) {
        const std::vector<int>& columns = m_logic.roles().listColumns;
        const auto at = std::find(columns.begin(), columns.end(), column);
        if (at != columns.end() && page() == WizardPage::Contents)
            Inhalteauswahl->setCurrentIndex(2 * static_cast<int>(at - columns.begin() + 1) + 2);
        fillPage();
    } else {
        RedrawPreview();
    }
}

void Tdassi::DeleteColumn()
{
    commitText();
    if (!m_logic.deleteColumn(m_field > 0 ? m_field : m_area))
        return;
    m_field = 0;
    updateTabLists();
    fillPage();
}

void Tdassi::NewFilter()
{
    if (m_logic.newFilter())
        m_filterNo = 1;
    fillPage();
}

void Tdassi::DeleteFilter()
{
    m_logic.deleteFilter(m_filterNo);
    fillPage();
}

void Tdassi::EditFilter()
{
    const std::vector<int> filters = m_logic.filters();
    if (m_filterNo < 1 || static_cast<std::size_t>(m_filterNo) > filters.size())
        return;
    tvformatelement2& f = *m_logic.layout().element(filters[static_cast<std::size_t>(m_filterNo - 1)]);
    if (f.Sort != '-' && SelectByLetterCode(this, m_plan, f.Filter, f.Sort)) {
        m_logic.setModified();
        fillPage();
    }
}

void Tdassi::NextSeparator()
{
    applyLine();
    m_logic.nextSeparator(static_cast<WizardLineTab>(m_lineTab));
    fillPage();
}

void Tdassi::BackToNormalLine()
{
    applyLine();
    m_logic.clearSeparator();
    fillPage();
}

void Tdassi::EditSeparatorRows()
{
    const int s = m_logic.separator();
    if (s <= 0)
        return;
    tvformatelement2& e = *m_logic.layout().element(s);
    if ((e.YNach & 15) != 0) {
        QApplication::beep(); // the special filters decide the rows
    } else if (SelectByLetterCode(this, m_plan, e.Filter, e.Sort)) {
        m_logic.setModified();
    }
    applyLine();
    fillPage();
}

// ---------------------------------------------------------------- menu

void Tdassi::Save()
{
    if (m_logic.state() != 2)
        return;
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Druckformate (*.ft)"));
    dialog.setDefaultSuffix(QStringLiteral("ft"));
    if (!CurrentLayoutFileName.empty())
        dialog.selectFile(q(CurrentLayoutFileName));
    if (platform::dialogs().modal({"SaveDialog1", &dialog, [&dialog] { return dialog.exec(); }}) != QDialog::Accepted
        || dialog.selectedFiles().isEmpty())
        return;
    commitText();
    if (!m_logic.save(PathFromSettingsText(platform::fromQString(dialog.selectedFiles().first()))))
        ShowWarning("Das Druckformat konnte nicht gespeichert werden");
    updateTitle();
    fillPage();
}

void Tdassi::Open()
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Druckformate (*.ft)"));
    if (!CurrentLayoutFileName.empty())
        dialog.selectFile(q(CurrentLayoutFileName));
    if (platform::dialogs().modal({"OpenDialog1", &dialog, [&dialog] { return dialog.exec(); }}) == QDialog::Accepted
        && !dialog.selectedFiles().isEmpty()) {
        m_field = 0;
        m_area = 0;
        if (m_logic.open(PathFromSettingsText(platform::fromQString(dialog.selectedFiles().first())))) {
            SetPrinterOrientationForLayout(*m_logic.layout().element(0));
            enterState2();
        } else {
            NewLayout();
            ShowWarning(kWizardCannotEdit);
        }
    }
    updateTitle();
    updateMenus();
}

void Tdassi::NewLayout()
{
    m_logic.newLayout();
    m_field = m_area = m_hover = m_grab = m_grabMode = 0;
    m_fieldNo = m_filterNo = 1;
    Image1->hide();
    Detail->hide();
    m_step1->hide();
    Seite3->hide();
    m_step0->show();
    Button1->show();
    Button2->show();
    updateTitle();
    updateMenus();
}

void Tdassi::End(WizardHandover how)
{
    if (m_caller == nullptr || m_target < 0 || m_logic.state() != 2)
        return;
    commitText();
    // The layout would go in half: it stays in the wizard, which says so and stays open.
    if (!m_logic.handOver(how, *m_caller, m_target)) {
        ShowWarning(kWizardNothingInserted);
        return;
    }
    m_finished = true;
    m_logic.setModified(false); // handed over: nothing is lost by closing
    done(QDialog::Accepted);
}

void Tdassi::Preview()
{
    if (m_logic.state() != 2)
        return;
    commitText();
    auto* preview = new Tdvor(this, m_logic.layout(), m_plan);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setWindowModality(Qt::ApplicationModal);
    preview->show();
}

void Tdassi::PrinterSetup()
{
    tvformatelement2& root = *m_logic.layout().element(0);
    const PageMetricsRecord before = PageMetrics;
    SetUpProgramPrinter(this);
    ReadPrinterMetrics();
    const bool turned = (before.PaperWidth > before.PaperHeight) != (PageMetrics.PaperWidth > PageMetrics.PaperHeight);
    AdjustRootToPrinter(root, before, PageMetrics, turned);
    FitWizardSkeletonToRoot(m_logic.layout(), m_logic.roles());
    m_logic.setModified();
    m_logic.state() == 2 ? fillPage() : RedrawPreview();
}

void Tdassi::PageSetup()
{
    commitText();
    if (EditPageSetup(this, *m_logic.layout().element(0)))
        m_logic.setModified();
    FitWizardSkeletonToRoot(m_logic.layout(), m_logic.roles());
    if (m_logic.state() >= 1)
        m_logic.state() == 2 ? fillPage() : RedrawPreview();
}

void Tdassi::Zoom(int step)
{
    m_scale = std::clamp(m_scale + step, 2, 100);
    if (m_logic.state() != 0)
        RedrawPreview();
}

bool Tdassi::askToSave()
{
    if (m_logic.modified() && ConfirmYesNo(kWizardSaveQuestion))
        Save();
    return true;
}

bool Tdassi::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        ShowManualTopic(m_helpPage);
        return true;
    }
    return FormWindow<QDialog>::event(event);
}

bool Tdassi::eventFilter(QObject* watched, QEvent* event)
{
    // Double clicks on the read-only filter texts open the selection.
    if (event->type() == QEvent::MouseButtonDblClick && watched == linfilt) {
        EditSeparatorRows();
        return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick && watched == filtedit) {
        EditFilter();
        return true;
    }
    return FormWindow<QDialog>::eventFilter(watched, event);
}

void Tdassi::reject()
{
    if (!m_finished) {
        m_finished = true;
        commitText();
        askToSave();
        if (MainIniFile)
            SaveFormPlacement(*MainIniFile, *this, kWizardSection);
    }
    FormWindow<QDialog>::reject();
}

void ShowLayoutWizard(QWidget* owner, tdaten2& plan)
{
    const PageMetricsRecord saved = PageMetrics;
    Tdassi wizard(owner, plan);
    platform::dialogs().modal({kWizardFormName, &wizard, [&wizard] { return wizard.exec(); }});
    // A printer turned inside the wizard is turned back.
    if ((saved.PaperWidth > saved.PaperHeight) != (PageMetrics.PaperWidth > PageMetrics.PaperHeight)) {
        tvformatelement2 root;
        root.XSizeMax = saved.PaperWidth;
        root.YSizeMax = saved.PaperHeight;
        SetPrinterOrientationForLayout(root);
    }
}

} // namespace korva
