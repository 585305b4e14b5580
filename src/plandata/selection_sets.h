#pragma once
// Selection sets and slot sets against a plan: conversion between the two, and the text form
// in which selection sets are written into plan and settings files: the members' names, each
// followed by "|"; "@@-|" and the names of the non-members when more than half are members;
// "@" for the full set.

#include "plandata/auswahlmenge.h"
#include "plandata/entity_kinds.h"

#include <string>
#include <string_view>

namespace korva {

struct tdaten2;

// Direction 0: slot set -> selection set; 1: selection set -> slot set; the target is cleared
// first and receives the slots 1..SlotZahl. Other directions do nothing.
void ConvertSlotSet(const tdaten2& plan, TSlotSet& slots, TAuswahlMenge& selection, int direction);
// The short labels of the member slots, each followed by a blank, in slot order.
std::string FormatSlotSet(const tdaten2& plan, const TSlotSet& slots);

std::string EncodeSelectionSet(const tdaten2& plan, const TAuswahlMenge& set, TKLRArt kind);
// Names that no entity bears are skipped. The separator is 0xFE when the text holds that byte.
void DecodeSelectionSet(const tdaten2& plan, std::string_view text, TKLRArt kind, TAuswahlMenge& result);
// Index of the entity whose text-form name is `name` (the last of several), 0 when none;
// pupils (kind 240) by number, -1 for a text that is no number.
int FindEntityIndexByName(const tdaten2& plan, TKLRArt kind, std::string_view name);

} // namespace korva
