#pragma once
// The sizes of the teaching-load window's panels that the user may change, kept in the
// settings section "Deputatsfenster" from one session to the next.

namespace korva {

class tnewinifile;

struct TeachingLoadLayout {
    int LListeWunsch = 160; // teacher list of the wish page
    int GB4_h = 170;        // box of the typed wish lines
    int WunschLB_w = 420;   // wish list
    int Pa14_w = 200;       // display-filter panel of the wish page
    int RG4_w = 180;        // display-filter choice
    int Pa3_h = 320;        // panel of the two plan views
    int Pa2_w = 150;        // right-hand panel of the distribution page
    int Pa31_w = 200;       // side panel of the class-leader page
    int Pl0_h = 160;        // lower plan view (the teacher's)
    int Breite6 = 150;      // unit list panel

    // Values outside what a screen can show (a damaged file) fall back to the defaults.
    void Read(const tnewinifile& ini);
    // "Pa2_w" only when the right-hand panel is visible: a hidden panel has no width to keep.
    void Write(tnewinifile& ini, bool rightPanelVisible) const;
};

} // namespace korva
