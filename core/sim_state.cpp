/*
 * Holds the plumbing of the shared state record: its default message port, the mapping from check
 * boxes to members, and the set-up of its caches. A procedure that changes a box goes through
 * setCheck, which finds the member with checkMember, stores the new value and then tells the port.
 * CreateRadiusCaches derives its bounds from LatLines, so it has to run after that value is set.
 * ParsedQratio keeps its last parse inside the record and redoes it when the text differs.
 */
#include "core/sim_state.h"

#include "core/number_format.h"

namespace orv {
namespace {

UiPort silentUi;  // answers with the first button, shows nothing

}  // namespace

SimState::SimState() : Ui(&silentUi) {}

bool& checkMember(SimState& s, CheckBox box) {
    switch (box) {
        case CheckBox::chkSpherical: return s.chkSpherical;
        case CheckBox::TwoStarsCheck: return s.TwoStarsCheck;
        case CheckBox::chkNeck: return s.chkNeck;
        case CheckBox::chkAuto: return s.chkAuto;
        case CheckBox::chkPhotometry: return s.chkPhotometry;
        case CheckBox::chkPrecise: return s.chkPrecise;
        case CheckBox::chkReflection: return s.chkReflection;
        case CheckBox::chkSimAreas: return s.chkSimAreas;
        case CheckBox::chkGran: return s.chkGran;
        case CheckBox::chkStefan: return s.chkStefan;
        case CheckBox::chkPaint: return s.chkPaint;
        case CheckBox::chkDots: return s.chkDots;
        case CheckBox::chkGrid: return s.chkGrid;
        case CheckBox::chkSpot1: return s.chkSpot1;
        case CheckBox::chkMag: return s.chkMag;
        case CheckBox::chkSave: return s.chkSave;
        case CheckBox::chkBMP: return s.chkBMP;
        case CheckBox::AnimCheck: return s.AnimCheck;
        case CheckBox::chkError: return s.chkError;
        case CheckBox::chkDC: return s.chkDC;
    }
    return s.chkPaint;  // unreachable: every enumerator is listed
}

void setCheck(SimState& s, CheckBox box, bool checked) {
    bool& member = checkMember(s, box);
    // Stops here when nothing changes, so a handler that sets a box to the state it already has
    // does not set itself off again.
    if (member == checked) return;
    member = checked;
    // Told last, so that a handler reading the record finds the new value.
    s.Ui->CheckChanged(box, checked);
}

void CreateRadiusCaches(SimState& s) {
    // Each bound is rounded from the unrounded count: 2.5 lines give 2, 30 and 10, not 2, 24 and
    // 8.
    const double n = s.LatLines;
    // Laid out as the meshes walk them: a star's bands one after the other,
    // and the neck ring by ring (j, then i around the axis).
    s.ShapeCache.redim({static_cast<int>(roundHalfEven(n)), static_cast<int>(roundHalfEven(12 * n)), 5, 2},
                       {3, 0, 1, 2});
    s.NeckCache.redim({static_cast<int>(roundHalfEven(4 * n)), static_cast<int>(roundHalfEven(4 * n)), 5}, {1, 0, 2});
}

double ParsedQratio(const SimState& s) {
    SimState::LeadingNumberMemo& memo = s.QratioParse;
    // The valid flag forces the first parse, since a fresh memo's empty text would match an empty
    // box.
    if (!memo.valid || memo.text != s.QratioText) {
        memo.text = s.QratioText;
        memo.value = parseLeading(memo.text);
        memo.valid = true;
    }
    return memo.value;
}

}  // namespace orv
