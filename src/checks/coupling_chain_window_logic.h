#pragma once
// What the coupling-chain window of the main window shows and decides, in its three steps: the
// couplings taken into account, the ten largest chains (of all couplings or through one), the
// couplings of a chain and the teachers whose removal would split it. The search itself is
// checks/coupling_chains; the window only passes its message and abort hooks. Reads the plan.

#include "checks/coupling_chains.h"

#include <cstddef>
#include <string>
#include <vector>

namespace korva {

inline constexpr std::size_t kChainPlaces = 10;
inline constexpr const char* kNoCouplingsYetText = "Zuerst die Kopplungen bestimmen!";
inline constexpr const char* kNoChainChosenText = "Es ist noch keine Kette ausgew\xE4hlt!";

class CouplingChainAnalysis {
public:
    explicit CouplingChainAnalysis(const tdaten2& plan) : m_plan(plan) {}

    // Step 1: the coupled lead units (up to 99), with or without the upper-school courses.
    void determineCouplings(bool includeCourseClasses);
    bool hasCouplings() const { return m_determined; }
    const CouplingRecords& records() const { return m_records; }
    // One line per coupling: number + " : " + "   " + the lead unit's text.
    std::vector<std::string> couplingLines() const;
    // The short names of the coupling's classes, then of its teachers.
    std::vector<std::string> membersOfCoupling(std::size_t record) const;

    // Step 2: the largest chains of all couplings, or of the couplings colliding with one
    // (every maximal chain among those contains it). Replaces the chain table.
    ChainSearchResult computeAllChains(const ChainSearchHooks& hooks = {});
    ChainSearchResult computeChainsThrough(std::size_t record, const ChainSearchHooks& hooks = {});
    const std::vector<TKettenEintrag>& chains() const { return m_chains; }
    // Ten lines; an empty place is " ".
    std::vector<std::string> chainLines() const;
    // Place 1..10: each member, ascending, as number + " : " + coupling name + "  " + unit text.
    std::vector<std::string> couplingsOfChain(std::size_t place) const;
    bool isChain(std::size_t place) const;

    // Step 3: the teachers whose removal from one coupling would split the chain at the place.
    std::vector<std::string> improvements(std::size_t place) const;

private:
    const tdaten2& m_plan;
    CouplingRecords m_records;
    std::vector<TKettenEintrag> m_chains = std::vector<TKettenEintrag>(kChainPlaces);
    bool m_determined = false;
};

} // namespace korva
