// The layout wizard offscreen: a teacher plan built from the standard plan, resized, framed,
// given list columns and a filter, previewed, saved and printed into a PDF; the ending entries
// and the question when it closes.
#include "layout_window_fixture.h"

#include "planfile/plan_loading.h"
#include "plandata/tdaten2.h"
#include "printing/element_tree.h"
#include "printing/layout_file.h"
#include "printing/page_metrics.h"
#include "printing/page_renderer.h"
#include "printing/print_layout.h"
#include "printing/print_run.h"
#include "printing/printing_services.h"
#include "printing/qt_layout_wizard.h"
#include "printing/qt_print_preview.h"
#include "printing/qt_print_canvas.h"
#include "printing/selection_types.h"
#include "planviews/qt_colour_controls.h"
#include "planviews/qt_selection_window.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QDoubleSpinBox>
#include "planviews/qt_real_spin_edit.h"
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QGroupBox>
#include <QToolButton>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>

using namespace korva;
using namespace layout_window_fixture;
namespace fs = std::filesystem;

namespace {

class LayoutWizardWindow : public LayoutWindowTest {
protected:
    void SetUp() override
    {
        LayoutWindowTest::SetUp();
        SetDefaultPageMetrics();
        printingServices().CurrentLayoutFileName.clear();
    }
    // Both steps: the kind button and the first axis named.
    void build(Tdassi& w, int kindButton, const char* axis)
    {
        w.KindButtons[static_cast<std::size_t>(kindButton)]->click();
        w.Button1->click();
        ASSERT_EQ(w.logic().state(), 1);
        const auto items = w.planartbox->findItems(QString::fromLatin1(axis), Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        w.planartbox->setCurrentItem(items.front());
        w.Button1->click();
        ASSERT_EQ(w.logic().state(), 2);
    }
};

} // namespace

// A teacher plan from the standard plan: sizes, a frame, a text, a filter, preview, file, PDF.
TEST_F(LayoutWizardWindow, TeacherPlanBuiltSavedAndPrinted)
{
    Tdassi w(nullptr, *plan);
    w.show();
    EXPECT_FALSE(w.Ende[0]->isVisible());
    EXPECT_FALSE(w.Druckformatspeichern1->isEnabled());
    build(w, 0, "Lehrer");
    EXPECT_TRUE(w.Seite3->isVisible());
    EXPECT_FALSE(w.Button1->isVisible());
    EXPECT_EQ(w.logic().layout().element(1)->Sort, 'l');
    const WizardRoles roles = w.logic().roles();
    EXPECT_FALSE(w.overviewImage().isNull());

    // "Maße": one plan per page, a cell 5 cm wide and 1 cm high.
    w.ShowPage(WizardPage::Sizes);
    w.masseauswahl->setCurrentIndex(0);
    w.PlansButtons[0]->click();
    EXPECT_GT(w.logic().layout().element(roles.outer)->YSizeMax, printingServices().PageMetrics.PaperHeight / 2);
    w.masseauswahl->setCurrentIndex(4);
    w.breiteedit->SetValue(3.0);
    w.hoeheedit->SetValue(1.0);
    EXPECT_EQ(w.logic().layout().element(roles.cell)->XSizeMax, 300);
    EXPECT_EQ(w.logic().layout().element(roles.rowHeader)->YSizeMax, 100);
    w.masseauswahl->setCurrentIndex(1);
    w.hoeheedit->SetValue(1.5);
    EXPECT_EQ(w.logic().layout().element(roles.head)->YSizeMax, 150);
    // A step goes from the nearest whole millimetre: 1,53 (1,50) up is 1,60, down 1,40.
    w.hoeheedit->SetText("1,53");
    w.hoeheedit->stepBy(1);
    EXPECT_EQ(w.hoeheedit->Text(), "1,60");
    EXPECT_EQ(w.logic().layout().element(roles.head)->YSizeMax, 160);
    w.hoeheedit->SetText("1,53");
    w.hoeheedit->stepBy(-1);
    EXPECT_EQ(w.hoeheedit->Text(), "1,40");
    EXPECT_EQ(w.logic().layout().element(roles.head)->YSizeMax, 140);

    // "Rahmen": the whole plan gets a frame of 0.5 mm.
    w.ShowPage(WizardPage::Lines);
    w.rahmenauswahl->setCurrentIndex(0);
    EXPECT_TRUE(w.keineLinie->isChecked());
    w.keineLinie->setChecked(false);
    EXPECT_EQ(w.logic().layout().element(roles.outer)->Links.Width, 1);
    w.linienstaerke->setValue(0.5);
    EXPECT_EQ(w.logic().layout().element(roles.outer)->Unten.Width, 5);

    // "Inhalte": the heading and the cell's text.
    w.ShowPage(WizardPage::Contents);
    w.Inhalteauswahl->setCurrentIndex(0);
    EXPECT_FALSE(w.editpanel->isVisibleTo(&w));
    w.neubutton1->click();
    ASSERT_GT(w.currentTextField(), 0);
    w.inhaltedit->setText(QStringLiteral("Stundenplan"));
    w.inhaltedit->setModified(true);
    emit w.inhaltedit->editingFinished();
    EXPECT_EQ(w.logic().layout().element(w.currentTextField())->Inhalt, "Stundenplan");
    w.Inhalteauswahl->setCurrentIndex(5);
    ASSERT_GT(w.currentTextField(), 0);
    const QList<QAction*> offered = w.Standardfelder->actions();
    const auto fach = std::find_if(offered.begin(), offered.end(), [](QAction* a) { return a->text() == QStringLiteral("Fach"); });
    ASSERT_NE(fach, offered.end());
    (*fach)->trigger();
    const std::string cellText = w.logic().layout().element(w.currentTextField())->Inhalt;
    EXPECT_FALSE(cellText.empty());

    // "Filter": one filter over two teachers.
    w.ShowPage(WizardPage::Filters);
    w.findChild<QPushButton*>(QStringLiteral("neuerfilter"))->click();
    ASSERT_EQ(w.logic().filters().size(), 1u);
    w.fartbox->setCurrentIndex(w.fartbox->findText(QStringLiteral("Lehrer")));
    emit w.fartbox->activated(w.fartbox->currentIndex());
    EXPECT_EQ(w.logic().layout().element(1)->Sort, 'l');
    dialogs.answerModal("TKLR_ein", [](void* d) {
        auto& dialog = *static_cast<TKLR_ein*>(d);
        TAuswahlMenge two;
        IncludeSetMember(1, two);
        IncludeSetMember(2, two);
        dialog.SetWorkingSet(two);
        return int(QDialog::Accepted);
    });
    w.findChild<QPushButton*>(QStringLiteral("filteraendern"))->click();
    EXPECT_EQ(CountSetMembers(w.logic().layout().element(1)->Filter, 1, 2047), 2u);

    // The preview shows the first teacher.
    w.Vorschau1->trigger();
    auto* preview = w.findChild<Tdvor*>();
    ASSERT_NE(preview, nullptr);
    preview->RenderPending();
    EXPECT_FALSE(preview->pageImage().isNull());
    preview->close();
    QApplication::processEvents();

    // Saved and opened again as the same layout.
    const fs::path file = dir / "lehrer.ft";
    dialogs.answerModal("SaveDialog1", ChooseFile(file));
    w.Druckformatspeichern1->trigger();
    ASSERT_TRUE(fs::exists(file));
    EXPECT_FALSE(w.modified());
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral("lehrer.ft")));
    dialogs.answerModal("OpenDialog1", ChooseFile(file));
    w.Druckformatffnen1->trigger();
    EXPECT_EQ(w.logic().state(), 2);
    EXPECT_EQ(w.logic().kind(), WizardKind::Plans);
    EXPECT_EQ(w.logic().filters().size(), 1u);

    // The saved file printed into a PDF: two teachers, their headings and lessons.
    tdruckformat2 loaded;
    ASSERT_TRUE(LoadPrintLayout(*plan, loaded, file));
    const fs::path pdfFile = dir / "lehrer.pdf";
    QtPdfOutput pdf(pdfFile, printingServices().PageMetrics, 300);
    ASSERT_TRUE(pdf.isOpen()) << pdf.error();
    PrintRun run{*plan};
    const SheetOutputResult result = OutputLayoutSheets(run, pdf.canvas(), loaded, 20);
    ASSERT_TRUE(pdf.finish()) << pdf.error();
    EXPECT_TRUE(result.finished);
    EXPECT_EQ(result.sheets, 2);
    w.reject();
    const std::string text = PdfText(pdfFile);
    EXPECT_NE(text.find("Stundenplan"), std::string::npos) << text;
    EXPECT_NE(text.find(plan->teacher(1)->Kuerzel.str()), std::string::npos) << text;
    EXPECT_NE(text.find(plan->teacher(2)->Kuerzel.str()), std::string::npos) << text;
    EXPECT_NE(text.find(plan->Tage[1].Kuerzel.str()), std::string::npos) << text;
}

// A list: columns by the button and the menu, a line between columns, a background for all cells.
TEST_F(LayoutWizardWindow, ANewLayoutIsUnnamedAndOnlyATableAsksForTwoDirections)
{
    // The layout a print command used last is not the one the wizard makes.
    printingServices().CurrentLayoutFileName = (dir / "Klassenplan.ft").string();
    for (int kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(kind);
        Tdassi w(nullptr, *plan);
        w.show();
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Druckformat-Assistent"));
        w.KindButtons[static_cast<std::size_t>(kind)]->click();
        w.Button1->click();
        ASSERT_EQ(w.logic().state(), 1);
        const bool table = kind == 3;
        EXPECT_EQ(w.downLabel->isVisible(), table);
        EXPECT_EQ(w.rightLabel->isVisible(), table);
        EXPECT_EQ(w.spaltenartbox->isVisible(), table);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Druckformat-Assistent"));
    }
}

TEST_F(LayoutWizardWindow, ASeparatorsSpecialFiltersLieInTheirGroupWhereTheRowsHaveThem)
{
    Tdassi w(nullptr, *plan);
    w.show();
    build(w, 0, "Lehrer");
    w.ShowPage(WizardPage::Lines);
    w.rahmenauswahl->setCurrentIndex(2); // "Zeilen": the periods
    w.zusatz->click();
    ASSERT_TRUE(w.separatorPanel->isVisible());
    ASSERT_NE(w.specialGroup, nullptr);
    EXPECT_EQ(w.specialGroup->title(), QStringLiteral("Spezialfilter"));
    EXPECT_TRUE(w.specialGroup->isVisible());
    const bool shown[] = {false, true, true, false}; // Pause and Mittagspause between periods
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(w.SpecialFilters[i]->parentWidget(), w.specialGroup) << i;
        EXPECT_EQ(w.SpecialFilters[i]->isVisible(), shown[i]) << i;
    }
    w.rahmenauswahl->setCurrentIndex(3); // "Spalten": the days have no special filter
    w.zusatz->click();
    if (w.separatorPanel->isVisible()) {
        EXPECT_FALSE(w.specialGroup->isVisible());
    }
}

TEST_F(LayoutWizardWindow, ListColumnsAndTheirBackground)
{
    Tdassi w(nullptr, *plan);
    w.show();
    build(w, 1, "Lehrer");
    EXPECT_TRUE(w.Spalte->menuAction()->isVisible());
    w.ShowPage(WizardPage::Contents);
    w.Inhalteauswahl->setCurrentIndex(4); // "1. Spaltenkopf"
    EXPECT_FALSE(w.spalteloeschen->isEnabled());
    w.neuespalte->click();
    w.Spalte->actions().front()->trigger(); // "&Einfügen": at the end
    EXPECT_EQ(w.logic().roles().listColumns.size(), 3u);
    EXPECT_EQ(w.Inhalteauswahl->count(), 4 + 6);
    EXPECT_TRUE(w.spalteloeschen->isEnabled());
    w.ShowPage(WizardPage::Backgrounds);
    w.hinterauswahl->setCurrentIndex(6);
    w.hintercb->setChecked(false);
    for (int c : w.logic().roles().listColumns) {
        const int cell = FindChildElement(w.logic().layout(), c, c, kArtTabellenfeld);
        EXPECT_EQ(w.logic().layout().element(cell)->BackStyle, kBackSolid) << c;
    }
    // A double click on a row header in the overview chooses its tab.
    w.hinterauswahl->setCurrentIndex(0);
    const WizardPreviewBox r = w.previewBoxes()[static_cast<std::size_t>(w.logic().roles().rowHeader)];
    const WizardPreviewBox g = w.previewBoxes()[static_cast<std::size_t>(w.logic().roles().grid)];
    const QPoint at(r.left + 2, g.splitY + 2);
    QMouseEvent move(QEvent::MouseMove, at, w.Image1->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w.Image1, &move);
    EXPECT_EQ(w.Image1->toolTip(), QStringLiteral("Zeilenkopf"));
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, w.Image1->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.Image1, &dbl);
    EXPECT_EQ(w.hinterauswahl->currentIndex(), 4);
    // The inserted column shows the teacher's name; saved and printed, every teacher has a row.
    const int second = w.logic().roles().listColumns[1];
    const int secondCell = FindChildElement(w.logic().layout(), second, second, kArtTabellenfeld);
    ASSERT_EQ(w.logic().textFields(secondCell).size(), 1u);
    w.logic().setText(w.logic().textFields(secondCell).front(), "{ln}");
    const fs::path file = dir / "lehrerliste.ft";
    dialogs.answerModal("SaveDialog1", ChooseFile(file));
    w.Druckformatspeichern1->trigger();
    w.reject();
    tdruckformat2 loaded;
    ASSERT_TRUE(LoadPrintLayout(*plan, loaded, file));
    const fs::path pdfFile = dir / "lehrerliste.pdf";
    QtPdfOutput pdf(pdfFile, printingServices().PageMetrics, 300);
    ASSERT_TRUE(pdf.isOpen()) << pdf.error();
    PrintRun run{*plan};
    const SheetOutputResult result = OutputLayoutSheets(run, pdf.canvas(), loaded, 50);
    ASSERT_TRUE(pdf.finish()) << pdf.error();
    EXPECT_TRUE(result.finished);
    const std::string text = PdfText(pdfFile);
    EXPECT_NE(text.find(plan->teacher(1)->Kuerzel.str()), std::string::npos) << text;
    EXPECT_NE(text.find(plan->teacher(static_cast<std::size_t>(plan->LehrerZahl))->Kuerzel.str()), std::string::npos) << text;
}

// Closing: cancel asks nothing; a change asks; handing over into a full layout keeps the window open.
TEST_F(LayoutWizardWindow, ClosingAndHandingOver)
{
    {
        Tdassi w(nullptr, *plan);
        w.show();
        w.Button2->click();
        EXPECT_TRUE(dialogs.messages().empty());
        EXPECT_EQ(w.result(), QDialog::Rejected);
    }
    tdruckformat2 caller;
    ASSERT_TRUE(NewPrintLayout(caller));
    for (int i = 1; i <= 395; ++i)
        ASSERT_TRUE(InsertFormatElement(caller, i, kArtSeite));
    const tdruckformat2 before = caller;
    Tdassi w(nullptr, *plan, &caller, 3);
    w.show();
    EXPECT_TRUE(w.Ende[3]->isVisible());
    build(w, 3, "Tag");
    dialogs.answer(platform::Button::Ok, "Es wurde nichts eingef");
    w.Ende[3]->trigger();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(caller == before);
    // Replacing the whole layout always fits.
    w.Ende[0]->trigger();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(caller.element(1)->Art, kArtSeite);
    EXPECT_EQ(caller.Count, 12);
    EXPECT_EQ(dialogs.pending(), 0u);
}

// A layout the wizard did not make leaves it on its first step with an empty layout.
TEST_F(LayoutWizardWindow, OpeningAForeignLayoutSaysSo)
{
    tdruckformat2 foreign;
    ASSERT_TRUE(NewPrintLayout(foreign));
    ASSERT_TRUE(InsertFormatElement(foreign, 1, kArtTextfeld));
    ASSERT_TRUE(SavePrintLayout(*plan, foreign, dir / "fremd.ft"));
    Tdassi w(nullptr, *plan);
    w.show();
    dialogs.answerModal("OpenDialog1", ChooseFile(dir / "fremd.ft"));
    dialogs.answer(platform::Button::Ok, kWizardCannotEdit);
    w.Druckformatffnen1->trigger();
    EXPECT_EQ(w.logic().state(), 0);
    EXPECT_EQ(w.logic().layout().Count, 0);
    EXPECT_TRUE(w.Button1->isVisible());
    // The shipped class plan opens straight onto the pages.
    dialogs.answerModal("OpenDialog1", ChooseFile(Examples() / "Klassenplan.ft"));
    w.Druckformatffnen1->trigger();
    EXPECT_EQ(w.logic().state(), 2);
    EXPECT_TRUE(w.Seite3->isVisible());
    w.reject();
}

// The font dialog both assistants share starts on the element's font and colour and stores
// all four on OK; a colour the named list lacks survives an OK that leaves it alone.
TEST_F(LayoutWizardWindow, TheElementFontDialogStoresTheColourToo)
{
    constexpr std::uint32_t kRed = 0x0000FF;  // 0x00BBGGRR
    constexpr std::uint32_t kOwn = 0x123456;  // no named colour
    struct Case {
        const char* what;
        std::uint32_t start;
        std::uint32_t pick; // 0xFFFFFFFF: the colour is not touched
        bool accept;
        std::uint32_t stored;
    } const cases[] = {
        {"a named colour chosen", 0, kRed, true, kRed},
        {"an own colour kept", kOwn, 0xFFFFFFFF, true, kOwn},
        {"back to black", kRed, 0, true, 0},
        {"cancelled", kRed, 0, false, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tvformatelement2 e;
        e.FontName = "Arial";
        e.FontSize = 10;
        e.FontColor = c.start;
        QString family;
        std::uint32_t offered = 0xFFFFFFFF;
        dialogs.answerModal("FontDialog1", [&](void* d) {
            auto& dialog = *static_cast<ElementFontDialog*>(d);
            TColorComboBox& box = *dialog.colourBox();
            offered = static_cast<std::uint32_t>(box.SelectedColor());
            EXPECT_TRUE(box.isVisibleTo(&dialog));
            if (c.pick != 0xFFFFFFFF) {
                int item = -1;
                for (int i = 0; i + 1 < box.count() && item < 0; ++i) {
                    Color colour = 0;
                    std::string name;
                    if (box.GetItemColor(i, colour, name) && static_cast<std::uint32_t>(colour) == c.pick)
                        item = i;
                }
                EXPECT_GE(item, 0);
                box.ChooseItem(item);
            }
            QFont font(QStringLiteral("Arial"));
            font.setPointSize(14);
            font.setItalic(true);
            dialog.setCurrentFont(font);
            family = dialog.currentFont().family();
            return int(c.accept ? QDialog::Accepted : QDialog::Rejected);
        });
        EXPECT_EQ(ChooseElementFont(nullptr, e), c.accept);
        EXPECT_EQ(offered, c.start);
        EXPECT_EQ(e.FontColor, c.stored);
        if (c.accept) {
            EXPECT_EQ(e.FontSize, 14);
            EXPECT_EQ(e.FontStyle, kFontItalic);
            EXPECT_EQ(QString::fromLatin1(e.FontName.str().c_str()), family);
        } else {
            EXPECT_EQ(e.FontSize, 10);
            EXPECT_EQ(e.FontStyle, 0);
        }
    }
}

// The position and size of a text field are edited on their own panel, opened by its button and
// closed by its OK; the edits write the field at once.
TEST_F(LayoutWizardWindow, ThePositionPanelOpensFromItsButtonAndWritesTheField)
{
    Tdassi w(nullptr, *plan);
    w.show();
    build(w, 0, "Lehrer");
    w.ShowPage(WizardPage::Contents);
    w.Inhalteauswahl->setCurrentIndex(0);
    w.neubutton1->click();
    const int field = w.currentTextField();
    ASSERT_GT(field, 0);
    EXPECT_EQ(w.posibutton1->text(), QString::fromUtf8("Position und -gr\u00F6\u00DFe des Textfelds ver\u00E4ndern"));
    EXPECT_TRUE(w.posibutton1->isVisible());
    EXPECT_FALSE(w.posipanel->isVisible());
    w.posibutton1->click();
    ASSERT_TRUE(w.posipanel->isVisible());
    EXPECT_TRUE(w.Position[0]->isVisible());
    // The new field fills the header's width: a narrower field makes room to move it.
    w.Position[2]->setValue(4.0);
    w.Position[0]->setValue(1.5);
    w.Position[3]->setValue(0.8);
    EXPECT_EQ(w.logic().layout().element(field)->XPos, 150);
    EXPECT_EQ(w.logic().layout().element(field)->YSizeMax, 80);
    w.posiokbutton->click();
    EXPECT_FALSE(w.posipanel->isVisible());
    EXPECT_EQ(w.logic().layout().element(field)->XPos, 150);
    EXPECT_EQ(w.logic().layout().element(field)->YSizeMin, 80) << "a header field's OK sets its smallest size too";
    // Opened again, the panel shows the field's values.
    w.posibutton1->click();
    EXPECT_DOUBLE_EQ(w.Position[0]->value(), 1.5);
    dialogs.answer(platform::Button::No, "Soll es gespeichert werden?");
    w.reject();
}

// Without "Überschreiten der Feldgrenzen erlaubt" a field moved or widened up to the edge of its
// area stops there; with it the field may stand out, and taking it away draws the field back in.
TEST_F(LayoutWizardWindow, ThePositionPanelStopsAFieldAtTheEdgeOfItsArea)
{
    Tdassi w(nullptr, *plan);
    w.show();
    build(w, 0, "Lehrer");
    w.ShowPage(WizardPage::Contents);
    w.Inhalteauswahl->setCurrentIndex(0);
    w.neubutton1->click();
    const int field = w.currentTextField();
    ASSERT_GT(field, 0);
    const tvformatelement2& area = *w.logic().layout().element(w.logic().roles().head);
    const tvformatelement2& f = *w.logic().layout().element(field);
    w.posibutton1->click();
    ASSERT_TRUE(w.posipanel->isVisible());
    EXPECT_FALSE(w.grenzcb->isChecked());
    EXPECT_EQ(w.Label15->text(), QString::fromUtf8("Textposition des 1. Textes im Kopfbereich"));
    EXPECT_EQ(w.Label22->text(), QStringLiteral("Gesamt ") + QLocale(QLocale::German).toString(area.XSizeMax / 100.0, 'f', 2));
    EXPECT_EQ(w.Label23->text(), QStringLiteral("Gesamt 1,00"));

    w.Position[2]->setValue(3.0);
    w.Position[0]->setValue(80.0); // far beyond the right edge
    EXPECT_EQ(f.XPos + f.XSizeMax, area.XSizeMax) << "the field ends at the area's right edge";
    w.Position[2]->setValue(9.0); // wider, at the edge
    EXPECT_EQ(f.XSizeMax, 300);
    EXPECT_EQ(f.XPos + f.XSizeMax, area.XSizeMax);
    w.Position[1]->setValue(0.5); // the field is as high as the header
    EXPECT_EQ(f.YPos, 0);
    w.Position[3]->setValue(2.0);
    EXPECT_EQ(f.YSizeMax, area.YSizeMax);

    w.grenzcb->setChecked(true);
    w.Position[0]->setValue(-1.0);
    EXPECT_EQ(f.XPos, -100) << "allowed to stand out on the left";
    w.Position[3]->setValue(2.0);
    EXPECT_EQ(f.YSizeMax, 200);
    w.grenzcb->setChecked(false);
    EXPECT_EQ(f.XPos, 0);
    EXPECT_EQ(f.YSizeMax, area.YSizeMax);
    EXPECT_GE(f.XPos, 0);
    EXPECT_LE(f.XPos + f.XSizeMax, area.XSizeMax);
    w.posiokbutton->click();
    dialogs.answer(platform::Button::No, "Soll es gespeichert werden?");
    w.reject();
}

// The wizard opens large enough for the lists of its second step.
TEST_F(LayoutWizardWindow, OpensLargeEnoughForItsLists)
{
    Tdassi w(nullptr, *plan);
    w.show();
    EXPECT_GE(w.width(), 900);
    EXPECT_GE(w.height(), 600);
    w.reject();
}

// The detail draws an area's own text too, with its fields filled in, beside its text fields.
TEST_F(LayoutWizardWindow, TheDetailDrawsTheAreasOwnText)
{
    Tdassi w(nullptr, *plan);
    w.show();
    build(w, 0, "Lehrer");
    w.ShowPage(WizardPage::Contents);
    w.Inhalteauswahl->setCurrentIndex(3); // the row head
    const int area = w.logic().roles().rowHeader;
    for (int f : w.logic().textFields(area))
        w.logic().layout().element(f)->Inhalt.clear();
    const auto inked = [&w] {
        const QImage image = w.Detail->pixmap().toImage();
        int n = 0;
        for (int y = 10; y < image.height() - 1; ++y)
            for (int x = 10; x < image.width() - 1; ++x)
                n += image.pixelColor(x, y) == QColor(Qt::black);
        return n;
    };
    w.RedrawPreview();
    const int without = inked();
    w.logic().layout().element(area)->Inhalt = "WWW";
    w.RedrawPreview();
    EXPECT_GT(inked(), without);
    w.logic().setModified(false);
    w.reject();
}

// The overview is a sketch of the boxes: the rows of the grid repeated as they fit, each text
// field a thin silver frame, no printed text.
TEST_F(LayoutWizardWindow, TheOverviewSketchesTheBoxesOfThePage)
{
    Tdassi w(nullptr, *plan);
    w.show();
    build(w, 0, "Lehrer");
    w.ShowPage(WizardPage::Sizes);
    const WizardRoles& r = w.logic().roles();
    const std::vector<WizardPreviewBox> boxes = w.logic().layoutPreview(8);
    const WizardPreviewBox grid = boxes[static_cast<std::size_t>(r.grid)];
    const WizardPreviewBox row = boxes[static_cast<std::size_t>(r.rowHeader)];
    ASSERT_GT(row.repeats, 2);
    const QImage image = w.Image1->pixmap().toImage();
    const int rowHeight = (w.logic().layout().element(r.rowHeader)->YPos + w.logic().layout().element(r.rowHeader)->YSizeMax) / 8;
    // The third period's head has its black top line where the third repetition begins.
    const int y = row.top + 2 * rowHeight;
    const int x = grid.left + (grid.splitX - grid.left) / 2;
    EXPECT_EQ(image.pixelColor(x, y), QColor(Qt::black)) << "y " << y;
    // In the first period's head its text field shows as a silver guide frame.
    int silver = 0;
    for (int py = row.top + 1; py < row.top + rowHeight; ++py)
        for (int px = grid.left + 1; px < grid.splitX; ++px)
            silver += image.pixelColor(px, py) == QColor(Qt::lightGray);
    EXPECT_GT(silver, 0);
    w.logic().setModified(false);
    w.reject();
}
