// SPDX-License-Identifier: GPL-3.0-or-later
// Display modes through X11 RandR (see display_modes.h); display_modes_none.cpp
// stands in where the program is built without X11.
#include "display/display_modes.h"

#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace glimmerly {
namespace {

struct DisplayCloser {
    void operator()(Display* d) const
    {
        if (d)
            XCloseDisplay(d);
    }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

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
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    return XRRQueryExtension(dpy, &eventBase, &errorBase) && XRRQueryVersion(dpy, &major, &minor) &&
           (major > 1 || (major == 1 && minor >= 3));
}

// The primary output, or the first connected one when none is primary.
RROutput primaryOutput(Display* dpy, Window root, XRRScreenResources* res)
{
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
    for (int i = 0; i < info->nmode; ++i)
        for (int m = 0; m < res->nmode; ++m)
            if (res->modes[m].id == info->modes[i] && res->modes[m].width == kLogoModeWidth &&
                res->modes[m].height == kLogoModeHeight)
                return res->modes[m].id;
    return 0;
}

}  // namespace

bool DisplayCanBeOpened() { return DisplayPtr(XOpenDisplay(nullptr)) != nullptr; }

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
    return info.info && find640x400(res.res, info.info) != 0;
}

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
        XSync(dpy_, False);
        XSetErrorHandler(old_);
    }
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;

private:
    Display* dpy_;
    XErrorHandler old_;
};

bool onlyLitCrtc(XRRScreenResources* res, Display* dpy, RRCrtc crtc)
{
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
    XGrabServer(dpy);
    const Status st = XRRSetCrtcConfig(dpy, res.res, s->crtc, CurrentTime, 0, 0, mode, RR_Rotate_0, s->outputs.data(),
                                       static_cast<int>(s->outputs.size()));
    if (st == RRSetConfigSuccess && onlyLitCrtc(res.res, dpy, s->crtc)) {
        const int screen = DefaultScreen(dpy);
        s->screenWidth = DisplayWidth(dpy, screen);
        s->screenHeight = DisplayHeight(dpy, screen);
        s->screenMmWidth = DisplayWidthMM(dpy, screen);
        s->screenMmHeight = DisplayHeightMM(dpy, screen);
        const int modeWidth = static_cast<int>(kLogoModeWidth);
        const int modeHeight = static_cast<int>(kLogoModeHeight);
        // Unknown physical sizes: those of a 640x400 screen at 96 dots per inch.
        const int mmWidth = s->screenMmWidth > 0 ? s->screenMmWidth * modeWidth / s->screenWidth : 169;
        const int mmHeight = s->screenMmHeight > 0 ? s->screenMmHeight * modeHeight / s->screenHeight : 106;
        const QuietErrors quiet(dpy);
        XRRSetScreenSize(dpy, root, modeWidth, modeHeight, mmWidth > 0 ? mmWidth : 1, mmHeight > 0 ? mmHeight : 1);
    }
    XUngrabServer(dpy);
    XSync(dpy, False);
    if (st == RRSetConfigSuccess)
        state_ = std::move(s);
}

DisplayModeChange::~DisplayModeChange()
{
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
    Resources res{XRRGetScreenResourcesCurrent(dpy, root)};
    if (res.res)
        XRRSetCrtcConfig(dpy, res.res, state_->crtc, CurrentTime, state_->x, state_->y, state_->oldMode,
                         state_->rotation, state_->outputs.data(), static_cast<int>(state_->outputs.size()));
    XUngrabServer(dpy);
    XSync(dpy, False);
}

bool DisplayModeChange::active() const { return state_ != nullptr; }

}  // namespace glimmerly
