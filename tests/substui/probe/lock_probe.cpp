// A workstation reduced to its lock: the process tests start two of these on one data folder
// and drive them line by line over standard input. Every answer ends with a line "ok".
//
//   lock_probe FOLDER SESSION [NOTES]   (NOTES: the folder of the runs' lock notes)
//   tick        the heartbeat, with this probe's clock 30 seconds on
//   zustand     the lock state
//   speichern   saving the timetable list as "Alles speichern" would
//   ende        quitting the program

#include "substdata/subst_context.h"
#include "substdata/timetable_settings.h"
#include "substui/multi_user_lock.h"
#include "substui/save_all.h"

#include "platform/dialog_service.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

std::string oneLine(std::string text)
{
    for (char& c : text)
        if (c == '\r' || c == '\n')
            c = '|';
    return text;
}

// Message boxes become lines of the answer.
class PrintedDialogs final : public platform::DialogService {
public:
    platform::Button message(const platform::Message& message) override
    {
        std::printf("meldung %s\n", oneLine(message.text).c_str());
        return platform::closeAnswer(message.buttons);
    }
    int modal(const platform::ModalRequest&) override { return 0; }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "lock_probe FOLDER SESSION\n");
        return 2;
    }
    PrintedDialogs dialogs;
    platform::setDialogService(&dialogs);
    korva::SubstContext ctx;
    ctx.Optionen.vtpfad = argv[1];
    korva::LockTime now{45000, 8 * 3600};
    korva::MultiUserLock::Hooks hooks;
    if (argc > 3)
        hooks.sessionNotes = argv[3];
    hooks.clock = [&now] { return now; };
    hooks.showState = [](int state) {
        std::string text;
        for (const std::string& line : korva::LockStateLines(state))
            text += (text.empty() ? "" : "|") + line;
        std::printf("anzeige %d %s\n", state, text.c_str());
    };
    korva::MultiUserLock lock(argv[1], std::atoi(argv[2]), hooks);
    lock.InstallWriteGuard(ctx);
    lock.Claim();
    std::printf("zustand %d\nok\n", lock.state());
    std::fflush(stdout);
    std::string command;
    while (std::getline(std::cin, command)) {
        if (command == "tick") {
            now.second += korva::kLockHeartbeatSeconds;
            lock.Tick();
            std::printf("zustand %d\n", lock.state());
        } else if (command == "zustand") {
            std::printf("zustand %d\n", lock.state());
        } else if (command == "speichern") {
            if (!korva::RefuseSaveWithoutLock(ctx, lock))
                std::printf("%s\n", korva::SavePlanInfoFile(ctx) ? "gespeichert" : "fehler");
        } else if (command == "ende") {
            lock.Release();
            std::printf("beendet\nok\n");
            std::fflush(stdout);
            return 0;
        } else {
            std::printf("unbekannt %s\n", command.c_str());
        }
        std::printf("ok\n");
        std::fflush(stdout);
    }
    return 0;
}
