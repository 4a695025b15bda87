#pragma once

#include "app/core/model/domain_enumerations.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace kelmora {

class ProfileLevelChoices;
class ActionButton;

struct ProfileLevelBlockProps {
    std::optional<EnglishLevel> selectedLevel{};
    std::function<void(EnglishLevel)> onSelectLevel{};
    std::function<void()> onSaveLevel{};
    std::function<void()> onCancel{};
};

// The level choice of an in-place level edit: the four levels (choosing one selects and saves
// it at once), their legend and Cancel "profile-edit-cancel".
class ProfileLevelBlock : public QWidget {
    Q_OBJECT

public:
    explicit ProfileLevelBlock(const ProfileLevelBlockProps& props, QWidget* parent = nullptr);
    void apply(const ProfileLevelBlockProps& props);
    ProfileLevelChoices* choices() const noexcept { return choices_; }
    ActionButton* cancel() const noexcept { return cancel_; }

private:
    ProfileLevelChoices* choices_;
    ActionButton* cancel_;
};

} // namespace kelmora
