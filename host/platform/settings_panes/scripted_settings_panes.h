#pragma once

#include "host/platform/settings_panes/settings_panes.h"

#include <set>
#include <vector>

namespace kelmora::platform {

// Settings panes under a test's control: records every pane opened and refuses the ones the
// test marks as unavailable.
class ScriptedSettingsPanes final : public SettingsPanes {
public:
    bool open(SettingsPane pane) override;

    void setUnavailable(SettingsPane pane);
    const std::vector<SettingsPane>& opened() const { return opened_; }

private:
    std::set<SettingsPane> unavailable_;
    std::vector<SettingsPane> opened_;
};

} // namespace kelmora::platform
