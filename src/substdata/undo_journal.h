#pragma once
// The undo journal of entry changes: a ring of 400 copies of day entries, each the entry as it
// was before a removal or after an insertion; a change is a pair of both. The records of one
// user action form a group closed by an end mark, and undo takes back the newest whole group.
// Only the substitution planner creates one; without a journal every call does nothing.

#include "substdata/day_records.h"
#include "substdata/subst_context.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace korva {

namespace UndoKind {
inline constexpr std::int32_t Removed = 1;
inline constexpr std::int32_t Inserted = 2;
inline constexpr std::int32_t EndOfGroup = 0x8000;
} // namespace UndoKind

inline constexpr std::size_t kUndoRecords = 400;

struct TUndoRecord {
    std::int32_t Datum = 0;
    std::int32_t Art = 0;
    TVertretungseintrag Eintrag;
};

class TUndoJournal final : public EntryJournal {
public:
    explicit TUndoJournal(SubstContext& ctx);

    std::int32_t Position = 0;
    std::array<TUndoRecord, kUndoRecords> Eintraege{};

    SubstContext& context() const { return *m_ctx; }

    void JournalChangedEntry(TTagesplan& day, const TVertretungseintrag& previous, std::size_t index,
                             bool group) override;
    void JournalAddedOrRemovedEntry(TTagesplan& day, const TVertretungseintrag& entry, int kind) override;
    void CloseUndoGroup() override;

private:
    SubstContext* m_ctx;
};

// Replaces the journal by a fresh one and installs it in the context; empty (and the context
// without journal) when memory runs out.
void CreateUndoJournal(SubstContext& ctx, std::unique_ptr<TUndoJournal>& journal);

void AdvanceUndoJournal(TUndoJournal* journal);
void StepBackUndoJournal(TUndoJournal* journal);
bool AreEntriesEqual(const TVertretungseintrag& a, const TVertretungseintrag& b);
void JournalChangedEntry(TTagesplan& day, const TVertretungseintrag& previous, std::size_t index, bool closeGroup,
                         TUndoJournal* journal);
// kind 1: entry `index` is about to be removed; kind 2: it has just been inserted.
void JournalAddedOrRemovedEntry(TTagesplan& day, std::size_t index, int kind, TUndoJournal* journal);
void CloseUndoGroup(TUndoJournal* journal);
bool CanUndo(const TUndoJournal* journal);
void UndoLastGroup(TUndoJournal* journal);
bool IsChangePair(TUndoJournal* journal, std::size_t record);
std::string DescribeUndoGroup(TUndoJournal* journal);
std::string DescribeUndoRecord(TUndoJournal* journal, std::size_t record, std::size_t& count);
std::string DescribeUndoSubstitution(const SubstContext& ctx, const TTagesplan& day, const TVertretungseintrag& entry);

std::string TeacherNameOrStar(const tdaten2& plan, int index);
std::string RoomNameOrStar(const tdaten2& plan, int index);
std::string SubjectNameOrStar(const tdaten2& plan, int index);

} // namespace korva
