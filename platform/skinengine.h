#pragma once

#include <QVariant>
#include <QVariantList>

namespace vantor {

// The skin engine behind the main window: a small component reached through
// an automation-style interface whose members are addressed by number, so
// the caller drives it exactly as it would drive a late-bound component.
// Every call may throw vantor::Failure.
class SkinEngine
{
public:
    virtual ~SkinEngine() = default;
    virtual QVariant getProperty(int member) = 0;
    virtual void setProperty(int member, const QVariant &value) = 0;
    virtual QVariant invoke(int member, const QVariantList &arguments) = 0;
};

// The engine's members.
namespace skinmember {
// Property, 32-bit integer: option flags (skinoption).
constexpr int Options = 1;
// Method (skin file path, section name): loads and checks a skin file.
constexpr int LoadSkin = 2;
// Method (native window handle as a 32-bit integer): skins that window.
constexpr int ApplyWindow = 3;
// Property, Boolean: draw under the skin with one built-in widget style, so
// the skinned window looks the same on every desktop.
constexpr int UniformBase = 5;
// Property, Boolean: the skin is shown; clearing it takes the skin off
// every window it was applied to.
constexpr int Enabled = 10;
} // namespace skinmember

// Bits of the option flags.
namespace skinoption {
// The skin covers every window of the application (dialogs, message boxes
// and tool tips included), not only the window it is applied to.
constexpr int ApplicationWide = 1;
} // namespace skinoption

} // namespace vantor
