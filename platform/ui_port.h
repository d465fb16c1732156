#pragma once
// What the widget-free procedures need from the window: message boxes, the
// window and frame captions, and check boxes whose click handlers must run when
// a procedure changes them. The window implements it; tests use a recording
// version; the default does nothing and answers every question with its first
// button.
#include <string>

#include "platform/color.h"

namespace orv {

enum class MsgButtons { OK, OKCancel, YesNo };
enum class MsgIcon { None, Question };
enum class MsgAnswer { OK, Cancel, Yes, No };

// The check boxes and option buttons whose state widget-free code reads or sets.
enum class CheckBox {
    chkSpherical,   // "Tidal Effects"
    TwoStarsCheck,  // "Star 2 Active"
    chkNeck,        // "Contact Neck"
    chkAuto,        // "Auto"
    chkPhotometry,  // "Photometry"
    chkPrecise,     // "Precise Photometry"
    chkReflection,  // "Reflection" of the precise photometry
    chkSimAreas,    // "Similar Areas"
    chkGran,        // "Granulation"
    chkStefan,      // "Stefan-Boltzmann"
    chkPaint,       // option "Paint"
    chkDots,        // option "Dots"
    chkGrid,        // option "Grid"
    chkSpot1,       // star spot " Active"
    chkMag,         // "Use Magnitude Scale"
    chkSave,        // "Save Light Curve"
    chkBMP,         // "Create Bitmap Animation Frames"
    AnimCheck,      // "Animate"
    chkError,       // "Compute Light Curve Relative Error"
    chkDC,          // grid search " Activate"
};

enum class StarFrame { FrameStar1, FrameStar2 };

class UiPort {
public:
    virtual ~UiPort() = default;
    // A modal message box; an empty title means the application's title.
    virtual MsgAnswer Message(const std::string& text, MsgButtons buttons,
                              MsgIcon icon = MsgIcon::None, const std::string& title = {}) {
        (void)text, (void)icon, (void)title;
        return buttons == MsgButtons::YesNo ? MsgAnswer::Yes : MsgAnswer::OK;
    }
    virtual void SetWindowCaption(const std::string& text) { (void)text; }
    virtual void SetFrameCaption(StarFrame frame, const std::string& text, Color color) {
        (void)frame, (void)text, (void)color;
    }
    // The state member has already changed (see setCheck in core/sim_state.h);
    // the window shows it and runs the box's click handler.
    virtual void CheckChanged(CheckBox box, bool checked) { (void)box, (void)checked; }
};

}  // namespace orv
