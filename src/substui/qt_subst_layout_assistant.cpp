/*
 * Edits a print layout section by section, next to a drawn overview of the page. m_logic holds the
 * layout and the selected section, column and zoom, while the widgets only mirror them. A typical
 * action commits pending texts, changes the logic and calls afterChange, which rebuilds the
 * section tabs, refills the pages through ShowSection and redraws the overview. During a refill
 * m_filling stops the widgets' own signals from being taken for edits. Sections are numbered from
 * 1 and tabs from 0, so the code converts at each crossing. The current file name is shared with
 * the printing code through printingServices().
 */
#include "substui/qt_subst_layout_assistant.h"

#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/message_boxes.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"
#include "planviews/qt_manual_key.h"
#include "planviews/qt_manual_window.h"
#include "planviews/qt_plan_fonts.h"
#include "platform/dialog_service.h"
#include "platform/qt_colors.h"
#include "platform/qt_text.h"
#include "printing/field_codes.h"
#include "printing/layout_file.h"
#include "printing/layout_fitting.h"
#include "printing/page_metrics.h"
#include "printing/printing_services.h"
#include "printing/qt_layout_wizard.h"
#include "printing/qt_field_dialog.h"
#include "printing/qt_line_dialog.h"
#include "printing/qt_page_setup_dialog.h"
#include "substdata/day_records.h"
#include "substui/dremola2_session.h"
#include "substui/qt_day_print.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace korva {

namespace {

QString qText(const std::string& text) { return platform::toQString(text); }

QColor colourOf(std::uint32_t colour) { return platform::toQColor(colour); }

// Any value outside 1 to 4, 0 included, gives a solid line, so an unknown stored style can still
// be drawn.
Qt::PenStyle penStyleOf(std::int16_t style)
{
    switch (style) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
    }
}

// A line of w tenths of a millimetre on a screen of the given resolution; no line for 0.
int linePixels(int width, int dpi) { return width <= 0 ? 0 : (width * dpi + 253) / 254; }

// The width is rounded up to whole pixels, so that a thin line does not vanish. At 96 dpi a width
// of 1 gives (96 + 253) / 254 = 1 pixel and a width of 5 gives (480 + 253) / 254 = 2.
QPixmap lineSample(const Rahmenlinie& line, int dpi)
{
    QPixmap pixmap(120, 16);
    pixmap.fill(Qt::white);
    const int w = linePixels(line.Width, dpi);
    // Without this test a width of 0 would still be drawn, because Qt treats a pen of width 0 as a
    // one-pixel line. The sample stays white instead.
    if (w > 0) {
        QPainter p(&pixmap);
        p.setPen(QPen(colourOf(line.Color), w, penStyleOf(line.Style)));
        p.drawLine(4, 8, 116, 8);
    }
    return pixmap;
}

// The glyph of an alignment button: where the text goes in its box.
QString alignmentGlyph(std::uint16_t posBezug)
{
    static const char* const rows[3][3] = {{"\xE2\x86\x96", "\xE2\x86\x91", "\xE2\x86\x97"},
                                           {"\xE2\x86\x90", "\xC2\xB7", "\xE2\x86\x92"},
                                           {"\xE2\x86\x99", "\xE2\x86\x93", "\xE2\x86\x98"}};
    // The two low bits choose the column and the next two the row. Zero is the first place, 2 or 8
    // the middle one, anything else the last. For posBezug 10, 10 & 3 = 2 gives h = 1 and 10 & 12
    // = 8 gives v = 1, the centre.
    const int h = (posBezug & 3) == 0 ? 0 : (posBezug & 3) == 2 ? 1 : 2;
    const int v = (posBezug & 12) == 0 ? 0 : (posBezug & 12) == 8 ? 1 : 2;
    return QString::fromUtf8(rows[v][h]);
}

} // namespace

// ---------------------------------------------------------------- overview

SubstAssistantOverview::SubstAssistantOverview(Tv_dassi& assistant)
    : QLabel(nullptr)
    , m_assistant(assistant)
{
    setObjectName(QStringLiteral("Image1"));
    // Without tracking, Qt reports moves only while a button is held, and the hint would not
    // follow the pointer.
    setMouseTracking(true);
    // The picture starts at the label's top left corner, so mouse positions in the label are
    // picture coordinates and need no offset.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void SubstAssistantOverview::mouseMoveEvent(QMouseEvent* event)
{
    m_assistant.OverviewMove(event->position().toPoint().x(), event->position().toPoint().y());
    QLabel::mouseMoveEvent(event);
}

void SubstAssistantOverview::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_assistant.OverviewDoubleClick(event->position().toPoint().x(), event->position().toPoint().y());
}

// ---------------------------------------------------------------- construction

Tv_dassi::Tv_dassi(QWidget* owner, const tdruckformat2& layout, tdaten2& plan, Dremola2Session* session,
                   tnewinifile* ini)
    : platform::FormWindow<QDialog>(owner)
    , m_logic(plan)
    , m_plan(plan)
    , m_session(session)
    , m_ini(ini)
{
    // ShowSubstLayoutAssistant passes the same constant to the dialog service, so the window and
    // its modal request carry one name.
    setObjectName(QString::fromLatin1(kSubstAssistantFormName));
    ApplyLabelFont(*this);
    resize(820, 600);
    auto* outer = new QVBoxLayout(this);
    // Needs the layout created just before, because the menu bar is attached through layout(). It
    // also creates deleteAction and helpAction, which later steps of the constructor use.
    buildMenus();

    splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    auto* scroll = new QScrollArea(splitter);
    overview = new SubstAssistantOverview(*this);
    scroll->setWidget(overview);
    scroll->setWidgetResizable(false);
    splitter->addWidget(scroll);

    auto* right = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    sectionTabs = new QTabBar(right);
    sectionTabs->setObjectName(QStringLiteral("sektionen"));
    sectionTabs->setExpanding(false);
    rightLayout->addWidget(sectionTabs);
    pages = new QTabWidget(right);
    pages->setObjectName(QStringLiteral("PageControl1"));
    // ShowSection uses the AssistantPage values as tab indexes, so the order of these five pages
    // must agree with that enumeration.
    pages->addTab(buildGeneralPage(), QStringLiteral("Allgemeine Parameter"));
    pages->addTab(buildTextPage(true), QString::fromUtf8("Sektionsüberschrift"));
    pages->addTab(buildListPage(), QStringLiteral("Liste"));
    pages->addTab(buildTextPage(false), QString::fromUtf8("Sektionsfuß"));
    pages->addTab(buildLinePage(), QStringLiteral("Rahmen"));
    rightLayout->addWidget(pages, 1);
    splitter->addWidget(right);
    outer->addWidget(splitter, 1);

    // The tab bar is still empty here. AnalyseSections fills it later with signals blocked, so
    // this slot answers to changes of tab and not to the setup.
    connect(sectionTabs, &QTabBar::currentChanged, this, [this](int index) { sectionChanged(index); });
    // Texts are taken over before another page shows.
    connect(pages, &QTabWidget::currentChanged, this, [this] { CommitTexts(); });

    int split = 180;
    // Without a settings file the window keeps its default size and an overview width of 180.
    if (m_ini) {
        RestoreFormPlacement(*m_ini, *this, kAssistantSection);
        // The stored width is limited to 10 to 1000 pixels: a stored 5 becomes 10, a stored 4000
        // becomes 1000.
        split = std::clamp(static_cast<int>(m_ini->ReadInteger(kAssistantSection, "Split1", 180)), 10, 1000);
    }
    // The overview keeps its width when the window grows or shrinks; the pages take the rest.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    // width() is read after the placement was restored. In a window 820 wide with a split of 180
    // the parts get 180 and 640; the lower bound of 100 keeps a wide overview from leaving the
    // pages a zero or negative share.
    splitter->setSizes({split, std::max(100, width() - split)});

    // The layout is taken over once all widgets exist, because ShowSection fills every page.
    // AnalyseSections must run before ShowSection, since it creates the tabs from which
    // ShowSection selects.
    m_logic.takeLayout(layout);
    AnalyseSections();
    ShowSection(m_logic.current());
    updateCaption();
    BindManualKey(*this, *helpAction);
}

// Nothing is saved here; the question about changes and the storing of placement and split belong
// to reject.
Tv_dassi::~Tv_dassi() = default;

void Tv_dassi::buildMenus()
{
    auto* bar = new QMenuBar(this);
    layout()->setMenuBar(bar);
    QMenu* file = bar->addMenu(QStringLiteral("&Datei"));
    newAction = file->addAction(QStringLiteral("&Neues Druckformat"));
    openAction = file->addAction(QString::fromUtf8("Druckformat ö&ffnen"));
    saveAction = file->addAction(QStringLiteral("Speichern &unter"));
    pageAction = file->addAction(QStringLiteral("&Seite einrichten"));
    file->addSeparator();
    endAction = file->addAction(QStringLiteral("&Beenden"));
    connect(newAction, &QAction::triggered, this, [this] { NewLayout(); });
    connect(openAction, &QAction::triggered, this, [this] { OpenLayout(); });
    connect(saveAction, &QAction::triggered, this, [this] { SaveLayoutAs(); });
    connect(pageAction, &QAction::triggered, this, [this] { PageSetup(); });
    connect(endAction, &QAction::triggered, this, [this] { reject(); });

    QMenu* sections = bar->addMenu(QStringLiteral("&Sektion"));
    deleteAction = sections->addAction(QString::fromUtf8("&Löschen"));
    connect(deleteAction, &QAction::triggered, this, [this] { DeleteSection(); });
    appendMenu = sections->addMenu(QString::fromUtf8("Danach &Anhängen"));
    insertMenu = sections->addMenu(QString::fromUtf8("Davor &Einfügen"));
    // The type is captured by value for each entry, whereas the position is read when the entry is
    // clicked, so the new section goes next to the one selected at that moment.
    for (int type : kAssistantMenuOrder) {
        connect(appendMenu->addAction(qText(SubstSectionMenuCaption(type))), &QAction::triggered, this,
                [this, type] { AddSection(m_logic.current(), true, type); });
        connect(insertMenu->addAction(qText(SubstSectionMenuCaption(type))), &QAction::triggered, this,
                [this, type] { AddSection(m_logic.current(), false, type); });
    }

    QMenu* view = bar->addMenu(QStringLiteral("&Ansicht"));
    largerAction = view->addAction(QString::fromUtf8("&größer"));
    smallerAction = view->addAction(QStringLiteral("&kleiner"));
    // The zoom works as a divisor, so a smaller number gives a larger picture. That is why the
    // larger command steps by -1 and the smaller one by 1.
    connect(largerAction, &QAction::triggered, this, [this] { Zoom(-1); });
    connect(smallerAction, &QAction::triggered, this, [this] { Zoom(1); });

    previewAction = bar->addAction(QStringLiteral("&Vorschau"));
    connect(previewAction, &QAction::triggered, this, [this] { Preview(); });
    // The preview shows the open day; without a session there is none to show.
    previewAction->setEnabled(m_session != nullptr);
    helpAction = bar->addAction(QStringLiteral("&Hilfe"));
    connect(helpAction, &QAction::triggered, this, [] { OpenManualPage(2, kAssistantHelpPage); });
}

QDoubleSpinBox* Tv_dassi::lengthField(QWidget* parent, const char* name, AssistantLength which)
{
    QDoubleSpinBox* field = WizardLengthEdit(parent, name);
    // Entering the field in this list is what makes ShowSection refill it; a length field created
    // elsewhere would keep its old value when the section changes.
    m_lengths.emplace_back(field, which);
    // valueChanged also fires when fillLength sets a range or a value. Without the m_filling test
    // a refill would write back to the logic and start the next refill through afterChange.
    connect(field, &QDoubleSpinBox::valueChanged, this, [this, which](double cm) {
        if (m_filling)
            return;
        m_logic.setLength(which, cm);
        afterChange();
    });
    return field;
}

void Tv_dassi::buildText(QWidget* page, AssistantTextControls& text, AssistantText which, QGridLayout* grid, int row,
                         QLabel* label)
{
    // The slots below keep a reference to text, so callers must pass something that lives as long
    // as the dialog, as the four member sets do. The controls take three grid rows: the field, the
    // buttons and the alignments.
    text.which = which;
    text.edit = new QLineEdit(page);
    text.edit->setObjectName(QStringLiteral("inhalt%1").arg(static_cast<int>(which)));
    grid->addWidget(label, row, 0);
    grid->addWidget(text.edit, row, 1);
    auto* buttons = new QHBoxLayout;
    text.info = new QPushButton(QStringLiteral("Infofeld einfügen"), page);
    text.condition = new QPushButton(QStringLiteral("Bedingung einfügen"), page);
    text.font = new QPushButton(QStringLiteral("A"), page);
    text.font->setFixedWidth(28);
    buttons->addWidget(text.info);
    buttons->addWidget(text.condition);
    buttons->addWidget(text.font);
    buttons->addStretch(1);
    // The alignments in a row of their own, so that the page stays narrow.
    auto* alignments = new QHBoxLayout;
    // The same index is used for the button, the entry in kAssistantAlignments and the argument of
    // Align, so the three must stay in the same order.
    for (int i = 0; i < 9; ++i) {
        auto* b = new QToolButton(page);
        b->setText(alignmentGlyph(kAssistantAlignments[i].posBezug));
        b->setToolTip(qText(kAssistantAlignments[i].hint));
        // Qt toggles a checkable button by itself, so a second click would clear it. Align ends in
        // a refill that sets all nine again from the element, which makes them behave as a group
        // with one choice.
        b->setCheckable(true);
        b->setMinimumSize(28, 28);
        text.align[static_cast<std::size_t>(i)] = b;
        alignments->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, &text, i] { Align(text, i); });
    }
    alignments->addStretch(1);
    grid->addLayout(buttons, row + 1, 1);
    grid->addLayout(alignments, row + 2, 1);
    // Redraws the picture without refilling the pages, since a changed text alters neither the
    // tabs nor the lengths shown.
    connect(text.edit, &QLineEdit::editingFinished, this, [this] {
        CommitTexts();
        DrawOverview();
    });
    connect(text.info, &QPushButton::clicked, this, [this, &text] { InsertField(text, false); });
    connect(text.condition, &QPushButton::clicked, this, [this, &text] { InsertField(text, true); });
    connect(text.font, &QPushButton::clicked, this, [this, &text] { ChangeFont(text); });
}

QWidget* Tv_dassi::buildGeneralPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    headingBox = new QCheckBox(QString::fromUtf8("mit Sektionsüberschrift"), page);
    footerBox = new QCheckBox(QString::fromUtf8("mit Fußtext"), page);
    notEmptyBox = new QCheckBox(QStringLiteral("nur Schreiben, falls Liste nicht leer"), page);
    multiColumnBox = new QCheckBox(QString::fromUtf8("mehrspaltige Liste, falls möglich"), page);
    int row = 0;
    for (QCheckBox* box : {headingBox, footerBox, notEmptyBox, multiColumnBox})
        grid->addWidget(box, row++, 0, 1, 2);
    sectionTop = lengthField(page, "abstandoben", AssistantLength::SectionTop);
    sectionBottom = lengthField(page, "abstandunten", AssistantLength::SectionBottom);
    sectionIndent = lengthField(page, "einruecken", AssistantLength::SectionIndent);
    grid->addWidget(new QLabel(QStringLiteral("Abstand oben:"), page), row, 0);
    grid->addWidget(sectionTop, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Abstand unten:"), page), row, 0);
    grid->addWidget(sectionBottom, row++, 1);
    grid->addWidget(new QLabel(QString::fromUtf8("Einrücken von links:"), page), row, 0);
    grid->addWidget(sectionIndent, row++, 1);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(2, 1);

    // clicked comes from the user and not from setChecked, so setting the box in ShowSection does
    // not ask the question.
    connect(headingBox, &QCheckBox::clicked, this, [this](bool on) {
        if (m_filling)
            return;
        // A text still being typed must be in the layout before elementHasText looks, or the
        // heading would be dropped without a question.
        CommitTexts();
        const SubstSection* s = m_logic.section();
        // The question appears only when the box is switched off and the heading has text. After a
        // no, the box is already cleared on screen, so ShowSection sets it again from the
        // unchanged section.
        if (!on && s && m_logic.elementHasText(s->heading) && !ConfirmYesNo(kAssistantDeleteHeading)) {
            ShowSection(m_logic.current());
            return;
        }
        m_logic.setHeading(on);
        afterChange();
    });
    connect(footerBox, &QCheckBox::clicked, this, [this](bool on) {
        if (m_filling)
            return;
        // The footer follows the order of the heading: commit, ask, then either restore the tick
        // or change the section.
        CommitTexts();
        const SubstSection* s = m_logic.section();
        if (!on && s && m_logic.elementHasText(s->footer) && !ConfirmYesNo(kAssistantDeleteFooter)) {
            ShowSection(m_logic.current());
            return;
        }
        m_logic.setFooter(on);
        afterChange();
    });
    // This option and the next one remove no text, so they go to the logic without a question.
    connect(notEmptyBox, &QCheckBox::clicked, this, [this](bool on) {
        if (!m_filling) {
            m_logic.setOnlyIfNotEmpty(on);
            afterChange();
        }
    });
    connect(multiColumnBox, &QCheckBox::clicked, this, [this](bool on) {
        if (!m_filling) {
            m_logic.setMultiColumn(on);
            afterChange();
        }
    });
    return page;
}

QWidget* Tv_dassi::buildTextPage(bool heading)
{
    // Builds either of two pages of the same shape. The flag picks the object names, the length
    // kinds and, at the end, the members through which the page is reached later.
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    QDoubleSpinBox* top = lengthField(page, heading ? "ueberoben" : "fussoben",
                                      heading ? AssistantLength::HeadingTop : AssistantLength::FooterTop);
    QDoubleSpinBox* left = lengthField(page, heading ? "ueberlinks" : "fusslinks",
                                       heading ? AssistantLength::HeadingLeft : AssistantLength::FooterLeft);
    QDoubleSpinBox* height = lengthField(page, heading ? "ueberhoehe" : "fusshoehe",
                                         heading ? AssistantLength::HeadingHeight : AssistantLength::FooterHeight);
    grid->addWidget(new QLabel(heading ? QStringLiteral("Abstand von oben:") : QStringLiteral("Abstand zum Listenende:"), page),
                    0, 0);
    grid->addWidget(top, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Abstand von links:"), page), 1, 0);
    grid->addWidget(left, 1, 1);
    grid->addWidget(new QLabel(QString::fromUtf8("Höhe:"), page), 2, 0);
    grid->addWidget(height, 2, 1);
    // A reference to the member and not a copy, because the slots made in buildText go on using
    // it.
    AssistantTextControls& text = heading ? headingText : footerText;
    buildText(page, text, heading ? AssistantText::Heading : AssistantText::Footer, grid, 3,
              new QLabel(QStringLiteral("Inhalt:"), page));
    // buildText starts at row 3 and fills rows 3, 4 and 5, so row 6 is the first free one and
    // takes the spare height.
    grid->setRowStretch(6, 1);
    grid->setColumnStretch(1, 1);
    (heading ? headingTop : footerTop) = top;
    (heading ? headingLeft : footerLeft) = left;
    (heading ? headingHeight : footerHeight) = height;
    return page;
}

QWidget* Tv_dassi::buildListPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    listTop = lengthField(page, "listoben", AssistantLength::ListTop);
    listLeft = lengthField(page, "listlinks", AssistantLength::ListLeft);
    headHeight = lengthField(page, "kopfhoehe", AssistantLength::HeadHeight);
    entryHeight = lengthField(page, "eintraghoehe", AssistantLength::EntryHeight);
    columnWidth = lengthField(page, "spaltenbreite", AssistantLength::ColumnWidth);
    // Created without text, as are the two column labels below; ShowSection writes the current
    // column number into them.
    widthLabel = new QLabel(page);
    int row = 0;
    const std::pair<QString, QDoubleSpinBox*> fields[] = {
        {QString::fromUtf8("Abstand von Überschrift:"), listTop},
        {QStringLiteral("Abstand von links:"), listLeft},
        {QString::fromUtf8("Höhe der Spaltenköpfe:"), headHeight},
        {QString::fromUtf8("Höhe der Listeneinträge:"), entryHeight},
    };
    for (const auto& [text, field] : fields) {
        grid->addWidget(new QLabel(text, page), row, 0);
        grid->addWidget(field, row++, 1, Qt::AlignLeft);
    }
    grid->addWidget(widthLabel, row, 0);
    grid->addWidget(columnWidth, row++, 1, Qt::AlignLeft);
    columnHeadLabel = new QLabel(page);
    buildText(page, columnHeadText, AssistantText::ColumnHeading, grid, row, columnHeadLabel);
    // Skips the three rows that buildText has filled, so the controls of the column cell do not
    // land on top of those of the column head.
    row += 3;
    columnCellLabel = new QLabel(page);
    buildText(page, columnCellText, AssistantText::ColumnCell, grid, row, columnCellLabel);
    row += 3;
    auto* columnButtons = new QHBoxLayout;
    previousColumn = new QPushButton(QStringLiteral("Vorherige Spalte"), page);
    nextColumn = new QPushButton(QString::fromUtf8("Nächste Spalte"), page);
    insertColumn = new QPushButton(QStringLiteral("Spalte danach einfügen"), page);
    deleteColumn = new QPushButton(QString::fromUtf8("Spalte löschen"), page);
    for (QPushButton* b : {previousColumn, nextColumn, insertColumn, deleteColumn})
        columnButtons->addWidget(b);
    columnButtons->addStretch(1);
    grid->addLayout(columnButtons, row++, 0, 1, 2);
    sortLabel = new QLabel(QStringLiteral("Einträge sortiert nach"), page);
    sortBox = new QComboBox(page);
    sortBox->setObjectName(QStringLiteral("sortbox"));
    // ShowSection finds the current order by its text, so the entries must be the names the logic
    // uses, unchanged.
    for (const std::string& name : SubstLayoutAssistantLogic::sortNames())
        sortBox->addItem(qText(name));
    grid->addWidget(sortLabel, row, 0);
    grid->addWidget(sortBox, row++, 1, Qt::AlignLeft);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);

    connect(previousColumn, &QPushButton::clicked, this, [this] {
        // The text fields belong to the current column. Committing after the step would write the
        // typed text into the neighbouring column.
        CommitTexts();
        m_logic.stepColumn(-1);
        // Stepping only changes the selection, so the sections need no new analysis and
        // ShowSection is enough.
        ShowSection(m_logic.current());
    });
    connect(nextColumn, &QPushButton::clicked, this, [this] {
        CommitTexts();
        m_logic.stepColumn(1);
        ShowSection(m_logic.current());
    });
    connect(insertColumn, &QPushButton::clicked, this, [this] {
        CommitTexts();
        // When the logic refuses the insertion, the pages are left alone; the texts have been
        // committed in either case.
        if (m_logic.insertColumnAfter())
            afterChange();
    });
    connect(deleteColumn, &QPushButton::clicked, this, [this] {
        CommitTexts();
        if (m_logic.deleteColumn())
            afterChange();
    });
    // activated is sent for a choice by the user, so setCurrentIndex in ShowSection does not set
    // the order again.
    connect(sortBox, &QComboBox::activated, this, [this](int index) {
        if (m_filling || index < 0)
            return;
        m_logic.setSortName(platform::fromQString(sortBox->itemText(index)));
        afterChange();
    });
    return page;
}

QWidget* Tv_dassi::buildLinePage()
{
    auto* page = new QWidget;
    auto* box = new QVBoxLayout(page);
    lineList = new QListWidget(page);
    lineList->setObjectName(QStringLiteral("linienbox"));
    lineList->setIconSize(QSize(120, 16));
    // Row numbers are cast to AssistantLine here and in fillLines, so the names must stand in the
    // order of that enumeration.
    for (const char* name : kAssistantLineNames)
        lineList->addItem(qText(name));
    box->addWidget(new QLabel(QStringLiteral("Doppelklick auf eine Linie ändert sie."), page));
    box->addWidget(lineList, 1);
    connect(lineList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { EditLine(static_cast<AssistantLine>(lineList->row(item))); });
    return page;
}

// ---------------------------------------------------------------- sections and pages

void Tv_dassi::AnalyseSections()
{
    // The selection is remembered before the tabs are removed, because removing them also loses
    // the bar's current tab.
    const int keep = m_logic.current();
    m_logic.analyse();
    // Each removed or added tab can change the current index. Unblocked, that would call
    // sectionChanged and select other sections in the middle of the rebuild.
    const QSignalBlocker quiet(sectionTabs);
    while (sectionTabs->count() > 0)
        sectionTabs->removeTab(0);
    for (const SubstSection& s : m_logic.sections())
        sectionTabs->addTab(qText(SectionCaption(s.type)));
    // Section 3 is tab 2. If the remembered number no longer exists, the bar keeps its own choice
    // until ShowSection sets it to match the logic.
    if (keep >= 1 && keep <= sectionTabs->count())
        sectionTabs->setCurrentIndex(keep - 1);
}

bool Tv_dassi::AddSection(int position, bool after, int type)
{
    // Pending texts belong to the section still selected, so they are stored before the position
    // moves.
    CommitTexts();
    if (position != m_logic.current())
        m_logic.selectSection(position);
    // On a refusal the tabs are not rebuilt, and the caller learns of it from the result.
    if (!m_logic.addSection(after, type))
        return false;
    AnalyseSections();
    ShowSection(m_logic.current());
    return true;
}

void Tv_dassi::sectionChanged(int index)
{
    // The fields still show the section being left. Selecting first would store its texts in the
    // section being entered.
    CommitTexts();
    m_logic.selectSection(index + 1);
    ShowSection(m_logic.current());
}

void Tv_dassi::fillLength(QDoubleSpinBox* field, AssistantLength which)
{
    const WizardSizeRow r = m_logic.length(which);
    field->setEnabled(r.shown);
    // The range is set before the value because a spin box cuts a value to its present range. A
    // maximum below the minimum is raised to it: limits 2 and 1.5 give a field fixed at 2.
    field->setRange(r.minimum, std::max(r.minimum, r.maximum));
    field->setValue(r.value);
}

void Tv_dassi::fillText(AssistantTextControls& text)
{
    const int element = m_logic.textElement(text.which);
    // An element number of 0 or less means that the section has no such text; the field is then
    // emptied and disabled together with its buttons.
    const tvformatelement2* e = element > 0 ? m_logic.layout().element(element) : nullptr;
    text.edit->setEnabled(e != nullptr);
    // true turns the stored codes into the form the user reads; CommitTexts passes false for the
    // way back, so the two calls must stay a pair.
    text.edit->setText(e ? qText(TranslateFieldCodes(e->Inhalt, true)) : QString());
    // A filled field counts as untouched, so CommitTexts passes over it until someone types.
    text.edit->setModified(false);
    for (int i = 0; i < 9; ++i) {
        QToolButton* b = text.align[static_cast<std::size_t>(i)];
        b->setEnabled(e != nullptr);
        // If the element holds an alignment that is not in the table, no button is pressed.
        b->setChecked(e && e->PosBezug == kAssistantAlignments[i].posBezug);
    }
    for (QPushButton* b : {text.info, text.condition, text.font})
        b->setEnabled(e != nullptr);
}

void Tv_dassi::fillLines()
{
    const int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    for (int i = 0; i < 5; ++i) {
        const auto which = static_cast<AssistantLine>(i);
        QListWidgetItem* item = lineList->item(i);
        const bool offered = m_logic.lineOffered(which);
        // Lines that are not offered are hidden and not removed, so that the rows keep their
        // numbers and still match AssistantLine.
        item->setHidden(!offered);
        item->setIcon(offered ? QIcon(lineSample(m_logic.line(which), dpi)) : QIcon());
    }
}

void Tv_dassi::ShowSection(int n)
{
    // Set for the whole refill: the setters below send signals whose slots would otherwise treat
    // the values as user input.
    m_filling = true;
    if (n != m_logic.current())
        m_logic.selectSection(n);
    const SubstSection* s = m_logic.section();
    if (s && sectionTabs->currentIndex() != m_logic.current() - 1) {
        // Unblocked, this would call sectionChanged, which calls ShowSection again while the pages
        // are half filled.
        const QSignalBlocker quiet(sectionTabs);
        sectionTabs->setCurrentIndex(m_logic.current() - 1);
    }
    const bool list = s && s->list;
    pages->setEnabled(s != nullptr);
    // Hidden tabs keep their index, so the AssistantPage values remain valid whichever pages are
    // shown.
    pages->setTabVisible(static_cast<int>(AssistantPage::Heading), s && s->heading);
    pages->setTabVisible(static_cast<int>(AssistantPage::List), list);
    pages->setTabEnabled(static_cast<int>(AssistantPage::List), list);
    pages->setTabVisible(static_cast<int>(AssistantPage::Footer), s && s->footer);
    deleteAction->setEnabled(s != nullptr);

    headingBox->setEnabled(s != nullptr);
    headingBox->setChecked(s && s->heading);
    // Footer, not-empty and multi-column are open only to a section with a list whose type is not
    // 1; for others the boxes are disabled.
    const bool listType = s && s->type != 1 && list;
    footerBox->setEnabled(listType);
    footerBox->setChecked(s && s->footer);
    notEmptyBox->setEnabled(listType);
    notEmptyBox->setChecked(m_logic.onlyIfNotEmpty());
    multiColumnBox->setEnabled(listType);
    multiColumnBox->setChecked(m_logic.multiColumn());
    for (const auto& [field, which] : m_lengths)
        fillLength(field, which);

    const int c = m_logic.column();
    widthLabel->setText(QStringLiteral("Breite der %1. Spalte:").arg(c));
    columnHeadLabel->setText(QStringLiteral("Inhalt %1. Spaltenkopf:").arg(c));
    columnCellLabel->setText(QStringLiteral("Inhalt %1. Spalte:").arg(c));
    const int columns = static_cast<int>(m_logic.columns().size());
    // Columns count from 1. The first can be neither stepped past nor deleted, and with a single
    // column both step buttons are off.
    previousColumn->setEnabled(c > 1);
    nextColumn->setEnabled(c < columns);
    insertColumn->setEnabled(columns > 0 && columns - 1 < kMaxSubstListColumns);
    deleteColumn->setEnabled(c > 1);
    sortLabel->setVisible(columns > 1);
    sortBox->setVisible(columns > 1);
    // findText gives -1 for a name that is not in the box; it is raised to 0, so the first entry
    // is shown and not an empty box.
    if (columns > 1)
        sortBox->setCurrentIndex(std::max(0, sortBox->findText(qText(m_logic.sortName()))));
    for (AssistantTextControls* text : {&headingText, &footerText, &columnHeadText, &columnCellText})
        fillText(*text);
    fillLines();
    // Cleared before drawing, since DrawOverview sets no input field and needs no protection.
    m_filling = false;
    DrawOverview();
}

void Tv_dassi::afterChange()
{
    // A change may add, remove or alter sections, so they are analysed before ShowSection reads
    // the selected one.
    AnalyseSections();
    ShowSection(m_logic.current());
    updateCaption();
}

void Tv_dassi::CommitTexts()
{
    // Only fields marked as modified are written, and the mark is then cleared. Calling this twice
    // therefore does no harm, and any action can start with it before it changes the selection or
    // the layout.
    for (AssistantTextControls* text : {&headingText, &footerText, &columnHeadText, &columnCellText})
        if (text->edit && text->edit->isModified()) {
            m_logic.setText(text->which, TranslateFieldCodes(platform::fromQString(text->edit->text()), false));
            text->edit->setModified(false);
        }
}

// ---------------------------------------------------------------- texts, fonts, lines

void Tv_dassi::InsertField(AssistantTextControls& text, bool condition)
{
    const int element = m_logic.textElement(text.which);
    if (element <= 0)
        return;
    // The typed text has to be in the layout first, because the allowed letters are worked out
    // from the layout. This also means that cancelling the field dialog keeps the typed text.
    CommitTexts();
    std::string letters = GetAllowedFieldLetters(m_logic.layout(), element, true);
    std::replace(letters.begin(), letters.end(), '*', 'y');
    std::string field;
    if (!AskFieldText(this, letters, condition ? 6 : 5, field))
        return;
    InsertAtCursor(*text.edit, field);
    // The text was inserted by code and not typed. The mark makes sure that the next CommitTexts
    // takes it over.
    text.edit->setModified(true);
    CommitTexts();
    DrawOverview();
    // Gives the focus back to the field after the modal dialog, so typing can go on there.
    text.edit->setFocus();
}

void Tv_dassi::ChangeFont(AssistantTextControls& text)
{
    const int element = m_logic.textElement(text.which);
    tvformatelement2* e = element > 0 ? m_logic.layout().element(element) : nullptr;
    if (!e)
        return;
    CommitTexts();
    // The font dialog works on a copy, so cancelling leaves the element as it was. On acceptance
    // only font name, size, style and colour go back, and they go through the logic.
    tvformatelement2 chosen = *e;
    if (!ChooseElementFont(this, chosen))
        return;
    m_logic.setFont(element, chosen.FontName.str(), chosen.FontSize, chosen.FontStyle, chosen.FontColor);
    afterChange();
}

void Tv_dassi::Align(AssistantTextControls& text, int button)
{
    // The number indexes a table of nine alignments, so anything outside 0 to 8 must stop here.
    if (button < 0 || button >= 9)
        return;
    CommitTexts();
    m_logic.setAlignment(m_logic.textElement(text.which), kAssistantAlignments[button].posBezug);
    afterChange();
}

void Tv_dassi::EditLine(AssistantLine which)
{
    // The list hides lines that are not offered; this test also covers calls that do not come from
    // the list.
    if (!m_logic.lineOffered(which))
        return;
    // Edited as a copy and handed to the logic only after acceptance, so a cancelled dialog
    // changes nothing.
    Rahmenlinie line = m_logic.line(which);
    if (!EditBorderLine(this, line))
        return;
    m_logic.applyLine(which, line);
    afterChange();
}

// ---------------------------------------------------------------- overview

void Tv_dassi::DrawOverview()
{
    // Kept as a member because the hint and the double click look up positions in the same boxes
    // that were drawn last.
    m_picture = m_logic.overview(printingServices().PageMetrics.PaperWidth, printingServices().PageMetrics.PaperHeight);
    m_image = QImage(m_picture.width, m_picture.height, QImage::Format_RGB32);
    m_image.fill(Qt::white);
    QPainter p(&m_image);
    const QColor silver(0xC0, 0xC0, 0xC0);
    p.setPen(QPen(silver, 1));
    // The four edges of the root box are drawn across the whole picture, as guide lines for the
    // printable area of the page.
    p.drawLine(0, m_picture.root.top, m_picture.width, m_picture.root.top);
    p.drawLine(0, m_picture.root.bottom, m_picture.width, m_picture.root.bottom);
    p.drawLine(m_picture.root.left, 0, m_picture.root.left, m_picture.height);
    p.drawLine(m_picture.root.right, 0, m_picture.root.right, m_picture.height);
    QFont small = p.font();
    // The text shrinks with the picture but stays at 6 pixels or more: zoom 4 gives 60 / 4 = 15,
    // zoom 12 gives 5, which becomes 6. The inner limit prevents a division by zero.
    small.setPixelSize(std::max(6, 60 / std::max(1, m_logic.zoom())));
    p.setFont(small);
    // Box 0 is passed over; the root frame has already been drawn above.
    for (std::size_t i = 1; i < m_picture.boxes.size(); ++i) {
        const AssistantBox& b = m_picture.boxes[i];
        const tvformatelement2* e = m_logic.layout().element(b.element);
        if (!e)
            continue;
        const auto edge = [&](const Rahmenlinie& line, int x1, int y1, int x2, int y2) {
            // An edge without a line still gets a thin silver stroke, so that the box can be seen.
            // Otherwise the width shrinks with the zoom but never below one pixel: width 20 at
            // zoom 4 gives 20 / 8 + 1 = 3.
            if (line.Width <= 0)
                p.setPen(QPen(silver, 0));
            else
                p.setPen(QPen(colourOf(line.Color), std::max(1, line.Width / (2 * m_logic.zoom()) + 1),
                              penStyleOf(line.Style)));
            p.drawLine(x1, y1, x2, y2);
        };
        edge(e->Links, b.left, b.top, b.left, b.bottom);
        edge(e->Rechts, b.right, b.top, b.right, b.bottom);
        edge(e->Oben, b.left, b.top, b.right, b.top);
        edge(e->Unten, b.left, b.bottom, b.right, b.bottom);
        // A box without width or height can hold no text, so the text is left out while its edges
        // are still drawn.
        if (!e->Inhalt.empty() && b.right > b.left && b.bottom > b.top) {
            p.setPen(colourOf(e->FontColor));
            p.drawText(QRect(QPoint(b.left + 1, b.top), QPoint(b.right - 1, b.bottom)),
                       Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       qText(TranslateFieldCodes(e->Inhalt, true)));
        }
    }
    const int current = m_logic.current();
    if (current >= 1 && current <= static_cast<int>(m_picture.sections.size())) {
        const AssistantBox& b = m_picture.sections[static_cast<std::size_t>(current - 1)];
        p.setPen(QPen(Qt::red, 2));
        p.setBrush(Qt::NoBrush);
        // The red frame is at least two pixels high, so a section without height remains visible:
        // top and bottom both at 40 give a lower edge of 42.
        p.drawRect(QRect(QPoint(b.left, b.top), QPoint(b.right, std::max(b.top + 2, b.bottom))));
    }
    // The painter must let go of the image before it is copied into the pixmap.
    p.end();
    overview->setPixmap(QPixmap::fromImage(m_image));
    // The scroll area does not size its widget, so the label takes the size of the picture itself.
    // This gives the right scroll range and keeps mouse positions equal to picture positions.
    overview->resize(m_image.size());
}

// Looks the position up in the picture drawn last, so the hint fits the zoom and the sections on
// screen.
void Tv_dassi::OverviewMove(int x, int y) { overview->setToolTip(qText(m_logic.overviewHint(m_picture, x, y))); }

void Tv_dassi::OverviewDoubleClick(int x, int y)
{
    (void)x;
    // Sections lie below one another, so the height alone decides; a result below 1 means that
    // none was hit.
    const int n = SubstLayoutAssistantLogic::sectionAt(m_picture, y);
    if (n >= 1)
        sectionTabs->setCurrentIndex(n - 1);
}

void Tv_dassi::Zoom(int step)
{
    // Only the picture depends on the zoom, so the pages are not refilled.
    m_logic.setZoom(m_logic.zoom() + step);
    DrawOverview();
}

// ---------------------------------------------------------------- menus

void Tv_dassi::updateCaption()
{
    setWindowTitle(printingServices().CurrentLayoutFileName.empty() ? QString::fromLatin1(kAssistantCaption)
                                                 : QString::fromLatin1(kAssistantCaption) + QStringLiteral("    ") +
                                                       qText(printingServices().CurrentLayoutFileName));
}

bool Tv_dassi::askToSave(const char* question)
{
    // Comes before modified() is asked, so that a text still in its field counts as a change.
    CommitTexts();
    if (m_logic.modified() && ConfirmYesNo(question))
        SaveLayoutAs();
    return true;
}

void Tv_dassi::NewLayout()
{
    askToSave(kAssistantChangedQuestion);
    m_logic.newLayout();
    // Forgets the old file, so the caption names none and the next file dialog falls back to the
    // suggested name.
    printingServices().CurrentLayoutFileName.clear();
    AnalyseSections();
    ShowSection(0);
    updateCaption();
}

void Tv_dassi::OpenLayout()
{
    askToSave(kAssistantChangedQuestion);
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Druckformate (*.ft)"));
    if (const std::string& start = printingServices().CurrentLayoutFileName.empty() ? m_suggested : printingServices().CurrentLayoutFileName; !start.empty())
        dialog.selectFile(qText(start));
    // Cancelling returns before the file name or the layout is touched.
    if (platform::dialogs().modal({"OpenDialog1", &dialog, [&dialog] { return dialog.exec(); }}) != QDialog::Accepted ||
        dialog.selectedFiles().isEmpty())
        return;
    printingServices().CurrentLayoutFileName = platform::fromQString(dialog.selectedFiles().first());
    m_logic.open(PathFromSettingsText(printingServices().CurrentLayoutFileName));
    AnalyseSections();
    ShowSection(m_logic.current());
    updateCaption();
}

void Tv_dassi::SaveLayoutAs()
{
    CommitTexts();
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Druckformate (*.ft)"));
    // A name typed without an extension gets this one, which matches the filter of the open
    // dialog.
    dialog.setDefaultSuffix(QStringLiteral("ft"));
    if (const std::string& start = printingServices().CurrentLayoutFileName.empty() ? m_suggested : printingServices().CurrentLayoutFileName; !start.empty())
        dialog.selectFile(qText(start));
    if (platform::dialogs().modal({"SaveDialog1", &dialog, [&dialog] { return dialog.exec(); }}) != QDialog::Accepted ||
        dialog.selectedFiles().isEmpty())
        return;
    // Held in a local until the save has worked, so a failed save leaves the current file name and
    // the caption as they were.
    const std::string name = platform::fromQString(dialog.selectedFiles().first());
    // The writer says itself why a file could not be written.
    if (m_logic.save(PathFromSettingsText(name)))
        printingServices().CurrentLayoutFileName = name;
    updateCaption();
}

void Tv_dassi::PageSetup()
{
    CommitTexts();
    // Element 0 is the page itself. The dialog edits it in place, past the logic, so the change
    // has to be reported by hand or the question on closing would not appear.
    if (EditPageSetup(this, *m_logic.layout().element(0)))
        m_logic.setModified();
    // Fitting comes before the refill, so the lengths and the overview show the layout as it fits
    // the page.
    m_logic.fitToRoot();
    ShowSection(m_logic.current());
}

void Tv_dassi::Preview()
{
    CommitTexts();
    // The menu entry is already disabled without a session; this covers a direct call, since the
    // session is dereferenced below.
    if (!m_session)
        return;
    // The run state is reset on a copy, so the preview does not alter the layout being edited.
    tdruckformat2 copy = m_logic.layout();
    ResetElementRunState(copy, 0);
    PreviewLayoutForDay(this, *m_session, copy);
}

void Tv_dassi::DeleteSection()
{
    if (!m_logic.section())
        return;
    CommitTexts();
    platform::Message question{kAssistantDeleteSection, kAssistantDeleteSectionTitle, platform::MessageIcon::Question,
                               {platform::Button::Yes, platform::Button::No}, platform::Button::No};
    // Every answer other than yes keeps the section.
    if (platform::dialogs().message(question) != platform::Button::Yes)
        return;
    m_logic.deleteSection();
    afterChange();
}

void Tv_dassi::reject()
{
    // The flag is set before the question because the question and the save dialog run event loops
    // of their own, in which a second close could arrive. Changes are asked about and the
    // placement is stored only once.
    if (!m_closed) {
        m_closed = true;
        askToSave(kAssistantCloseQuestion);
        if (m_ini) {
            SaveFormPlacement(*m_ini, *this, kAssistantSection);
            const QList<int> sizes = splitter->sizes();
            // A width of 0 means that the overview was collapsed; it is not stored, so the next
            // opening uses the earlier width. The limits are those applied when reading.
            if (!sizes.isEmpty() && sizes.first() > 0)
                m_ini->WriteInteger(kAssistantSection, "Split1", std::clamp(sizes.first(), 10, 1000));
        }
    }
    FormWindow<QDialog>::reject();
}

void ShowSubstLayoutAssistant(QWidget* owner, Dremola2Session& session, std::string* layoutFile)
{
    // The assistant keeps a reference to the day's plan, so without an open day and its plan no
    // window is made.
    TTagesplan* day = session.openDay();
    if (!day || !day->Plan)
        return;
    // A new layout: only the page, sized to the printer page. It has no file yet, so the
    // caption names none until one is opened or saved.
    tdruckformat2 layout;
    if (!NewPrintLayout(layout))
        return;
    printingServices().CurrentLayoutFileName.clear();
    // The assistant lives on the stack and the modal call returns before it is destroyed. The
    // result of exec is ignored; what counts afterwards is the current layout file name, handed
    // back to the caller if there is one.
    Tv_dassi assistant(owner, layout, *day->Plan, &session, &session.settingsFile());
    if (layoutFile && !layoutFile->empty())
        assistant.suggestFile(SettingsTextFromPath(DayLayoutFile(session, *layoutFile)));
    platform::dialogs().modal({kSubstAssistantFormName, &assistant, [&assistant] { return assistant.exec(); }});
    // The print commands keep their file as a path text.
    if (layoutFile && !printingServices().CurrentLayoutFileName.empty())
        *layoutFile = PathFromSettingsText(printingServices().CurrentLayoutFileName).string();
}

} // namespace korva
