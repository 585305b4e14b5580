#pragma once
// The switches of placing (`StapelAktiv`, `RegelnNachSetzen`, `TauschTests`, ...) are members of
// the placement services (placement_services.h), beside the hooks through which windows and the
// pool engine of higher layers join in. The settings
// behind the placing rules are read from `Settings` (program_settings.h):
//   UeberplanenErlaubt = Settings.Zuoft, SchuelerzahlBeachten = Settings.MitSchuelerzahl,
//   KlassenraeumePruefen = Settings.auchklzpruefen, LehrerraumVergabe = Settings.LRaumfix,
//   FachraumVergabe = Settings.mitfachraum, SchuelerKollisionenTesten = Settings.Schuelerkoll.
// The tests of placing by hand are `SetzTests` (program_state.h; called ManuelleTests in the
// placing texts), the open pool is `PoolAktiv` (PoolOffen), the ring position `UndoPosition` (upo).

#include "placement/placement_services.h"
