// How the program's floating windows stand on an X11 desktop that a window
// manager runs. A window that only shows (a viewer's annotation layer)
// passes the pointer on to whatever lies below it: its input shape is empty,
// and so is the frame's that the window manager puts round it. A window that
// controls another (the annotation palette, the control bar over the
// sharer's layer) stays above it: it is transient for it (WM_TRANSIENT_FOR),
// which the window manager keeps above its parent however the parent is
// raised. Off X11 (the offscreen platform) every call does nothing, and
// what the pointer is over is unknown. The requests go through the
// program's own X connection, after Qt's own for the same windows. Events
// that Qt reads after the window manager has minimised the windows they
// concern are dropped where they would bring a window back (see the .cpp).
// GUI thread only.
#pragma once

#include <vector>

class QWidget;
class QWindow;

namespace WindowLayers {

// Empties the window's input shape (on) or gives it back its whole area
// (off). A window manager copies a client's input shape onto its frame
// only when it hears of a change after the window is managed: call it again
// once the window is on screen, and after every re-creation of its native
// window (a change of its window flags). Nothing for a window without a
// native window.
void passPointerThrough(QWidget *window, bool on);

// Makes `window` transient for `below` (null: for nobody but its window
// group, Qt's default), for its next show and, when it is on screen now, at
// once. Gives back the transient parent it had. From then on a show of
// `window` never maps it minimised while the window below is not (which
// would minimise that window again), and a companion (a window that is
// neither a dialog nor asks to stay on top) that is mapped takes its place
// with its family: a window manager puts a window that it maps on top of its
// layer, over another program's window that covers the conference window,
// but one whose layer drops just above the highest window of its family;
// so once mapped, the companion is put in the layer above and back.
QWindow *keepAbove(QWidget *window, QWindow *below);

// Asks the window manager to give a minimised window that is shown its
// normal state again, as a window list does (the window is mapped), and
// leaves Qt to hear the new state from the window manager. False when
// that cannot be asked (off X11, or a window not shown).
bool askNormalState(QWidget *window);

// Brings a window back as a window list does: a minimised one gets its
// normal state from the window manager (askNormalState; showNormal where
// that cannot be asked), any other is shown and activated; either is
// raised.
void bringBack(QWidget *window);

// Puts `window`, a shown companion of a conference window, above each shown
// window of `below`, other windows of the same meeting (all kept above the
// conference window, directly or through each other), and never above a
// window of another program: a raise would take it to the top of its layer,
// over every program. When it stands below one of them, it is settled in its
// family as after a map (see keepAbove): on top of the family. Nothing when
// it stands above them already, when it is not on screen, or while its window
// is minimised. Off X11 a raise.
void stackAbove(QWidget *window, const std::vector<QWidget *> &below);

// Settles `window`, a shown companion, on top of its family (as after a
// map, see keepAbove) once what was shown before it has been mapped and
// settled: the companions just shown are settled on the next turn of the
// event loop, so a check of the stacking now (stackAbove) would judge by
// the order before theirs. Nothing when it is not on screen, or while its
// window is minimised. Off X11 a raise.
void settleAfterShown(QWidget *window);

// Whether the window manager stacks `window` (the frame round it) above
// `below`; false when either is not on screen, and off X11.
bool stackedAbove(const QWidget *window, const QWidget *below);

// What takes the pointer where it is now, as the X server stacks the
// windows: another program's window that covers one of the program's takes
// it there, and a window with an empty input shape passes it on to what lies
// below.
struct PointerTarget {
    enum Kind {
        NoServer,     // off X11: nothing to ask
        Unknown,      // the server could not tell
        Program,      // one of the program's top-level windows: `window`
        Frame,        // the window manager's frame round `window` (its title bar, its border)
        OtherProgram, // another program's window (or the window manager's own: a menu, a panel)
        Desktop,      // the bare root window, or another screen
    };
    Kind kind = NoServer;
    QWindow *window = nullptr; // for Program and Frame
};
PointerTarget pointerTarget();

} // namespace WindowLayers
