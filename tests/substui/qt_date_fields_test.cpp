// Every date field of the substitution planner's windows takes a date typed key by key, however
// the planner reached the field: after Tab, after a click into its day, after Ctrl+A; with and
// without the dots, with either year.
#include "substui/qt_absence_statistics_window.h"
#include "substui/qt_exam_planner.h"
#include "substui/qt_plan_organisation.h"
#include "substui/qt_substitution_main_window.h"

#include "session_fixture.h"

#include "platform/qt_date_field.h"

#include "support/qt_date_typing.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QStackedWidget>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace korva;
using namespace subst_ui_tests;
using testing_support::Arrival;

namespace {

// Brings the page or panel that holds the field to the front of its window.
void Reveal(QWidget* field)
{
    for (QWidget* w = field; w && !w->isWindow(); w = w->parentWidget()) {
        if (auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget()))
            stack->setCurrentWidget(w);
        if (!w->isVisibleTo(w->window()))
            w->setVisible(true);
    }
}

// Types every date in every way into each date field of the window; the field holds the date
// once Tab has left it.
void TypeIntoEveryField(QWidget* window, const std::string& name)
{
    const struct {
        const char* keys;
        QDate date;
    } typings[] = {
        {"18.12.26", QDate(2026, 12, 18)},
        {"18.12.2026", QDate(2026, 12, 18)},
        {"181226", QDate(2026, 12, 18)},
        {"18122026", QDate(2026, 12, 18)},
        {"7.12.26", QDate(2026, 12, 7)},
    };
    window->show();
    QApplication::setActiveWindow(window);
    const QList<platform::DateField*> fields = window->findChildren<platform::DateField*>();
    ASSERT_FALSE(fields.isEmpty()) << name;
    for (int f = 0; f < fields.size(); ++f) {
        platform::DateField* field = fields[f];
        Reveal(field);
        for (Arrival arrival : testing_support::kEveryArrival) {
            for (const auto& t : typings) {
                SCOPED_TRACE(name + " field " + std::to_string(f) + " (" + field->objectName().toStdString() +
                             "), " + testing_support::arrivalName(arrival) + ", " + t.keys);
                field->setDate(QDate(2026, 12, 15));
                testing_support::arriveAndType(nullptr, field, arrival, t.keys);
                testing_support::pressKey(field, Qt::Key_Tab);
                EXPECT_EQ(field->date(), t.date) << "shows " << field->text().toStdString();
            }
        }
    }
}

class DateFields : public ::testing::Test {
protected:
    DateFields()
    {
        CopyExampleData(folder.path());
        form = std::make_unique<TDremola2Haupt>(folder.path(), EnvironmentFor(folder.path(), Date(2026, 12, 15), &clock));
        form->RunStartStep();
    }
    ~DateFields() override { form->close(); }

    testing_support::TempDir folder;
    LockTime clock{46000, 30000};
    testing_support::ScriptedDialogs dialogs;
    std::unique_ptr<TDremola2Haupt> form;
};

} // namespace

TEST_F(DateFields, EveryFieldTakesADateTypedInEveryWay)
{
    // Whatever the windows ask on the way (a day without a plan file, a changed period) is answered.
    dialogs.otherwise([](const platform::Message&) { return platform::Button::No; },
                      [](const platform::ModalRequest&) { return 0; });
    TypeIntoEveryField(form.get(), "main window");
    Dremola2Session& session = form->session();
    {
        TStpOrg organisation(nullptr, session, OrganisationMode::Organisation);
        TypeIntoEveryField(&organisation, "plan organisation");
    }
    {
        TPrauf exams(nullptr, session.context(), session.settings(), session.settingsFile(), *session.openDay());
        TypeIntoEveryField(&exams, "exam planner");
    }
    {
        TFehltagestatistik statistics(nullptr, session.context(), session.settingsFile(), session.startDate());
        statistics.showSurveyPanel(true);
        TypeIntoEveryField(&statistics, "absence statistics");
    }
}

// The ends of each range of the absence statistics: a whole date typed into one end after a
// click into any of its parts, or behind its text, is that end's date; the other end stays, and
// nothing is asked.
TEST_F(DateFields, TheAbsenceStatisticsRangesTakeADateTypedAfterAClickIntoAnyPart)
{
    Dremola2Session& session = form->session();
    TFehltagestatistik statistics(nullptr, session.context(), session.settingsFile(), session.startDate());
    statistics.showSurveyPanel(true);
    statistics.show();
    QApplication::setActiveWindow(&statistics);
    const struct {
        const char* typedInto;
        const char* other;
        const char* keys;
        QDate typed;
    } ends[] = {
        {"collectTo", "collectFrom", "18.12.26", QDate(2026, 12, 18)},
        {"collectFrom", "collectTo", "16.12.26", QDate(2026, 12, 16)},
        {"deleteTo", "deleteFrom", "18.12.26", QDate(2026, 12, 18)},
        {"deleteFrom", "deleteTo", "16.12.26", QDate(2026, 12, 16)},
        {"surveyTo", "surveyFrom", "18.12.26", QDate(2026, 12, 18)},
        {"surveyFrom", "surveyTo", "16.12.26", QDate(2026, 12, 16)},
    };
    for (const auto& end : ends) {
        auto* field = statistics.findChild<platform::DateField*>(QString::fromLatin1(end.typedInto));
        auto* other = statistics.findChild<platform::DateField*>(QString::fromLatin1(end.other));
        ASSERT_TRUE(field && other) << end.typedInto;
        Reveal(field);
        const bool isFrom = std::string(end.typedInto).find("From") != std::string::npos;
        for (Arrival arrival : testing_support::kEveryArrival) {
            SCOPED_TRACE(std::string(end.typedInto) + ", " + testing_support::arrivalName(arrival) + ", " + end.keys);
            // von 15.12.26, bis 17.12.26 before each typing
            (isFrom ? other : field)->setDate(QDate(2026, 12, 17));
            (isFrom ? field : other)->setDate(QDate(2026, 12, 15));
            const QDate otherBefore = other->date();
            testing_support::arriveAndType(nullptr, field, arrival, end.keys);
            testing_support::pressKey(field, Qt::Key_Tab);
            EXPECT_EQ(field->date(), end.typed) << "shows " << field->text().toStdString();
            EXPECT_EQ(other->date(), otherBefore) << "shows " << other->text().toStdString();
        }
    }
    EXPECT_TRUE(dialogs.messages().empty()) << dialogs.transcript();
}
