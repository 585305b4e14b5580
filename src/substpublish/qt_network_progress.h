#pragma once
// Network work off the user-interface thread: the work runs in a thread of its own while a
// progress window with "Abbrechen" keeps the program answering; cancelling asks the work to
// stop at its next progress call. Returns once the work has ended.

#include <QString>

#include <cstdint>
#include <functional>

class QWidget;

namespace korva {

// Called by the work with the bytes moved so far; false when the user cancelled.
using NetworkProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

void RunNetworkWork(QWidget* owner, const QString& label, const std::function<void(const NetworkProgress&)>& work);

template <class Result>
Result RunNetworkTask(QWidget* owner, const QString& label, const std::function<Result(const NetworkProgress&)>& work)
{
    Result result{};
    RunNetworkWork(owner, label, [&](const NetworkProgress& progress) { result = work(progress); });
    return result;
}

} // namespace korva
