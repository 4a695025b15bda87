#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace kelmora {

// The inputs of one tutor card.
struct TutorCardProps {
    // The tutor's id slug: the prefix of part ids and of the action id without a catalogue index.
    QString id{};
    QString tileKey{};
    QString portrait{};
    // Drawn on the arch while the portrait is missing.
    QString initial{};
    QString name{};
    QString description{};
    int descriptionLines = 3;
    QString styleLabel{};
    bool continues = false;
    bool lastUsed = false;
    std::function<void()> pressed{};
    std::optional<int> catalogueIndex{};
    std::optional<QString> keyTutorId{};
    std::optional<QString> actionKey{};
    std::optional<QString> badgeKey{};
    QString avatarElementId{};
    bool forcedHover = false;
    // No lift, and a quicker highlight.
    bool reducedMotion = false;
};

// The ids and labels a card derives from its inputs.
struct TutorCardIds {
    // "tutor-tile-<catalogue index>", else the id.
    QString partPrefix;
    QString actionVisualId;
    QString accessibilityIdentifier;
    QString actionKey;
};

TutorCardIds tutorCardIds(const TutorCardProps& props);

struct TutorCardHeightRequest {
    int descriptionLines = 3;
    int styleLabelLines = 1;
    // The text scale factor (1: none).
    double textScale = 1;
};

// Every card of a grid is this high, so rows line up: 403.35 with the defaults.
double tutorCardFrameHeight(const TutorCardHeightRequest& request);

} // namespace kelmora
