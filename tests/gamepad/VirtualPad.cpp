/*
 * Feeds input into SDL through a virtual joystick, so gamepad code can run without hardware. The
 * constructor starts SDL, then attaches and opens the device; on failure it keeps the SDL error
 * and a null joystick, which turns the setters and detach() into no-ops. The destructor detaches
 * whatever is still attached.
 */
#include "VirtualPad.h"

#include <SDL.h>

#include <QtGlobal>

namespace {

int toSdl(double value)
{
    return qBound(-32768, qRound(value * 32767.0), 32767);
}

} // namespace

bool VirtualPad::initSdl()
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // The static starts SDL once and keeps the result, failure included, for later calls.
    static const bool ok = SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == 0;
    return ok;
}

VirtualPad::VirtualPad(Kind kind, const char *name) : m_kind(kind)
{
    if (!initSdl()) {
        m_error = QString::fromUtf8(SDL_GetError());
        return;
    }
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.name = name;
    if (kind == GameController) {
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
        desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
    } else {
        desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
        desc.naxes = 5;
        desc.nbuttons = 10;
    }
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    m_joystick = index < 0 ? nullptr : SDL_JoystickOpen(index);
    if (!m_joystick) {
        m_error = QString::fromUtf8(SDL_GetError());
        return;
    }
    m_instance = SDL_JoystickInstanceID(m_joystick);
    if (kind == GameController) {
        // A released trigger sits at the bottom of its axis; a raw 0 would read as half pressed.
        setAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.0);
        setAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.0);
    }
}

VirtualPad::~VirtualPad()
{
    detach();
}

void VirtualPad::setAxis(int axis, double value)
{
    const bool trigger = m_kind == GameController
        && (axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    if (m_joystick)
        SDL_JoystickSetVirtualAxis(m_joystick, axis, trigger ? toSdl(value * 2.0 - 1.0) : toSdl(value));
}

void VirtualPad::setButton(int button, bool down)
{
    if (m_joystick)
        SDL_JoystickSetVirtualButton(m_joystick, button, down ? 1 : 0);
}

void VirtualPad::detach()
{
    if (!m_joystick)
        return;
    // Device indexes shift as devices come and go, so the one to detach is looked up by its
    // instance ID.
    for (int index = 0; index < SDL_NumJoysticks(); ++index) {
        if (SDL_JoystickGetDeviceInstanceID(index) == m_instance) {
            SDL_JoystickDetachVirtual(index);
            break;
        }
    }
    SDL_JoystickClose(m_joystick);
    // Makes a second call, such as the destructor's, do nothing.
    m_joystick = nullptr;
}
