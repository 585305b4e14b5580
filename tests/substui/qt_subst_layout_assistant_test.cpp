// The print-format assistant of the substitution planner, opened from the main window on the
// example data: sections composed, their fields written into the layout, saved, opened again,
// previewed with the open day, and the window's geometry kept when it closes.

#include "substui/qt_subst_layout_assistant.h"

#include "session_fixture.h"

#include "plandata/ini_file.h"
#include "plandata/tdaten2.h"
#include "printing/element_tree.h"
#include "printing/field_codes.h"
#include "printing/layout_file.h"
#include "printing/page_metrics.h"
#include "printing/printing_services.h"
#include "printing/qt_line_dialog.h"
#include "platform/qt_text.h"
#include "substui/qt_substitution_main_window.h"

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include "planviews/qt_real_spin_edit.h"
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

using namespace korva;
using namespace subst_ui_tests;

namespace {

// Starts the real main window on a copy of the example data, with a fixed date and paper size, and
// gives the tests an assistant to work on. The page metrics and the current layout name belong to
// the printing services shared by the whole process, so they are put back or cleared at the end;
// otherwise one test would change the page of the next.
class SubstAssistantWindow : public ::testing::Test {
protected:
    SubstAssistantWindow()
    {
        saved = printingServices().PageMetrics;
        printingServices().PageMetrics.PaperWidth = 2100;
        printingServices().PageMetrics.PaperHeight = 2970;
        CopyExampleData(folder.path());
        form = std::make_unique<TDremola2Haupt>(folder.path(), EnvironmentFor(folder.path(), subst_ui_tests::Date(2026, 12, 14), &clock));
        form->RunStartStep();
        QApplication::processEvents();
        // Cleared after the start step, so that a layout name set up to then does not reach the
        // test.
        printingServices().CurrentLayoutFileName.clear();
    }
    ~SubstAssistantWindow() override
    {
        form->close();
        printingServices().PageMetrics = saved;
        printingServices().CurrentLayoutFileName.clear();
    }
    // Needs an open day, which the start step has to provide; the result is used without a null
    // check.
    tdaten2& plan() { return *form->session().openDay()->Plan; }
    std::unique_ptr<Tv_dassi> open()
    {
        tdruckformat2 layout;
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(NewPrintLayout(layout));
        auto window = std::make_unique<Tv_dassi>(form.get(), layout, plan(), &form->session(),
                                                 &form->session().settingsFile());
        // The window is shown without a modal loop, so the test goes on and works its controls
        // directly. The caller owns it and must let it go before the fixture's main window.
        window->show();
        QApplication::processEvents();
        return window;
    }
    static std::vector<QString> tabs(const Tv_dassi& w)
    {
        std::vector<QString> names;
        for (int i = 0; i < w.sectionTabs->count(); ++i)
            names.push_back(w.sectionTabs->tabText(i));
        return names;
    }
    // The index is one taken from a section or a column of the assistant's logic. The element is
    // looked up anew at each call, so a check sees the layout as it is after the last step.
    tvformatelement2& el(Tv_dassi& w, int index) { return *w.logic().layout().element(index); }

    PageMetricsRecord saved;
    testing_support::TempDir folder;
    LockTime clock{46000, 30000};
    // Declared after the folder and the clock it works with, because members are destroyed in
    // reverse order and the window must go before them.
    std::unique_ptr<TDremola2Haupt> form;
    testing_support::ScriptedDialogs dialogs;
};

} // namespace

TEST_F(SubstAssistantWindow, TheMainWindowsCommandOpensTheAssistantOnANewLayout)
{
    QAction* command = nullptr;
    for (QAction* a : form->printMenu()->actions())
        if (a->text() == QStringLiteral("Druckformatassistent"))
            command = a;
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(command->isEnabled());
    // The checks stand inside the handler. Without this count the test would pass even if the
    // command opened nothing.
    int shown = 0;
    dialogs.answerModal(kSubstAssistantFormName, [&](void* w) {
        auto& window = *static_cast<Tv_dassi*>(w);
        ++shown;
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Druckformat-Assistent"));
        EXPECT_EQ(window.sectionTabs->count(), 0) << "a new layout has only its page";
        EXPECT_FALSE(window.pages->isEnabled());
        EXPECT_FALSE(window.deleteAction->isEnabled());
        EXPECT_EQ(window.appendMenu->actions().size(), 11);
        EXPECT_EQ(window.appendMenu->actions().front()->text(), QStringLiteral("Kopf"));
        EXPECT_EQ(window.appendMenu->actions()[4]->text(), QStringLiteral("Vertretungen (Stunde)"));
        EXPECT_FALSE(window.overviewImage().isNull());
        window.reject();
        return int(QDialog::Rejected);
    });
    command->trigger();
    EXPECT_EQ(shown, 1);

    // A layout saved in the assistant is the one the print commands use afterwards.
    const auto file = folder.path() / "eigener_plan.ft";
    dialogs.answerModal(kSubstAssistantFormName, [&](void* w) {
        auto& window = *static_cast<Tv_dassi*>(w);
        EXPECT_TRUE(window.AddSection(0, true, 6));
        // The save dialog opens while the assistant's handler is running, so its reply is
        // registered in here, before the save action is triggered.
        dialogs.answerModal("SaveDialog1", [&](void* d) {
            auto& save = *static_cast<QFileDialog*>(d);
            EXPECT_FALSE(save.selectedFiles().isEmpty());
            save.selectFile(QString::fromStdString(file.string()));
            return int(QDialog::Accepted);
        });
        window.saveAction->trigger();
        window.reject();
        return int(QDialog::Rejected);
    });
    command->trigger();
    // The assistant was left with Rejected, yet the layout counts: saving it is what passes its
    // name on to the main window.
    EXPECT_EQ(form->layoutFileName(), file.string());
}

TEST_F(SubstAssistantWindow, SectionsAreComposedAndTheirFieldsWrittenAtOnce)
{
    auto w = open();
    // Sections count from 1, and 0 is the page itself, so this puts a page heading first. The last
    // number chooses the kind: here 1 is the page heading, 6 the substitutions by lesson and 7
    // those by class.
    ASSERT_TRUE(w->AddSection(0, true, 1));
    // The page heading has no list: its list switches and the list page are off.
    EXPECT_FALSE(w->footerBox->isEnabled());
    EXPECT_FALSE(w->notEmptyBox->isEnabled());
    EXPECT_FALSE(w->multiColumnBox->isEnabled());
    EXPECT_FALSE(w->pages->isTabVisible(static_cast<int>(AssistantPage::List)));
    EXPECT_TRUE(w->pages->isTabVisible(static_cast<int>(AssistantPage::Heading)));
    for (QAction* a : w->appendMenu->actions())
        if (a->text() == QStringLiteral("Abwesende Lehrkräfte"))
            a->trigger();
    ASSERT_TRUE(w->AddSection(w->logic().current(), true, 7));
    EXPECT_EQ(tabs(*w), (std::vector<QString>{QString::fromUtf8("Seitenüberschrift"),
                                               QString::fromUtf8("Abwesende Lehrkräfte"),
                                               QStringLiteral("Vertretungen nach Klassen")}));
    // A new section becomes the chosen one. Tabs count from 0, so tab 2 is the third section.
    EXPECT_EQ(w->sectionTabs->currentIndex(), 2);
    // A copy, so that the element numbers noted here can be compared with those after the later
    // steps.
    const SubstSection s = *w->logic().section();

    // Texts are shown with words and stored as codes when the edit is left.
    w->headingText.edit->setText(platform::toQString(TranslateFieldCodes("Vertretungen am {yZx}", true)));
    // setText clears the modified flag and does not emit editingFinished. Both are supplied by
    // hand to look like a planner who typed and left the field.
    w->headingText.edit->setModified(true);
    emit w->headingText.edit->editingFinished();
    EXPECT_EQ(el(*w, s.heading).Inhalt, "Vertretungen am {yZx}");
    // Dropping a heading with a text asks first; No keeps it.
    dialogs.answer(platform::Button::No, "berschrift wirklich");
    // The click takes the tick away first and then brings the question. After No the tick must be
    // back and the section must still point to the same heading element.
    w->headingBox->click();
    EXPECT_TRUE(w->headingBox->isChecked());
    EXPECT_EQ(w->logic().section()->heading, s.heading);

    w->pages->setCurrentIndex(static_cast<int>(AssistantPage::List));
    EXPECT_EQ(w->widthLabel->text(), QStringLiteral("Breite der 1. Spalte:"));
    // The field's value is stored times 100, so 2.5 becomes 250. With a single column the list is
    // as wide as that column, and both elements get the same number.
    w->columnWidth->setValue(2.5);
    EXPECT_EQ(el(*w, s.list).XSizeMax, 250);
    EXPECT_EQ(el(*w, w->logic().columns().front().cell).XSizeMin, 250);
    EXPECT_FALSE(w->sortBox->isVisibleTo(w.get())) << "one column: nothing to sort by";
    // The new column goes behind the current one and becomes current itself, which is why the
    // labels now speak of the second.
    w->insertColumn->click();
    EXPECT_EQ(w->widthLabel->text(), QStringLiteral("Breite der 2. Spalte:"));
    EXPECT_EQ(w->columnHeadLabel->text(), QStringLiteral("Inhalt 2. Spaltenkopf:"));
    EXPECT_TRUE(w->sortBox->isVisibleTo(w.get()));
    w->sortBox->setCurrentIndex(w->sortBox->findText(QStringLiteral("Klasse")));
    // Setting the index in code does not emit activated, which Qt keeps for a choice by the user.
    // The columns vector counts from 0, so columns()[1] is the second column, while column()
    // counts from 1.
    emit w->sortBox->activated(w->sortBox->currentIndex());
    EXPECT_EQ(el(*w, w->logic().columns()[1].cell).Sort, 'k');
    w->previousColumn->click();
    EXPECT_EQ(w->logic().column(), 1);

    // An alignment button sets the element's reference and shows as pressed.
    w->Align(w->columnHeadText, 4);
    // The button's index is not the value stored: button 4 writes 10. It goes to the first
    // column's head, because the step before went back to that column.
    EXPECT_EQ(el(*w, w->logic().columns().front().heading).PosBezug, 10);
    EXPECT_TRUE(w->columnHeadText.align[4]->isChecked());

    // A line from the line dialog spreads over the list's frame.
    dialogs.answerModal(kLineDialogFormName, [](void* d) {
        auto& dialog = *static_cast<Tpenedit*>(d);
        // The width is entered and then confirmed through the dialog's own button handler, since
        // returning Accepted alone would not take it over.
        dialog.SpinrEdit1->SetValue(0.05);
        dialog.BitBtn1Click();
        return int(QDialog::Accepted);
    });
    emit w->lineList->itemDoubleClicked(w->lineList->item(static_cast<int>(AssistantLine::List)));
    EXPECT_EQ(el(*w, s.list).Links.Width, el(*w, s.list).Unten.Width);
    // Equal sides would also be found if the line had not been changed at all, so the width must
    // differ from 3 as well.
    EXPECT_NE(el(*w, s.list).Links.Width, 3);

    // The overview frames the sections; a double click chooses one.
    const AssistantOverview& picture = w->overviewPicture();
    ASSERT_EQ(picture.sections.size(), 3u);
    // Copied, because the double click may bring a new overview while the box is still needed for
    // the move after it.
    const AssistantBox first = picture.sections[0];
    w->OverviewDoubleClick(first.left + 2, first.top);
    EXPECT_EQ(w->logic().current(), 1);
    w->OverviewMove(first.left + 2, 0);
    EXPECT_EQ(w->overview->toolTip(), QStringLiteral("Oberer Seitenrand"));

    dialogs.answer(platform::Button::Yes, "Abschnitt wirklich");
    // The double click has made the page heading the current section, so that is the one deleted,
    // and two of the three remain.
    w->deleteAction->trigger();
    EXPECT_EQ(w->sectionTabs->count(), 2);
    // The layout has changed and was not saved, so closing asks. No closes the window and drops
    // the changes.
    dialogs.answer(platform::Button::No, "Druckformat wurde ge");
    w->reject();
}

TEST_F(SubstAssistantWindow, ALayoutIsSavedOpenedAgainAndPreviewedWithTheDay)
{
    const auto file = folder.path() / "mein_plan.ft";
    int kept = 0;
    {
        auto w = open();
        ASSERT_TRUE(w->AddSection(0, true, 1));
        ASSERT_TRUE(w->AddSection(1, true, 6));
        dialogs.answerModal("SaveDialog1", [&](void* d) {
            static_cast<QFileDialog*>(d)->selectFile(QString::fromStdString(file.string()));
            return int(QDialog::Accepted);
        });
        w->saveAction->trigger();
        ASSERT_TRUE(std::filesystem::exists(file));
        EXPECT_FALSE(w->logic().modified());
        EXPECT_TRUE(w->windowTitle().startsWith(QStringLiteral("Druckformat-Assistent    ")));
        EXPECT_TRUE(w->windowTitle().endsWith(QStringLiteral("mein_plan.ft")));
        int previews = 0;
        // The handler only counts the preview and returns; the drawing of its page is not checked
        // here.
        dialogs.answerModal("Tdvor", [&](void*) {
            ++previews;
            return 0;
        });
        w->previewAction->trigger();
        EXPECT_EQ(previews, 1);
        w->resize(760, 540);
        QApplication::processEvents();
        w->splitter->setSizes({240, 520});
        // 240 and 520 already fill the 760 pixels and leave no room for the splitter's handle, so
        // the sizes are adjusted. The test keeps the width the splitter reports and not the one it
        // asked for.
        kept = w->splitter->sizes().front();
        EXPECT_NE(kept, 180);
        w->reject();
        EXPECT_TRUE(dialogs.messages().empty()) << "nothing changed since saving: no question";
    }
    // Read after the first window is gone, so the width must have been stored by then. The second
    // window, opened on a new layout, has to take it from these settings.
    EXPECT_EQ(form->session().settingsFile().ReadInteger(kAssistantSection, "Split1", 0), kept);
    {
        auto w = open();
        EXPECT_EQ(w->splitter->sizes().front(), kept) << "the overview keeps its width";
        EXPECT_EQ(w->width(), 760) << "and the window its size";
        dialogs.answerModal("OpenDialog1", [&](void* d) {
            static_cast<QFileDialog*>(d)->selectFile(QString::fromStdString(file.string()));
            return int(QDialog::Accepted);
        });
        w->openAction->trigger();
        EXPECT_EQ(tabs(*w), (std::vector<QString>{QString::fromUtf8("Seitenüberschrift"),
                                                   QStringLiteral("Vertretungen nach Stunden")}));
        // Opening a file chooses its first section, not the last as adding one does.
        EXPECT_EQ(w->logic().current(), 1);
        // "Neues Druckformat" on a changed layout asks whether to save it first.
        w->AddSection(2, true, 10);
        dialogs.answer(platform::Button::No, "aktuelle Druckformat");
        w->newAction->trigger();
        EXPECT_EQ(w->sectionTabs->count(), 0);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Druckformat-Assistent"));
        // The new layout is unchanged, so this closing needs no reply.
        w->reject();
    }
}
