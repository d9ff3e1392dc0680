// SPDX-License-Identifier: GPL-3.0-or-later
// Display modes through X11 RandR (see display_modes.h); display_modes_none.cpp
// stands in where the program is built without X11.
#include "display/display_modes.h"

#include <string_view>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace glimmerly {
namespace {

// Connections opened here are held in a DisplayPtr, so the early returns below need no close call
// of their own.
struct DisplayCloser {
    void operator()(Display* d) const
    {
        if (d)
            XCloseDisplay(d);
    }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// Owns the list it is given, and accepts null. Do not copy one: both copies would free the same
// list.
struct Resources {
    XRRScreenResources* res = nullptr;
    ~Resources()
    {
        if (res)
            XRRFreeScreenResources(res);
    }
};

struct OutputInfo {
    XRROutputInfo* info = nullptr;
    ~OutputInfo()
    {
        if (info)
            XRRFreeOutputInfo(info);
    }
};

bool hasRandr(Display* dpy)
{
    // Version 1.3 is the least that will do, since XRRGetOutputPrimary and
    // XRRGetScreenResourcesCurrent came with it: 1.2 is refused, 1.3 and 2.0 pass.
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    return XRRQueryExtension(dpy, &eventBase, &errorBase) && XRRQueryVersion(dpy, &major, &minor) &&
           (major > 1 || (major == 1 && minor >= 3));
}

// The primary output, or the first connected one when none is primary.
RROutput primaryOutput(Display* dpy, Window root, XRRScreenResources* res)
{
    // A primary output is returned without a look at its connection, so a caller must still expect
    // one with no modes or no CRTC.
    RROutput primary = XRRGetOutputPrimary(dpy, root);
    if (primary != 0)
        return primary;
    for (int i = 0; i < res->noutput; ++i) {
        OutputInfo out{XRRGetOutputInfo(dpy, res, res->outputs[i])};
        if (out.info && out.info->connection == RR_Connected)
            return res->outputs[i];
    }
    return 0;
}

// The mode a logo is shown in.
constexpr unsigned kLogoModeWidth = 640;
constexpr unsigned kLogoModeHeight = 400;

RRMode find640x400(XRRScreenResources* res, XRROutputInfo* info)
{
    // The output lists only mode ids; their sizes stand in the screen's own list, hence the two
    // loops. The first match in the output's order wins, whatever its refresh rate, and 0 means
    // there is none.
    for (int i = 0; i < info->nmode; ++i)
        for (int m = 0; m < res->nmode; ++m)
            if (res->modes[m].id == info->modes[i] && res->modes[m].width == kLogoModeWidth &&
                res->modes[m].height == kLogoModeHeight)
                return res->modes[m].id;
    return 0;
}

}  // namespace

bool DisplayCanBeOpened() { return DisplayPtr(XOpenDisplay(nullptr)) != nullptr; }

bool DisplayIsXWayland()
{
    DisplayPtr dpy(XOpenDisplay(nullptr));
    if (!dpy)
        return false;
    // Newer XWayland servers say so by an extension; all of them name
    // their outputs "XWAYLAND0", "XWAYLAND1", ...
    int opcode = 0, event = 0, error = 0;
    if (XQueryExtension(dpy.get(), "XWAYLAND", &opcode, &event, &error))
        return true;
    if (!hasRandr(dpy.get()))
        return false;
    Resources res{XRRGetScreenResourcesCurrent(dpy.get(), DefaultRootWindow(dpy.get()))};
    if (!res.res)
        return false;
    for (int i = 0; i < res.res->noutput; ++i) {
        OutputInfo out{XRRGetOutputInfo(dpy.get(), res.res, res.res->outputs[i])};
        // The length comes from nameLen, and only the start is compared, so "XWAYLAND0" and
        // "XWAYLAND12" both match.
        if (out.info &&
            std::string_view(out.info->name, static_cast<std::size_t>(out.info->nameLen)).starts_with("XWAYLAND"))
            return true;
    }
    return false;
}

bool DisplayCanSwitchTo640x400()
{
    DisplayPtr dpy(XOpenDisplay(nullptr));
    if (!dpy || !hasRandr(dpy.get()))
        return false;
    const Window root = DefaultRootWindow(dpy.get());
    Resources res{XRRGetScreenResourcesCurrent(dpy.get(), root)};
    if (!res.res)
        return false;
    const RROutput output = primaryOutput(dpy.get(), root, res.res);
    if (output == 0)
        return false;
    OutputInfo info{XRRGetOutputInfo(dpy.get(), res.res, output)};
    // This asks only whether the mode is listed. An output without a CRTC can pass here, while
    // DisplayModeChange leaves it alone.
    return info.info && find640x400(res.res, info.info) != 0;
}

// What putBack() needs to restore the CRTC, along with the connection that made the change. An
// object holds one only while there is a change to undo.
struct DisplayModeChange::State {
    DisplayPtr dpy;
    RRCrtc crtc = 0;
    RRMode oldMode = 0;
    int x = 0, y = 0;
    Rotation rotation = RR_Rotate_0;
    std::vector<RROutput> outputs;
    // The screen's own size, shrunk with the mode when this output is the
    // only one lit, so that windows see a 640x400 screen; 0 when kept.
    int screenWidth = 0, screenHeight = 0, screenMmWidth = 0, screenMmHeight = 0;
};

namespace {

// A refused size change must not end the program through Xlib's default
// error handler; the change is then simply not made.
int ignoreError(Display*, XErrorEvent*) { return 0; }

class QuietErrors {
public:
    explicit QuietErrors(Display* dpy) : dpy_(dpy), old_(XSetErrorHandler(ignoreError)) {}
    ~QuietErrors()
    {
        // X errors arrive some time after the request that caused them. Waiting for the server
        // here brings them in while ignoreError is still set; otherwise they would reach the old
        // handler.
        XSync(dpy_, False);
        XSetErrorHandler(old_);
    }
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;

private:
    Display* dpy_;
    XErrorHandler old_;
};

// Whether the screen really shows 640x400, as a client that did not ask
// for the change sees it: the CRTC at the mode, and the screen at its size
// when it was to shrink with it.
bool seenAt640x400(RRCrtc crtc, RRMode mode, bool screenShrunk)
{
    DisplayPtr fresh(XOpenDisplay(nullptr));
    if (!fresh)
        return false;
    Display* dpy = fresh.get();
    const Window root = DefaultRootWindow(dpy);
    Resources res{XRRGetScreenResourcesCurrent(dpy, root)};
    if (!res.res)
        return false;
    // No owner type holds this one, so the comparison is made first and the info freed before
    // either return.
    XRRCrtcInfo* info = XRRGetCrtcInfo(dpy, res.res, crtc);
    if (!info)
        return false;
    const bool atMode = info->mode == mode && info->width == kLogoModeWidth && info->height == kLogoModeHeight;
    XRRFreeCrtcInfo(info);
    if (!atMode)
        return false;
    if (!screenShrunk)
        return true;
    Window rootOut = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    return XGetGeometry(dpy, root, &rootOut, &x, &y, &width, &height, &border, &depth) != 0 &&
           width == kLogoModeWidth && height == kLogoModeHeight;
}

bool onlyLitCrtc(XRRScreenResources* res, Display* dpy, RRCrtc crtc)
{
    // A CRTC with mode 0 drives nothing and does not count, nor does one whose info cannot be
    // read. One other CRTC with a mode is enough to keep the screen's size, as its picture needs
    // the room.
    for (int i = 0; i < res->ncrtc; ++i) {
        if (res->crtcs[i] == crtc)
            continue;
        XRRCrtcInfo* other = XRRGetCrtcInfo(dpy, res, res->crtcs[i]);
        const bool lit = other && other->mode != 0;
        if (other)
            XRRFreeCrtcInfo(other);
        if (lit)
            return false;
    }
    return true;
}

}  // namespace

DisplayModeChange::DisplayModeChange()
{
    // The returns before state_ is set drop this local state, so putBack() then finds nothing to
    // undo.
    auto s = std::make_unique<State>();
    s->dpy.reset(XOpenDisplay(nullptr));
    if (!s->dpy || !hasRandr(s->dpy.get()))
        return;
    Display* dpy = s->dpy.get();
    const Window root = DefaultRootWindow(dpy);
    Resources res{XRRGetScreenResourcesCurrent(dpy, root)};
    if (!res.res)
        return;
    const RROutput output = primaryOutput(dpy, root, res.res);
    if (output == 0)
        return;
    OutputInfo info{XRRGetOutputInfo(dpy, res.res, output)};
    if (!info.info || info.info->crtc == 0)
        return;
    const RRMode mode = find640x400(res.res, info.info);
    if (mode == 0)
        return;
    XRRCrtcInfo* crtc = XRRGetCrtcInfo(dpy, res.res, info.info->crtc);
    if (!crtc)
        return;
    s->crtc = info.info->crtc;
    s->oldMode = crtc->mode;
    s->x = crtc->x;
    s->y = crtc->y;
    s->rotation = crtc->rotation;
    s->outputs.assign(crtc->outputs, crtc->outputs + crtc->noutput);
    XRRFreeCrtcInfo(crtc);
    // Other clients are held off until the ungrab, so they cannot act between the new mode and the
    // new screen size.
    XGrabServer(dpy);
    // The mode goes to the top left corner, unrotated, because the screen may shrink to exactly
    // 640x400: at another position or turned by 90 degrees it would not fit.
    const Status st = XRRSetCrtcConfig(dpy, res.res, s->crtc, CurrentTime, 0, 0, mode, RR_Rotate_0, s->outputs.data(),
                                       static_cast<int>(s->outputs.size()));
    if (st == RRSetConfigSuccess && onlyLitCrtc(res.res, dpy, s->crtc)) {
        const int screen = DefaultScreen(dpy);
        // Xlib holds these values from the opening of the connection, so they still describe the
        // screen as it was and can serve to restore it.
        s->screenWidth = DisplayWidth(dpy, screen);
        s->screenHeight = DisplayHeight(dpy, screen);
        s->screenMmWidth = DisplayWidthMM(dpy, screen);
        s->screenMmHeight = DisplayHeightMM(dpy, screen);
        const int modeWidth = static_cast<int>(kLogoModeWidth);
        const int modeHeight = static_cast<int>(kLogoModeHeight);
        // Unknown physical sizes: those of a 640x400 screen at 96 dots per inch.
        const int mmWidth = s->screenMmWidth > 0 ? s->screenMmWidth * modeWidth / s->screenWidth : 169;
        // Multiplying first keeps the whole-number division close: 286 mm over 1080 lines gives
        // 286 * 400 / 1080 = 105. A very small size can come out as 0, which the call below raises
        // to 1.
        const int mmHeight = s->screenMmHeight > 0 ? s->screenMmHeight * modeHeight / s->screenHeight : 106;
        const QuietErrors quiet(dpy);
        XRRSetScreenSize(dpy, root, modeWidth, modeHeight, mmWidth > 0 ? mmWidth : 1, mmHeight > 0 ? mmHeight : 1);
    }
    XUngrabServer(dpy);
    // The ungrab may still wait in Xlib's buffer. It must reach the server before seenAt640x400()
    // opens a second connection, which would otherwise wait on our own grab.
    XSync(dpy, False);
    if (st != RRSetConfigSuccess)
        return;
    // Read before the move below empties s. A width above 0 means a smaller screen was asked for,
    // not that the server agreed.
    const bool shrunk = s->screenWidth > 0;
    // Set before the check, so that putBack() can undo a mode the server accepted but does not
    // show.
    state_ = std::move(s);
    if (seenAt640x400(state_->crtc, mode, shrunk)) {
        outcome_ = Changed;
        return;
    }
    outcome_ = DidNotTake;
    putBack();
}

DisplayModeChange::~DisplayModeChange() { putBack(); }

void DisplayModeChange::putBack()
{
    // Makes a second call harmless: after a change that did not take, the constructor has already
    // put things back when the destructor calls again.
    if (!state_)
        return;
    Display* dpy = state_->dpy.get();
    const Window root = DefaultRootWindow(dpy);
    XGrabServer(dpy);
    // The screen grows back first: the old mode may not fit a 640x400 screen.
    if (state_->screenWidth > 0) {
        const QuietErrors quiet(dpy);
        XRRSetScreenSize(dpy, root, state_->screenWidth, state_->screenHeight,
                         state_->screenMmWidth > 0 ? state_->screenMmWidth : 1,
                         state_->screenMmHeight > 0 ? state_->screenMmHeight : 1);
    }
    // Read again because XRRSetCrtcConfig sends the configuration time held in this list, and the
    // constructor's list is gone.
    Resources res{XRRGetScreenResourcesCurrent(dpy, root)};
    if (res.res)
        XRRSetCrtcConfig(dpy, res.res, state_->crtc, CurrentTime, state_->x, state_->y, state_->oldMode,
                         state_->rotation, state_->outputs.data(), static_cast<int>(state_->outputs.size()));
    XUngrabServer(dpy);
    XSync(dpy, False);
    // Closes the connection, so it comes after the sync and last. The list in res is freed later
    // still, which needs no connection.
    state_.reset();
}

// Both tests count: putBack() clears state_ but leaves outcome_ at Changed.
bool DisplayModeChange::active() const { return state_ != nullptr && outcome_ == Changed; }

}  // namespace glimmerly
