/*
 * Refuses a pane that was marked unavailable and leaves it unrecorded; other panes are recorded in
 * call order, repeats included.
 */
#include "host/platform/settings_panes/scripted_settings_panes.h"

namespace kelmora::platform {

bool ScriptedSettingsPanes::open(SettingsPane pane)
{
    if (unavailable_.contains(pane))
        return false;
    opened_.push_back(pane);
    return true;
}

void ScriptedSettingsPanes::setUnavailable(SettingsPane pane)
{
    unavailable_.insert(pane);
}

} // namespace kelmora::platform
