#pragma once
// Upkeep of the pupil lists of lesson units after a plan was loaded or pupils were replaced.

namespace korva {

struct tdaten2;

// Deletes every pupil list (person list of kind 1) that no lesson unit refers to or that holds
// none of the pupils 1..SchuelerZahl; the last list moves into each freed number. Teacher
// lists stay.
void DeleteUnusedPupilLists(tdaten2& plan);

} // namespace korva
