/*
 * Opens the substitution planner's settings, school year and one day record in a context of their
 * own and registers them as the current source for print layouts. Registration lasts as long as
 * the object: the constructor remembers the sources it displaces and the destructor puts them
 * back. The installed opener builds such an object for each output, trying the program folder
 * first and the settings folder second.
 */
#include "substlayouts/planner_day_data.h"

#include "plandata/ini_file.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "platform/files.h"
#include "substdata/day_records.h"
#include "substdata/option_lists.h"
#include "substdata/subst_context.h"
#include "substdata/timetable_settings.h"
#include "substdata/timetables.h"
#include "substlayouts/subst_layout_data.h"
#include "substlayouts/subst_selection_data.h"

namespace korva {

namespace {

class PlannerDayData final : public DayDataOutput {
public:
    // The open plan is remembered in the initialiser list, before the loading below can replace
    // it.
    PlannerDayData(const std::filesystem::path& file, std::int32_t date)
        : m_ini(std::make_unique<tnewinifile>(file)), m_selection(m_ctx), m_data(m_ctx),
          m_openPlan(programState().AktuellerPlan)
    {
        const std::filesystem::path folder = file.parent_path();
        m_ctx.Programmordner = folder;
        m_ctx.VertretIni = m_ini.get();
        m_ini->ForgetFileName();
        // The clock is fixed to the given date, so an output that runs past midnight keeps one
        // day.
        m_ctx.clock = [date] { return date; };
        m_ctx.Arbeitsdatum = date;
        // The timetable planner never writes the substitution planner's files.
        m_ctx.Schreibrecht = false;
        std::filesystem::path data = PathFromSettingsText(m_ini->ReadString("Optionen", "vtpfad", ""));
        // A relative data path counts from the folder of the settings file; an empty one therefore
        // means that folder itself. Appending "" leaves a separator at the end of the path.
        if (data.is_relative())
            data = folder / data;
        m_ctx.Optionen.vtpfad = data.lexically_normal() / "";
        ClearPlanTable(m_ctx);
        LoadPlanListFromSettings(m_ctx);
        LoadAbsenceReasons(m_ctx);
        LoadSchoolYear(m_ctx);
        // Needs the school year loaded just before; the selection's first and last day below come
        // from it too.
        SetPhaseBaseDate(m_ctx, m_ctx.Schuljahr);
        LoadTeachingPhases(m_ctx);
        m_selection.FirstDay = m_ctx.Schuljahr.Phasenbeginn;
        m_selection.LastDay = m_ctx.Schuljahr.Phasenende;

        m_day = GetDayPlan(m_ctx, date);
        restoreOpenPlan();
        // A day without a timetable is treated as no day, for the layout data and the selection
        // alike.
        m_data.Day = m_day && m_day->Plan ? m_day.get() : nullptr;
        m_selection.Day = m_data.Day;
        // The former sources must be fetched before the new ones are set, or the destructor would
        // restore this object's own members.
        m_previousSource = CurrentDayDataSource();
        m_previousSelection = CurrentSubstitutionSelectionData();
        SetDayDataSource(&m_data);
        SetSubstitutionSelectionData(&m_selection);
    }
    // Runs before the members are destroyed, so the registered pointers are replaced while their
    // targets still exist. Outputs that overlap must end in reverse order of opening.
    ~PlannerDayData() override
    {
        SetDayDataSource(m_previousSource);
        SetSubstitutionSelectionData(m_previousSelection);
        restoreOpenPlan();
    }
    // The registered addresses are those of this object's members, which a copy would not share.
    PlannerDayData(const PlannerDayData&) = delete;
    PlannerDayData& operator=(const PlannerDayData&) = delete;

private:
    // The day loader makes a timetable it loads the open plan; the planner's own comes back.
    void restoreOpenPlan() { programState().AktuellerPlan = m_openPlan; }

    // Declared before the context, which holds a plain pointer to it, and so destroyed after it.
    std::unique_ptr<tnewinifile> m_ini;
    SubstContext m_ctx{1};
    SubstSelectionData m_selection;
    SubstLayoutData m_data;
    DayHandle m_day;
    tdaten2* m_openPlan;
    DayDataSource* m_previousSource = nullptr;
    const SubstitutionSelectionData* m_previousSelection = nullptr;
};

} // namespace

std::unique_ptr<DayDataOutput> OpenPlannerDayData(const std::filesystem::path& folder, std::int32_t date)
{
    const std::filesystem::path file = folder / "vertret0.ini";
    std::error_code ec;
    // With the error code, a folder that cannot be read counts as one without the file instead of
    // throwing.
    if (folder.empty() || !std::filesystem::is_regular_file(file, ec))
        return nullptr;
    return std::make_unique<PlannerDayData>(file, date);
}

void InstallPlannerDayData(std::filesystem::path programFolder, std::function<std::int32_t()> today)
{
    // The date is asked at each opening, not at installation, so a program left running overnight
    // prints the new day.
    SetDayDataOpener([programFolder = std::move(programFolder), today = std::move(today)] {
        if (auto beside = OpenPlannerDayData(programFolder, today()))
            return beside;
        // Asked only now: the substitution planner's settings folder is made when it is missing.
        return OpenPlannerDayData(platform::settingsFolder("dremola2"), today());
    });
}

} // namespace korva
