#pragma once

#include "app/core/composition/application_destination.h"
#include "app/screens/setup/onboarding/onboarding_screen_controller.h"

#include <QString>

#include <exception>
#include <functional>
#include <optional>

class QWidget;

namespace kelmora {

class ApplicationScreenHostNavigator;
class ApplicationStateStore;
class ConversationService;
class LanguageVariants;
class PermissionRecoveryController;
class ProfileService;
class VoiceCatalogService;

// The composition root's services of the set-up screens; all outlive the host.
struct SetupScreenServices {
    OnboardingScreenServices wizard;
    ProfileService& profiles;
};

// The composition root's services of the conversation screen; all outlive the host.
struct ConversationDestinationServices {
    ConversationService& conversations;
    VoiceCatalogService& installedVoices;
    LanguageVariants& variants;
};

// What the destination views hand their screens: the navigator's operations and the stored state.
struct DestinationServices {
    ApplicationScreenHostNavigator* navigator = nullptr;
    ApplicationStateStore* store = nullptr;
    // Absent: no interruption is ever pending.
    PermissionRecoveryController* recovery = nullptr;
    // Absent: the wizard and the profile set-up are not built.
    std::optional<SetupScreenServices> setup{};
    // Absent: the conversation is not built.
    std::optional<ConversationDestinationServices> conversation{};
    // Where a value the navigator should guarantee but lacks is recorded.
    std::function<void(std::exception_ptr)> recordError{};
};

// One row of the destination table: the screen built for a destination and its key.
struct DestinationView {
    // A fresh screen; nullptr (after recording why) when a value it needs is missing.
    std::function<QWidget*(const DestinationServices&, QWidget* parent)> build{};
    // A different key recreates the screen; empty keeps one screen for the destination.
    std::function<QString(const DestinationServices&)> key{};
    // Status and failure pages fill the surface; screens stand in the entry canvas.
    bool inEntryCanvas = true;
};

// The row of a destination; none while its screen is not built yet.
std::optional<DestinationView> destinationViewFor(ApplicationDestination destination);

} // namespace kelmora
