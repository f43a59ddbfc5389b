#pragma once

#include <QString>

struct _SDL_Joystick;

// An SDL virtual joystick standing in for a real device: attached on
// construction (as a plain joystick with five axes and ten buttons, or as
// a game controller with SDL's standard axes and buttons), moved and
// pressed by the test, unplugged by detach() or the destructor.
// Game-controller axes and buttons are numbered as SDL_GameControllerAxis
// and SDL_GameControllerButton; triggers rest at 0 and go to 1.
// Threading: the test's thread; SDL locks its joystick state itself, so
// the program's gamepad thread may read the device meanwhile.
class VirtualPad
{
public:
    enum Kind { Joystick, GameController };

    explicit VirtualPad(Kind kind, const char *name = "podscope test pad");
    ~VirtualPad();
    VirtualPad(const VirtualPad &) = delete;
    VirtualPad &operator=(const VirtualPad &) = delete;

    bool attached() const { return m_joystick != nullptr; }
    QString error() const { return m_error; }
    // -1..1 (a trigger: 0..1).
    void setAxis(int axis, double value);
    void setButton(int button, bool down);
    void detach();

    // Starts SDL's joystick and game-controller subsystems for the test
    // (counted by SDL, so the program's own start and stop do not end them).
    static bool initSdl();

private:
    Kind m_kind;
    _SDL_Joystick *m_joystick = nullptr;
    int m_instance = -1;
    QString m_error;
};
